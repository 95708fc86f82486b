// The overlay on a private Xvfb, with and without xcompmgr: release to file, one drag move.

// The overlay on a private 1920x1080 X server (Xvfb) showing a busy,
// photo-like picture, without a compositor and with xcompmgr: the time from a release to the finished file for a
// full-screen and an 800x600 selection, and the time to handle one pointer
// move of a full-screen drag, repaint and reshape on the server included.
// Run: build/bench/overlay_bench
#include "capture/capture_log.h"
#include "core/file_name/alternate_calendar.h"
#include "core/file_name/clock.h"
#include "core/file_name/locale_items.h"
#include "core/file_name/shot_file_name.h"
#include "overlay/selection_overlay.h"
#include "platform/posix/posix_output_files.h"
#include "platform/x11/compositor_presence.h"
#include "platform/x11/qt_overlay_window.h"
#include "platform/x11/qt_xcb_connection.h"
#include "platform/x11/xcb_connection.h"
#include "platform/x11/xcb_screen_source.h"
#include "support/fallback_locale.h"
#include "support/jpeg_support.h"
#include "support/picture_window.h"
#include "support/xvfb.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <unistd.h>

namespace zorvend {
namespace {

// Every capture gets a name of its own, without the clock's seconds.
class CountingClock : public Clock {
public:
    LocalDateTime Now() override
    {
        ++count_;
        return LocalDateTime{2025, 1 + count_ / 86400 % 12, 1, count_ / 3600 % 24, count_ / 60 % 60, count_ % 60, 0};
    }

private:
    int count_ = 0;
};

// A desktop with the real overlay on it, in this process.
struct Stage {
    explicit Stage(bool composited)
        : server("1920x1080x24"),
          connection(server.Display().c_str()),
          busy(test::BusyPicture(1920, 1080)),
          picture(connection.Get(), ScreenOf(connection.Get(), connection.ScreenNumber()),
                  [this](std::int32_t x, std::int32_t y) {
                      const std::uint8_t* p = &busy[(static_cast<std::size_t>(y) * 1920 + x) * 4];
                      return std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
                  })
    {
        for (const auto& [name, value] : server.Environment())
            setenv(name.c_str(), value.c_str(), 1);
        if (composited)
            compositor.emplace(std::vector<std::string>{"xcompmgr"}, server.Environment());
        static int argc = 1;
        static char name[] = "overlay_bench";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<QApplication>(argc, argv);
        if (composited)
            test::WaitUntil([&] { return CompositorPresence(QtXcbConnection(), 0).Present(); });
        screen.emplace(QtXcbConnection(), DisplayScreenNumber());
        char dir[] = "/tmp/zorvend-bench-XXXXXX";
        directory = mkdtemp(dir);
        std::filesystem::current_path(directory);
        overlay.emplace(window, CaptureServices{*screen, namer, files, log});
        window.Create(*overlay);
    }
    ~Stage() { std::filesystem::remove_all(directory); }

    // Runs the event loop for a while, as between the user's actions.
    void Idle()
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(30);
        while (std::chrono::steady_clock::now() < until)
            application->processEvents(QEventLoop::AllEvents, 5);
    }

    // Carries out what is pending, as the event loop does, and waits until
    // the X server has done everything asked of it.
    void Settle()
    {
        application->processEvents();
        xcb_connection_t* connection = QtXcbConnection();
        free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }

    // Up and painted, with the frame from (0, 0) to (x, y) on the screen.
    void Drag(int x, int y)
    {
        overlay->ResetFrame();
        overlay->SetVisible(true);
        Idle();
        overlay->MouseDown(MouseButton::Left, 0, 0);
        overlay->MouseMove(x, y);
        Idle();
    }

    test::Xvfb server;
    XcbConnection connection;
    std::vector<std::uint8_t> busy;
    test::PictureWindow picture;
    std::optional<test::ChildProcess> compositor;
    std::unique_ptr<QApplication> application;
    std::optional<XcbScreenSource> screen;
    std::filesystem::path directory;
    PosixOutputFiles files;
    test::FallbackLocale locale;
    test::NoAlternateCalendar calendar;
    CountingClock clock;
    ShotFileNamer namer{locale, calendar, clock};
    StandardErrorLog log;
    QtOverlayWindow window;
    std::optional<SelectionOverlay> overlay;
};

// One X server at a time: Qt's application object belongs to one display.
std::unique_ptr<Stage> stage;

Stage& TheStage(bool composited)
{
    static bool stageComposited = false;
    if (!stage || stageComposited != composited) {
        stage.reset();
        stage = std::make_unique<Stage>(composited);
        stageComposited = composited;
    }
    return *stage;
}

void BM_ReleaseToFile(benchmark::State& state)
{
    Stage& stage = TheStage(state.range(0) != 0);
    const int width = static_cast<int>(state.range(1)), height = static_cast<int>(state.range(2));
    for (auto _ : state) {
        state.PauseTiming();
        stage.Drag(width, height);
        state.ResumeTiming();
        stage.overlay->MouseUp(MouseButton::Left, width, height);
    }
    if (stage.overlay->Visible())
        state.SkipWithError("the capture failed");
}
BENCHMARK(BM_ReleaseToFile)
    ->ArgNames({"compositor", "w", "h"})
    ->Args({0, 1920, 1080})
    ->Args({0, 800, 600})
    ->Args({1, 1920, 1080})
    ->Args({1, 800, 600})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One move of a drag that spans nearly the whole display: handled, the
// frame's bands repainted and reshaped, and all of it done by the server.
void BM_DragMove(benchmark::State& state)
{
    Stage& stage = TheStage(state.range(0) != 0);
    stage.Drag(1800, 1000);
    int step = 0;
    for (auto _ : state) {
        ++step;
        stage.overlay->MouseMove(1800 + step % 7, 1000 + step % 5);
        stage.Settle();
    }
    stage.overlay->MouseUp(MouseButton::Left, 1800, 1000);
}
BENCHMARK(BM_DragMove)->ArgNames({"compositor"})->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
} // namespace zorvend

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Qt's objects go while the X server is still there.
    zorvend::stage.reset();
    benchmark::Shutdown();
}
