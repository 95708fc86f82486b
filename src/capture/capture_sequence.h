#pragma once

#include "capture/held_picture.h"
#include "capture/screen_grab.h"
#include "core/jpeg/shot_jpeg_encoder.h"
#include "core/selection.h"

#include <functional>
#include <optional>
#include <string>

namespace zorvend {

class CaptureLog;
class OutputFiles;
class OverlayWindow;
class ScreenSource;
class Shape;
class ShotFileNamer;

// What a capture works with besides the overlay.
struct CaptureServices {
    ScreenSource& Screen;
    ShotFileNamer& Namer;
    OutputFiles& Files;
    CaptureLog& Log;
};

// One screenshot from the screen to its file: what a release over the
// overlay does with the selection it ended. Holds the picture of the last
// capture, and the JPEG encoder with its helper thread for all captures.
class CaptureSequence {
public:
    CaptureSequence(OverlayWindow& window, const CaptureServices& services);

    // Takes the frame's outline off the displayed screen, grabs the
    // selection's rectangle and crops the picture to it, gives the frame its
    // dotted outline back for the next paint, and saves the picture as a new
    // JPEG file named after the local date and time; then runs `saved`. The
    // first step that fails, `saved` included, ends the sequence: the frame
    // gets its outline back, one line in the capture log names the step,
    // and `failed` runs with the sentence that tells the user why (see
    // FailureNotice). A failed grab is logged on its own and leaves a white
    // picture of the selection's size; a display that is not Grabbable fails
    // the sequence before anything else.
    // The grab reads `display`, the overlay's own reading of the primary
    // display, so that it takes the pixels the user saw under the selection.
    void Run(const SelectionState& selection, Shape& frame, const std::optional<DisplayInfo>& display,
        const std::function<void()>& saved, const std::function<void(const std::string& notice)>& failed);

    const HeldPicture& Picture() const { return picture_; }

private:
    OverlayWindow& window_;
    CaptureServices services_;
    HeldPicture picture_;
    ShotJpegEncoder encoder_;
};

} // namespace zorvend
