#include "capture/capture_sequence.h"

#include "capture/capture_log.h"
#include "capture/failure_notice.h"
#include "capture/screen_grab.h"
#include "core/file_name/shot_file_name.h"
#include "core/fixed_behaviour.h"
#include "core/jpeg/jpeg_file.h"
#include "overlay/overlay_window.h"
#include "overlay/shape.h"

#include <exception>
#include <stdexcept>
#include <string>

namespace zorvend {

CaptureSequence::CaptureSequence(OverlayWindow& window, const CaptureServices& services)
    : window_(window), services_(services)
{
}

void CaptureSequence::Run(const SelectionState& selection, Shape& frame, const std::optional<DisplayInfo>& display,
    const std::function<void()>& saved, const std::function<void(const std::string& notice)>& failed)
{
    const char* step = "grabbing the screen";
    try {
        // A display whose pixels no grab reads gives no file at all, rather
        // than a white one.
        if (display && !display->Grabbable)
            throw std::runtime_error(kUngrabbableDisplayReason);

        step = "removing the frame's outline";
        // The dotted outline lies on the border of the region: take it off
        // the displayed screen before the grab sees it.
        frame.SetOutline(OutlineStyle::None);
        window_.PaintNow();

        GrabScreenRegion(picture_, selection, services_.Screen, display, services_.Log);

        step = "cropping the picture";
        const GrabRect grab = MakeGrabRect(selection);
        picture_.SetHeight(grab.Height);
        picture_.SetWidth(grab.Width);

        // Painted with the next paint, after the overlay is hidden.
        frame.SetOutline(OutlineStyle::Dotted);

        step = "saving the screenshot";
        // Encodes, names the file only then, and writes it; the encoder and
        // its buffer go when this returns or throws.
        SaveJpegFile(encoder_, picture_.Image(), [this] { return services_.Namer.BuildShotFileName(); },
                     services_.Files);

        saved();
    } catch (const std::exception& e) {
        frame.SetOutline(OutlineStyle::Dotted);
        services_.Log.CaptureFailed(std::string("zorvend: screenshot not saved: ") + step + ": " + e.what());
        failed(FailureNotice(&e));
    } catch (...) {
        frame.SetOutline(OutlineStyle::Dotted);
        services_.Log.CaptureFailed(std::string("zorvend: screenshot not saved: ") + step + ": unknown error");
        failed(FailureNotice(nullptr));
    }
}

} // namespace zorvend
