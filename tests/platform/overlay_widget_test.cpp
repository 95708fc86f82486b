// The live and the frozen overlay widget at a fractional scale: the same drag selects the same physical pixels.
#include "overlay/overlay_fakes.h"
#include "platform/portal/frozen_frame_widget.h"
#include "platform/x11/qt_overlay_window.h"
#include "support/private_portal.h"
#include "support/x_input.h"
#include "support/xvfb.h"

#include <QApplication>
#include <QWindow>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace zorvend {
namespace {

using test::ProcessEventsUntil;

constexpr std::int32_t kWidth = 1280;
constexpr std::int32_t kHeight = 800;

// Sets this process's environment as `changes` say.
bool ChangeEnvironment(const test::EnvChanges& changes)
{
    for (const auto& [name, value] : changes) {
        if (value.empty())
            unsetenv(name.c_str());
        else
            setenv(name.c_str(), value.c_str(), 1);
    }
    return true;
}

// The frozen-frame widget shown as FrozenFrameWindow shows it, with a
// picture of the screen at hand instead of the portal's.
class FrozenFrameOnScreen final : public OverlayWindow {
public:
    void Attach(SelectionOverlay& overlay) { overlay_ = &overlay; }

    void Invalidate(const Rect& area) override
    {
        if (widget_)
            widget_->Invalidate(QRect(area.Left, area.Top, area.Width, area.Height));
    }
    void PaintNow() override
    {
        if (widget_)
            widget_->repaint();
    }
    void Show() override
    {
        QImage frame(kWidth, kHeight, QImage::Format_RGB32);
        frame.fill(Qt::darkGreen);
        widget_ = std::make_unique<FrozenFrameWidget>(*overlay_, frame, QGuiApplication::primaryScreen());
        widget_->showFullScreen();
    }
    // Called from the widget's own release: the widget goes once that is handled.
    void Hide() override
    {
        widget_->hide();
        widget_.release()->deleteLater();
    }

private:
    SelectionOverlay* overlay_ = nullptr;
    std::unique_ptr<FrozenFrameWidget> widget_;
};

// An overlay on `window`, with the X server's screen size and everything but
// the window faked; keeps the rectangle of each grab.
struct ShotRig {
    explicit ShotRig(OverlayWindow& window) : overlay(window, CaptureServices{screen, namer, files, log})
    {
        screen.onCopy = [this](const Rect& area) { grabbed.push_back({area.Left, area.Top, area.Width, area.Height}); };
    }

    test::FakeScreen screen{kWidth, kHeight};
    test::FallbackLocale locale;
    test::NoAlternateCalendar calendar;
    test::StoppedClock clock;
    ShotFileNamer namer{locale, calendar, clock};
    test::MemoryFiles files;
    test::RecordingLog log;
    SelectionOverlay overlay;
    std::vector<std::array<std::int32_t, 4>> grabbed;
};

// A drag of the pointer in the server's (physical) pixels: press, one move,
// release. Odd positions, which lie between two logical pixels.
struct Drag {
    int button;
    std::int32_t fromX, fromY, toX, toY;
};

constexpr Drag kDrags[] = {
    {1, 101, 203, 997, 611},
    // Up and to the left, ending one pixel from the corner.
    {1, 1001, 701, 1, 1},
    // With the right button, ending on the last pixel.
    {3, 77, 91, kWidth - 1, kHeight - 1},
};

// The overlay's widget once the server shows it.
QWidget* ShownWidget()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowHandle() && widget->windowHandle()->isExposed())
            return widget;
    return nullptr;
}

// Whether the server still shows a window that Qt was told to hide.
bool HiddenWindowShown()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (!widget->isVisible() && widget->windowHandle() && widget->windowHandle()->isExposed())
            return true;
    return false;
}

// Qt on a private X server, scaled by QT_SCALE_FACTOR as the test is run
// with, else by 1.25.
class OverlayWidgetTest : public ::testing::Test {
protected:
    // Brings the overlay up as a trigger does for each drag, makes the drag
    // with the server's pointer and returns what each capture grabbed.
    std::vector<std::array<std::int32_t, 4>> GrabsOfDrags(ShotRig& rig)
    {
        for (const Drag& drag : kDrags) {
            rig.overlay.ResetFrame();
            rig.overlay.SetVisible(true);
            EXPECT_TRUE(ProcessEventsUntil([] { return ShownWidget() != nullptr; }));
            QWidget* widget = ShownWidget();
            if (!widget)
                break;
            const qreal ratio = widget->devicePixelRatioF();
            EXPECT_NE(ratio, std::round(ratio)) << "the scale factor has to be fractional";
            const std::size_t grabs = rig.grabbed.size();
            input_.Drag(drag.button, drag.fromX, drag.fromY, drag.toX, drag.toY);
            EXPECT_TRUE(ProcessEventsUntil([&] { return !rig.overlay.Visible(); }))
                << "no capture after the drag from " << drag.fromX << "," << drag.fromY;
            // A drag without a capture counts as an empty grab.
            if (rig.grabbed.size() == grabs)
                rig.grabbed.push_back({});
            // The next drag goes to the window shown anew, not to this one.
            EXPECT_TRUE(ProcessEventsUntil([] { return !HiddenWindowShown(); }));
        }
        return rig.grabbed;
    }

    test::Xvfb server_{std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24"};
    bool environmentSet_ = ChangeEnvironment(server_.Environment()) && setenv("QT_SCALE_FACTOR", "1.25", 0) == 0;
    int argc_ = 1;
    char name_[21] = "overlay_widget_tests";
    char* argv_[2] = {name_, nullptr};
    QApplication application_{argc_, argv_};
    test::XInput input_{server_.Display()};
};

TEST_F(OverlayWidgetTest, TheSameDragSelectsTheSamePhysicalPixelsLiveAndFrozen)
{
    QtOverlayWindow liveWindow;
    ShotRig live(liveWindow);
    liveWindow.Create(live.overlay);
    const auto liveGrabs = GrabsOfDrags(live);

    FrozenFrameOnScreen frozenWindow;
    ShotRig frozen(frozenWindow);
    frozenWindow.Attach(frozen.overlay);
    const auto frozenGrabs = GrabsOfDrags(frozen);

    std::vector<std::array<std::int32_t, 4>> dragged;
    for (const Drag& drag : kDrags)
        dragged.push_back({std::min(drag.fromX, drag.toX), std::min(drag.fromY, drag.toY),
            std::abs(drag.toX - drag.fromX), std::abs(drag.toY - drag.fromY)});
    EXPECT_EQ(liveGrabs, dragged);
    EXPECT_EQ(frozenGrabs, dragged);
}

} // namespace
} // namespace zorvend
