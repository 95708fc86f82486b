// Tests of the capture sequence: grab without the outline, write, hide; what each failure leaves.

#include "overlay/overlay_fakes.h"

#include "core/errors.h"
#include "core/fixed_behaviour.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

// Allocations of at least this many bytes fail while it is not zero: the
// held picture cannot grow, as when the system has no memory for it.
static std::size_t failAllocationsFrom = 0;

// Replacements of the global allocation functions, on malloc and free; GCC
// takes the pairing of the replacements for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size)
{
    if (failAllocationsFrom != 0 && size >= failAllocationsFrom)
        throw std::bad_alloc();
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
#pragma GCC diagnostic pop

namespace zorvend::test {
namespace {

// An overlay that is up, with a record of what the capture sequence did.
class CaptureSequence : public ::testing::Test {
protected:
    explicit CaptureSequence(bool copy = false) : rig(400, 300, copy)
    {
        rig.overlay.SetVisible(true);
        rig.overlay.OnCaptureHidden = [this] { ++hiddenByCapture; };
        rig.overlay.OnCaptureFailed = [this](const std::string& notice) { notices.push_back(notice); };
        rig.screen.onCopy = [this](const Rect&) { NoteTheScreenAtTheGrab(); };
    }
    ~CaptureSequence() override { failAllocationsFrom = 0; }

    // At the grab the window must already show the frame without its
    // outline and with the crosshair inside it covered.
    void NoteTheScreenAtTheGrab()
    {
        outlineAtGrab = rig.overlay.Frame().Style().Outline;
        const Rect frame = Intersect(rig.overlay.Frame().Area(), Rect{0, 0, rig.overlay.Width(), rig.overlay.Height()});
        for (std::int32_t y = frame.Top; y < frame.Top + frame.Height; ++y)
            for (std::int32_t x = frame.Left; x < frame.Left + frame.Width; ++x)
                if (rig.window.Shown(x, y) != kColorKey)
                    ++shownPixelsInFrameAtGrab;
    }

    void Drag(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
    {
        rig.overlay.MouseDown(MouseButton::Left, x1, y1);
        rig.overlay.MouseMove(x2, y2);
        rig.window.Flush();
        rig.overlay.MouseUp(MouseButton::Left, x2, y2);
    }

    OverlayRig rig;
    int hiddenByCapture = 0;
    std::vector<std::string> notices;
    OutlineStyle outlineAtGrab = OutlineStyle::Solid;
    int shownPixelsInFrameAtGrab = 0;
};

TEST_F(CaptureSequence, GrabsTheSelectionWithoutOutlineWritesItAndHides)
{
    Drag(150, 100, 260, 210); // across the crosshair
    EXPECT_EQ(rig.screen.grabs, 1);
    EXPECT_EQ(outlineAtGrab, OutlineStyle::None);
    EXPECT_EQ(shownPixelsInFrameAtGrab, 0);
    EXPECT_EQ(rig.window.paintsNow, 1);

    ASSERT_EQ(rig.overlay.Picture().Width(), 110);
    ASSERT_EQ(rig.overlay.Picture().Height(), 110);
    const ShotImage image = rig.overlay.Picture().Image();
    const std::uint8_t* corner = image.Pixels + 109 * image.Stride + 4 * 109;
    EXPECT_EQ(std::uint32_t{corner[2]} << 16 | std::uint32_t{corner[1]} << 8 | corner[0], ScreenPixel(259, 209));

    ASSERT_EQ(rig.files.files.size(), 1u);
    const auto& [name, bytes] = *rig.files.files.begin();
    EXPECT_TRUE(name.ends_with(u").jpg"));
    // The time's parts are joined by ".".
    EXPECT_NE(name.find(u"(3.05.07"), std::u16string::npos) << std::string(name.begin(), name.end());
    EXPECT_GT(bytes.size(), 100u);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 2), (std::vector<std::uint8_t>{0xFF, 0xD8}));

    EXPECT_FALSE(rig.overlay.Visible());
    EXPECT_EQ(hiddenByCapture, 1);
    EXPECT_EQ(rig.overlay.Frame().Style().Outline, OutlineStyle::Dotted);
    EXPECT_EQ(rig.overlay.Frame().Bounds(), (Rect{150, 100, 110, 110}));
    EXPECT_TRUE(rig.log.lines.empty());
}

TEST_F(CaptureSequence, ClickWritesAnEmptyFile)
{
    Drag(40, 40, 40, 40);
    ASSERT_EQ(rig.files.files.size(), 1u);
    EXPECT_TRUE(rig.files.files.begin()->second.empty());
    EXPECT_FALSE(rig.overlay.Visible());
}

TEST_F(CaptureSequence, UpAndLeftGivesTheSameRectangle)
{
    Drag(260, 210, 150, 100);
    EXPECT_EQ(shownPixelsInFrameAtGrab, 0);
    const std::vector<std::uint8_t> upLeft = rig.files.files.begin()->second;
    rig.files.files.clear();
    rig.overlay.SetVisible(true);
    Drag(150, 100, 260, 210);
    EXPECT_EQ(rig.files.files.begin()->second, upLeft);
}

// What each failure leaves: the overlay shown or hidden, a file or none,
// the one line saying what failed, and the notice for the user. A
// screenshot that was not saved leaves the overlay up as a trigger leaves
// it: the frame reset out of the way with its dotted outline.
struct FailureCase {
    const char* what;
    std::function<void(OverlayRig&)> arrange;
    std::int32_t x1, y1, x2, y2;
    bool visible;
    bool file;
    const char* line; // how the one line reported begins
    const char* notice; // how the notice begins; null for none
};

class CaptureFailure : public CaptureSequence, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CaptureFailure, LeavesTheOverlayAsTheTableSays)
{
    const FailureCase& c = GetParam();
    c.arrange(rig);
    Drag(c.x1, c.y1, c.x2, c.y2);
    failAllocationsFrom = 0;

    EXPECT_EQ(rig.overlay.Visible(), c.visible);
    EXPECT_EQ(hiddenByCapture, c.visible ? 0 : 1);
    EXPECT_EQ(rig.overlay.Frame().Style().Outline, OutlineStyle::Dotted);
    if (c.visible) {
        EXPECT_EQ(rig.overlay.Frame().Bounds(), kFrameResetBounds);
    }
    EXPECT_EQ(rig.files.files.size(), c.file ? 1u : 0u);
    EXPECT_FALSE(rig.overlay.Selection().Dragging);
    EXPECT_EQ(rig.overlay.Selection().EndX, c.x2);
    ASSERT_EQ(rig.log.lines.size(), 1u);
    EXPECT_EQ(rig.log.lines[0].rfind(c.line, 0), 0u) << rig.log.lines[0];
    if (c.notice) {
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].rfind(c.notice, 0), 0u) << notices[0];
    } else {
        EXPECT_TRUE(notices.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CaptureFailure,
    ::testing::Values(
        // A grab that fails writes nothing: no white or partial picture.
        FailureCase{"GrabFails",
            [](OverlayRig& r) { r.screen.onCopy = [](const Rect&) { throw std::runtime_error("no image"); }; }, 10, 10,
            60, 50, true, false, "zorvend: screenshot not saved: grabbing the screen: no image",
            "Screenshot not saved: no image."},
        // The display could not be read when the overlay came up.
        FailureCase{"DisplayUnread",
            [](OverlayRig& r) {
                r.screen.broken = true;
                r.overlay.SetVisible(false);
                r.overlay.SetVisible(true);
            },
            10, 10, 60, 50, true, false,
            "zorvend: screenshot not saved: grabbing the screen: the primary display could not be read",
            "Screenshot not saved: the primary display could not be read."},
        // The selection reaches beyond the display, so the crop has to grow
        // the picture, and there is no memory for it.
        FailureCase{"CropCannotAllocate",
            [](OverlayRig& r) { r.screen.onCopy = [](const Rect&) { failAllocationsFrom = 100000; }; }, 100, 100, 900,
            700, true, false,
            "zorvend: screenshot not saved: cropping the picture: ", "Screenshot not saved: out of system resources."},
        // Wider than a JPEG can be: the left button's capture brings the
        // release from far beyond the overlay.
        FailureCase{"EncoderError", [](OverlayRig&) {}, 10, 10, 70000, 11, true, false,
            "zorvend: screenshot not saved: saving the screenshot: JPEG error #", "Screenshot not saved: JPEG error #"},
        FailureCase{"UnwritableDirectory", [](OverlayRig& r) { r.files.unwritable = true; }, 10, 10, 60, 50, true,
            false, "zorvend: screenshot not saved: saving the screenshot: Cannot create file",
            "Screenshot not saved: permission denied."},
        // A display whose pixels no grab reads (X at depth 8), read at this
        // show: no white file, a failure like any other.
        FailureCase{"UngrabbableDisplay",
            [](OverlayRig& r) {
                r.screen.grabbable = false;
                r.overlay.SetVisible(false);
                r.overlay.SetVisible(true);
            },
            10, 10, 60, 50, true, false,
            "zorvend: screenshot not saved: grabbing the screen: the display's colour depth is not supported",
            "Screenshot not saved: the display's colour depth is not supported."}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.what); });

