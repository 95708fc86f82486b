// The clipboard through Qt: the screenshot offered as PNG and JPEG, converted only when a program pastes.

#include "platform/qt/qt_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>

namespace zorvend {
namespace {

// A screenshot as Qt's clipboard serves it: its formats, and each one's
// bytes made when a program asks for them.
class PictureMimeData final : public QMimeData {
public:
    explicit PictureMimeData(ClipboardPicture picture) : picture_(std::move(picture)) { }

    QStringList formats() const override
    {
        QStringList types;
        for (const std::string_view type : ClipboardPicture::kMimeTypes)
            types.append(QString::fromLatin1(type.data(), static_cast<qsizetype>(type.size())));
        return types;
    }

    bool hasFormat(const QString& type) const override { return formats().contains(type); }

protected:
    QVariant retrieveData(const QString& type, QMetaType) const override
    {
        try {
            if (const auto bytes = picture_.InMimeType(type.toStdString()))
                return QByteArray(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size()));
        } catch (const std::exception& e) {
            // The program that pastes gets nothing; say why.
            std::fprintf(stderr, "zorvend: the screenshot could not be pasted as %s: %s\n", qPrintable(type), e.what());
        }
        return {};
    }

private:
    ClipboardPicture picture_;
};

} // namespace

void QtClipboard::Hold(ClipboardPicture picture)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    auto data = std::make_unique<PictureMimeData>(std::move(picture));
    held_ = data.get();
    // Qt owns the data from here on, and frees the picture held before.
    clipboard->setMimeData(data.release(), QClipboard::Clipboard);
    if (!clipboard->ownsClipboard())
        throw std::runtime_error("the desktop did not give Zorvend the clipboard");
}

} // namespace zorvend
