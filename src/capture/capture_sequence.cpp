// One screenshot from release to file: lift the outline, grab, crop, encode, name, write.

#include "capture/capture_sequence.h"

#include "capture/capture_log.h"
#include "capture/failure_notice.h"
#include "capture/screen_grab.h"
#include "capture/shot_clipboard.h"
#include "core/errors.h"
#include "core/file_name/shot_file_name.h"
#include "core/fixed_behaviour.h"
#include "core/jpeg/jpeg_file.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace zorvend {

namespace {

// The outline off the screen for as long as it lives.
class LiftedOutline {
public:
    explicit LiftedOutline(SelectionOutline& outline) : outline_(outline) { outline_.Lift(); }
    ~LiftedOutline() { outline_.Restore(); }
    LiftedOutline(const LiftedOutline&) = delete;
    LiftedOutline& operator=(const LiftedOutline&) = delete;

private:
    SelectionOutline& outline_;
};

} // namespace

void CaptureSequence::CopyToClipboard(std::vector<std::uint8_t> jpeg)
{
    try {
        services_.Clipboard->Hold(ClipboardPicture(std::move(jpeg)));
    } catch (const std::exception& e) {
        services_.Log.CaptureFailed(std::string("zorvend: screenshot saved but not copied: ") + e.what());
    }
}

CaptureSequence::CaptureSequence(SelectionOutline& outline, const CaptureServices& services)
    : outline_(outline), services_(services)
{
}

void CaptureSequence::Run(const SelectionState& selection, const std::optional<DisplayInfo>& display,
    const std::function<void()>& saved, const std::function<void(const std::string& notice)>& failed)
{
    const GrabRect area = MakeGrabRect(selection);
    const char* step = "grabbing the screen";
    try {
        if (!display)
            throw std::runtime_error("the primary display could not be read");
        // A display whose pixels no grab reads gives no file at all, rather
        // than a white one.
        if (!display->Grabbable)
            throw std::runtime_error(kUngrabbableDisplayReason);
        {
            // The dotted outline lies on the border of the region: off the
            // displayed screen while the grab reads it, back whatever happens.
            step = "removing the frame's outline";
            const LiftedOutline lifted(outline_);
            step = "grabbing the screen";
            GrabScreenRegion(picture_, area, services_.Screen, *display);
        }

        step = "cropping the picture";
        picture_.SetHeight(area.Height);
        picture_.SetWidth(area.Width);

        step = "saving the screenshot";
        // Encodes, names the file only then, and writes it.
        std::vector<std::uint8_t> jpeg = encoder_.Encode(picture_.Image());
        WriteJpegFile(jpeg, [this] { return services_.Namer.BuildShotFileName(); }, services_.Files);
        if (services_.Clipboard && !jpeg.empty())
            CopyToClipboard(std::move(jpeg));

        saved();
    } catch (const DisplayLostError&) {
        // Nothing is saved and nothing more can be shown: the program ends
        // and says why.
    } catch (const std::exception& e) {
        services_.Log.CaptureFailed(std::string("zorvend: screenshot not saved: ") + step + ": " + e.what());
        failed(FailureNotice(&e));
    } catch (...) {
        services_.Log.CaptureFailed(std::string("zorvend: screenshot not saved: ") + step + ": unknown error");
        failed(FailureNotice(nullptr));
    }
}

} // namespace zorvend
