// One screenshot from release to file: lift the outline, grab, crop, encode, name, write.

#pragma once

#include "capture/held_picture.h"
#include "capture/screen_grab.h"
#include "core/jpeg/shot_jpeg_encoder.h"
#include "core/selection.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zorvend {

class CaptureLog;
class OutputFiles;
class ScreenSource;
class ShotClipboard;
class ShotFileNamer;

// The selection frame's dotted outline as a capture needs it: off the
// displayed screen while the grab reads the pixels under it.
class SelectionOutline {
public:
    virtual ~SelectionOutline() = default;
    // Takes the outline off and returns once a grab of the screen would no
    // longer see it.
    virtual void Lift() = 0;
    // Gives it back, painted with the next paint.
    virtual void Restore() noexcept = 0;
};

// What a capture works with besides the overlay.
struct CaptureServices {
    ScreenSource& Screen;
    ShotFileNamer& Namer;
    OutputFiles& Files;
    CaptureLog& Log;
    // Where each saved screenshot is copied as well (--copy); none: the
    // clipboard is left alone.
    ShotClipboard* Clipboard = nullptr;
};

// One screenshot from the screen to its file: what a release over the
// overlay does with the selection it ended. Holds the picture of the last
// capture, and the JPEG encoder with its helper thread for all captures.
class CaptureSequence {
public:
    CaptureSequence(SelectionOutline& outline, const CaptureServices& services);

    // Lifts the frame's outline, grabs the selection's rectangle, restores
    // the outline, crops the picture to the rectangle and saves it as a new
    // JPEG file named after the local date and time; copies it to the
    // clipboard where the services have one and the picture has pixels (a
    // click saves an empty file and copies nothing); then runs `saved`. A
    // copy that fails is one line in the capture log, the file stays. The
    // first step that fails, `saved` included, ends the sequence: the
    // outline is back, one line in the capture log names the step, and
    // `failed` runs with the sentence that tells the user why (see
    // FailureNotice). A failed grab is such a failure, as is a display that
    // could not be read or is not Grabbable: no file is written from
    // pixels that were never read.
    // The grab reads `display`, the overlay's own reading of the primary
    // display, so that it takes the pixels the user saw under the selection.
    void Run(const SelectionState& selection, const std::optional<DisplayInfo>& display,
        const std::function<void()>& saved, const std::function<void(const std::string& notice)>& failed);

    const HeldPicture& Picture() const { return picture_; }

private:
    // Hands the saved file's bytes to the clipboard; a failure is logged.
    void CopyToClipboard(std::vector<std::uint8_t> jpeg);

    SelectionOutline& outline_;
    CaptureServices services_;
    HeldPicture picture_;
    ShotJpegEncoder encoder_;
};

} // namespace zorvend