TEST_F(CaptureSequence, ADisplayLostDuringTheGrabWritesNothingAndLeavesTheLineToTheProgramsEnd)
{
    // The compositor gone in the middle of the grab: the program ends and
    // says why once; the capture adds no line and no notice of its own.
    rig.screen.onCopy = [](const Rect&) { throw DisplayLostError("the Wayland compositor went away"); };
    Drag(10, 10, 60, 50);
    EXPECT_TRUE(rig.files.files.empty());
    EXPECT_TRUE(rig.log.lines.empty());
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(hiddenByCapture, 0);
    EXPECT_EQ(rig.overlay.Frame().Style().Outline, OutlineStyle::Dotted);
}

TEST_F(CaptureSequence, AfterAFailureADragInsideTheFailedRectangleCaptures)
{
    rig.files.unwritable = true;
    Drag(10, 10, 160, 150);
    ASSERT_TRUE(rig.overlay.Visible());
    rig.window.Flush();
    // Shown as after a trigger: the white sheet where the frame was, the
    // dotted speck out of the way.
    EXPECT_EQ(rig.window.Shown(80, 80), kColorWhite);
    EXPECT_EQ(rig.window.Shown(kFrameResetBounds.Left, kFrameResetBounds.Top), kColorBlack);
    rig.files.unwritable = false;
    Drag(20, 20, 70, 90);
    EXPECT_EQ(rig.files.files.size(), 1u);
    EXPECT_FALSE(rig.overlay.Visible());
    EXPECT_EQ(rig.overlay.Picture().Width(), 50);
    EXPECT_EQ(rig.overlay.Picture().Height(), 70);
}

