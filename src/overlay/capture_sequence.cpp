// The capture sequence: what a release over the overlay does.
#include "core/jpeg_file.h"
#include "core/shot_file_name.h"
#include "overlay/capture_log.h"
#include "overlay/form4.h"
#include "overlay/overlay_window.h"
#include "overlay/screen_grab.h"

#include <exception>
#include <string>

namespace zorvend {

void TForm4::FormMouseUp(TMouseButton, std::int32_t x, std::int32_t y)
{
    const char* step = "ending the selection";
    try {
        ReleaseAt(selection_, x, y);

        // The dotted outline lies on the border of the region: take it off
        // the displayed screen before the grab sees it.
        step = "removing the frame's outline";
        Shape3.SetPenStyle(psClear);
        window_.PaintNow();

        GrabScreenRegion(picture_, selection_, services_.Screen);

        step = "cropping the picture";
        const GrabRect grab = MakeGrabRect(selection_);
        picture_.SetHeight(grab.Height);
        picture_.SetWidth(grab.Width);

        // Painted with the next paint, after the overlay is hidden.
        Shape3.SetPenStyle(psDot);

        step = "saving the screenshot";
        // Encodes, names the file only then, and writes it; the encoder and
        // its buffer go when this returns or throws.
        SaveJpegFile(picture_.Image(), [this] { return services_.Namer.BuildShotFileName(); }, services_.Files);

        SetVisible(false);
        if (OnCaptureHidden)
            OnCaptureHidden();
    } catch (const std::exception& e) {
        // The overlay stays up, so the user can drag again.
        services_.Log.CaptureFailed(std::string("zorvend: screenshot not saved: ") + step + ": " + e.what());
    } catch (...) {
        services_.Log.CaptureFailed(std::string("zorvend: screenshot not saved: ") + step + ": unknown error");
    }
}

} // namespace zorvend
