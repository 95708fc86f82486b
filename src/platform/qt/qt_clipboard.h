// The clipboard through Qt: the screenshot offered as PNG and JPEG, converted only when a program pastes.

#pragma once

#include "capture/shot_clipboard.h"

#include <QPointer>

class QMimeData;

namespace zorvend {

// The desktop's clipboard as Qt serves it: on X11 the CLIPBOARD selection,
// owned by Zorvend's Qt connection; on Wayland the data device of Qt's
// connection. The picture goes to Qt in a QMimeData that offers
// ClipboardPicture::kMimeTypes and converts on each request. Qt frees it
// when another program takes the clipboard or the next picture replaces it.
class QtClipboard final : public ShotClipboard {
public:
    // Throws when Zorvend does not own the clipboard afterwards.
    void Hold(ClipboardPicture picture) override;
    // Whether a picture of Zorvend's is still held (no program has taken
    // the clipboard since).
    bool Holding() const { return !held_.isNull(); }

private:
    QPointer<QMimeData> held_;
};

} // namespace zorvend