// With --copy: the clipboard gets exactly the file's bytes after the file
// is written, and nothing from a click or a capture that failed, which
// leave whatever the clipboard held before.
class CaptureWithCopy : public CaptureSequence {
protected:
    CaptureWithCopy() : CaptureSequence(true) {}
};

TEST_F(CaptureWithCopy, CopiesTheSavedFileOnlyWhenOneWithPixelsWasWritten)
{
    Drag(150, 100, 260, 210);
    ASSERT_EQ(rig.files.files.size(), 1u);
    ASSERT_EQ(rig.clipboard.held.size(), 1u);
    EXPECT_EQ(rig.clipboard.held[0], rig.files.files.begin()->second);

    rig.overlay.SetVisible(true);
    Drag(40, 40, 40, 40); // a click: an empty file
    EXPECT_EQ(rig.files.files.size(), 2u);
    EXPECT_EQ(rig.clipboard.held.size(), 1u);

    rig.overlay.SetVisible(true);
    rig.files.unwritable = true;
    Drag(10, 10, 60, 50);
    rig.overlay.SetVisible(true);
    rig.files.unwritable = false;
    rig.screen.onCopy = [](const Rect&) { throw std::runtime_error("no image"); };
    Drag(10, 10, 60, 50);
    EXPECT_EQ(rig.clipboard.held.size(), 1u);
    EXPECT_EQ(rig.log.lines.size(), 2u);
    EXPECT_EQ(rig.files.files.size(), 2u);
}

TEST_F(CaptureWithCopy, ARefusedClipboardLeavesTheFileAndSaysSo)
{
    rig.clipboard.refuses = true;
    Drag(150, 100, 260, 210);
    EXPECT_EQ(rig.files.files.size(), 1u);
    EXPECT_FALSE(rig.overlay.Visible()) << "the screenshot was saved: the capture is done";
    EXPECT_EQ(hiddenByCapture, 1);
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(rig.log.lines,
        std::vector<std::string>{"zorvend: screenshot saved but not copied: the clipboard is taken"});
}

TEST_F(CaptureSequence, WithoutCopyTheClipboardIsLeftAlone)
{
    Drag(150, 100, 260, 210);
    EXPECT_EQ(rig.files.files.size(), 1u);
    EXPECT_TRUE(rig.clipboard.held.empty());
}

} // namespace
} // namespace zorvend::test
