// The data-control clipboard in this process, against a headless sway session: pastes, slow readers, another owner.

#include "core/jpeg/jpeg_writer.h"
#include "platform/wayland/data_control_clipboard.h"
#include "platform/wayland/qt_wayland_events.h"
#include "platform/wayland/wayland_connection.h"
#include "platform/wayland/wayland_seat.h"
#include "support/headless_sway.h"
#include "support/jpeg_support.h"
#include "support/private_portal.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <string>

namespace zorvend::test {
namespace {

using namespace std::chrono_literals;

// A paste whose reader stops with its pipe full, beside one that reads at
// once: the second is served while the first is stalled, the first whole
// once its reader goes on. Another program's copy frees the picture.
TEST(DataControlClipboard, ServesEachPasteAtItsReadersPaceUntilAnotherProgramCopies)
{
    std::string why;
    if (!HeadlessSway::Available(why))
        GTEST_SKIP() << why;
    HeadlessSway sway(ZORVEND_BINARY);
    // Root may use the session user's socket.
    setenv("WAYLAND_DISPLAY", sway.WaylandSocket().c_str(), 1);
    int argc = 1;
    char name[] = "zorvend";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    WaylandConnection connection;
    WaylandSeat seat(connection);
    ASSERT_TRUE(DataControlClipboard::Offered(connection, seat));
    DataControlClipboard clipboard(connection, seat);
    QtWaylandEvents events(connection);

    // Larger than a pipe holds.
    const std::vector<std::uint8_t> pixels = BusyPicture(640, 480);
    const std::vector<std::uint8_t> jpeg =
        EncodeJpeg(ShotImage{640, 480, 640 * 4, PixelFormat::Bgrx8888, pixels.data()});
    ASSERT_GT(jpeg.size(), 256u * 1024u);
    clipboard.Hold(ClipboardPicture(jpeg));
    EXPECT_TRUE(clipboard.Holding());

    const auto paste = [&](const std::string& command) {
        return std::async(std::launch::async, [&sway, command] { return sway.Run({"sh", "-c", command}).output; });
    };
    const auto ready = [](const std::future<std::string>& f) { return f.wait_for(0s) == std::future_status::ready; };
    const std::string goOn = sway.Directory() + "/go-on";
    auto slow = paste("wl-paste -t image/jpeg | { while [ ! -e " + goOn + " ]; do sleep 0.05; done; wc -c; }");
    ASSERT_TRUE(ProcessEventsUntil([&] { return clipboard.Pastes() == 1; })) << "the first paste did not start";
    auto quick = paste("wl-paste -t image/jpeg");
    ASSERT_TRUE(ProcessEventsUntil([&] { return ready(quick); })) << "the stalled reader held up the other paste";
    EXPECT_TRUE(quick.get() == std::string(jpeg.begin(), jpeg.end()));
    EXPECT_FALSE(ready(slow));
    EXPECT_EQ(clipboard.Pastes(), 1u);
    std::ofstream{goOn};
    ASSERT_TRUE(ProcessEventsUntil([&] { return ready(slow); }));
    EXPECT_EQ(slow.get(), std::to_string(jpeg.size()) + "\n");

    auto png = paste("wl-paste -t image/png | head -c 8 | od -An -tx1");
    ASSERT_TRUE(ProcessEventsUntil([&] { return ready(png); }));
    EXPECT_EQ(png.get(), " 89 50 4e 47 0d 0a 1a 0a\n");

    auto copied = paste("printf text | wl-copy");
    EXPECT_TRUE(ProcessEventsUntil([&] { return !clipboard.Holding(); })) << "the picture was not freed";
    ASSERT_TRUE(ProcessEventsUntil([&] { return ready(copied); }));
}

} // namespace
} // namespace zorvend::test
