// The Qt clipboard on a private X server: what a program pastes, and the picture freed when another takes over.

#include "core/jpeg/jpeg_writer.h"
#include "platform/qt/qt_clipboard.h"
#include "support/child_process.h"
#include "support/jpeg_support.h"
#include "support/private_portal.h"
#include "support/xvfb.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <string>

namespace zorvend::test {
namespace {

bool UseServer(const EnvChanges& changes)
{
    for (const auto& [name, value] : changes) {
        if (value.empty())
            unsetenv(name.c_str());
        else
            setenv(name.c_str(), value.c_str(), 1);
    }
    return setenv("QT_QPA_PLATFORM", "xcb", 1) == 0;
}

class QtClipboardOnX : public testing::Test {
protected:
    // xclip's reading of the clipboard in `type`, while Qt serves it.
    std::string Paste(const std::string& type)
    {
        auto pasted = std::async(std::launch::async, [&] {
            return RunCommand({"xclip", "-selection", "clipboard", "-t", type, "-o"}, server_.Environment()).output;
        });
        EXPECT_TRUE(
            ProcessEventsUntil([&] { return pasted.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        return pasted.get();
    }

    Xvfb server_{"320x240x24"};
    bool environmentSet_ = UseServer(server_.Environment());
    int argc_ = 1;
    char name_[8] = "zorvend";
    char* argv_[2] = {name_, nullptr};
    QGuiApplication application_{argc_, argv_};
};

// The picture is held until another program takes the clipboard, then freed;
// a later picture replaces it.
TEST_F(QtClipboardOnX, ServesThePictureUntilAnotherProgramTakesTheClipboard)
{
    const std::vector<std::uint8_t> pixels = BusyPicture(48, 32);
    const std::vector<std::uint8_t> jpeg = EncodeJpeg(ShotImage{48, 32, 48 * 4, PixelFormat::Bgrx8888, pixels.data()});
    QtClipboard clipboard;
    clipboard.Hold(ClipboardPicture(jpeg));
    EXPECT_TRUE(clipboard.Holding());
    EXPECT_EQ(Paste("image/jpeg"), std::string(jpeg.begin(), jpeg.end()));
    const std::string png = Paste("image/png");
    EXPECT_TRUE(png.starts_with("\x89PNG\r\n")) << png.size() << " bytes";
    // Asked again, it is made again.
    EXPECT_EQ(Paste("image/png"), png);
    EXPECT_TRUE(Paste("text/plain").empty());

    ChildProcess other({"sh", "-c", "printf text | exec xclip -quiet -selection clipboard"}, server_.Environment());
    EXPECT_TRUE(ProcessEventsUntil([&] { return !clipboard.Holding(); })) << "the picture was not freed";
    EXPECT_EQ(Paste("UTF8_STRING"), "text");

    clipboard.Hold(ClipboardPicture(jpeg));
    EXPECT_TRUE(clipboard.Holding());
    EXPECT_EQ(Paste("image/jpeg"), std::string(jpeg.begin(), jpeg.end()));
    EXPECT_TRUE(ProcessEventsUntil([&] { return !other.Running(); })) << "xclip kept the clipboard";
}

} // namespace
} // namespace zorvend::test
