// The portal clients against the real xdg-desktop-portal with a fake backend, on a private bus.

// The portal clients against the real xdg-desktop-portal with a fake
// backend behind it, on a private session bus.
#include "platform/portal/desktop_portal.h"
#include "platform/portal/portal_global_shortcut.h"
#include "platform/portal/screenshot_portal.h"
#include "support/private_portal.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace zorvend {
namespace {

using test::PrivatePortal;
using test::ProcessEventsUntil;

// Drives DesktopPortal, PortalGlobalShortcut and ScreenshotPortal through a PrivatePortal. Each
// test queues desktop behaviour with portal_.Fake, then pumps Qt's event loop with
// ProcessEventsUntil until the client's state changes. It then reads the backend's log through
// FakeEvents. The one QCoreApplication comes from Application() and is the fixture's first member,
// so it exists before the portal or the client touches a bus. Shortcut callbacks feed triggers_
// and lines_, which the tests read for activations and for the lines meant for the user.
QCoreApplication& Application()
{
    // QCoreApplication needs argc and argv to stay valid for its whole life, so they are statics
    // that outlive it.
    static int argc = 1;
    static char name[] = "portal_client_tests";
    static char* argv[] = {name, nullptr};
    // A function-local static is built on the first call only, so every later fixture gets the
    // same object, as Qt allows one application per process.
    static QCoreApplication application(argc, argv);
    return application;
}

class PortalClientTest : public ::testing::Test {
protected:
    // Members start in declaration order, application_, then portal_, then client_, so the client
    // connects only after the private bus is up.
    PortalClientTest() : client_(portal_.Bus()) { }

    // Zorvend's shortcut on the portal; counts triggers and keeps its lines.
    std::unique_ptr<PortalGlobalShortcut> Shortcut(bool offered = true)
    {
        // The callbacks capture this, so a shortcut must be destroyed before its fixture; offered
        // false stands for a desktop without the GlobalShortcuts interface.
        return std::make_unique<PortalGlobalShortcut>(
            client_, offered, [this] { ++triggers_; }, [this](const QString& line) { lines_ << line; });
    }

    // Qt's application object before any connection to a bus.
    QCoreApplication& application_ = Application();
    PrivatePortal portal_{ZORVEND_FAKE_PORTAL_BACKEND};
    DesktopPortal client_;
    int triggers_ = 0;
    QStringList lines_;
};

TEST_F(PortalClientTest, TheDesktopOffersWhatItsBackendImplements)
{
    const QStringList interfaces = client_.Interfaces();
    EXPECT_TRUE(interfaces.contains(QStringLiteral("org.freedesktop.portal.Screenshot")));
    EXPECT_TRUE(interfaces.contains(QStringLiteral("org.freedesktop.portal.GlobalShortcuts")));
}

TEST_F(PortalClientTest, BindsAltPUnderTheMenuTextAndTriggersOnItsActivationOnly)
{
    auto shortcut = Shortcut();
    ASSERT_TRUE(shortcut->Register());
    // Register only starts the request, and the key arrives later through the event loop, so the
    // test waits for it before reading the backend's log.
    ASSERT_TRUE(ProcessEventsUntil([&] { return shortcut->Key() == QStringLiteral("ALT+p"); }));
    EXPECT_TRUE(portal_.FakeEvents().contains(QStringLiteral("bind screenshot ALT+p Сделать Скрин")));
    EXPECT_TRUE(shortcut->Bound());

    portal_.Fake(QStringLiteral("Activate"), {QStringLiteral("screenshot")});
    EXPECT_TRUE(ProcessEventsUntil([&] { return triggers_ == 1; }));
    // Releases and other shortcuts are no triggers.
    portal_.Fake(QStringLiteral("Deactivate"), {QStringLiteral("screenshot")});
    portal_.Fake(QStringLiteral("Activate"), {QStringLiteral("other")});
    // The three fakes are sent in order, so reaching two triggers means the release and the
    // foreign id were already handled and ignored.
    portal_.Fake(QStringLiteral("Activate"), {QStringLiteral("screenshot")});
    EXPECT_TRUE(ProcessEventsUntil([&] { return triggers_ == 2; }));
    // One more pass of the event loop lets any late trigger land before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(triggers_, 2);
    // A successful bind shows the user nothing.
    EXPECT_TRUE(lines_.isEmpty()) << lines_.join('\n').toStdString();
}

TEST_F(PortalClientTest, AShortcutTheDesktopRemembersIsNotBoundAgain)
{
    auto first = Shortcut();
    first->Register();
    ASSERT_TRUE(ProcessEventsUntil([&] { return first->Bound() && !first->Key().isEmpty(); }));
    first->Unregister();
    first.reset();
    // Waiting for the backend's close-session entry makes sure the first session is gone before
    // the second one asks.
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return !portal_.FakeEvents().filter(QStringLiteral("close-session")).isEmpty(); }));

    auto second = Shortcut();
    second->Register();
    ASSERT_TRUE(ProcessEventsUntil([&] { return second->Bound() && second->Key() == QStringLiteral("ALT+p"); }));
    // Each registration lists the desktop's shortcuts, but only the first finds none and binds:
    // one bind entry, two list entries.
    EXPECT_EQ(portal_.FakeEvents().filter(QStringLiteral("bind ")).size(), 1);
    EXPECT_EQ(portal_.FakeEvents().filter(QStringLiteral("list")).size(), 2);
    portal_.Fake(QStringLiteral("Activate"), {QStringLiteral("screenshot")});
    EXPECT_TRUE(ProcessEventsUntil([&] { return triggers_ == 1; }));
}

TEST_F(PortalClientTest, AKeyTheUserAssignsIsTheTrigger)
{
    auto shortcut = Shortcut();
    shortcut->Register();
    ASSERT_TRUE(ProcessEventsUntil([&] { return shortcut->Key() == QStringLiteral("ALT+p"); }));

    // The desktop changes the key on its own; the client follows it and reports the new key in one
    // line.
    portal_.Fake(QStringLiteral("Reassign"), {QStringLiteral("screenshot"), QStringLiteral("CTRL+SHIFT+s")});
    ASSERT_TRUE(ProcessEventsUntil([&] { return shortcut->Key() == QStringLiteral("CTRL+SHIFT+s"); }));
    EXPECT_EQ(
        lines_, QStringList{QStringLiteral("zorvend: the desktop's shortcut for screenshots is now CTRL+SHIFT+s")});
    portal_.Fake(QStringLiteral("Activate"), {QStringLiteral("screenshot")});
    EXPECT_TRUE(ProcessEventsUntil([&] { return triggers_ == 1; }));
}

TEST_F(PortalClientTest, AClosedSessionLeavesTheTriggerCommand)
{
    auto shortcut = Shortcut();
    shortcut->Register();
    ASSERT_TRUE(ProcessEventsUntil([&] { return shortcut->Bound() && !shortcut->Key().isEmpty(); }));

    portal_.Fake(QStringLiteral("CloseSession"));
    ASSERT_TRUE(ProcessEventsUntil([&] { return !shortcut->Bound(); }));
    ASSERT_EQ(lines_.size(), 1);
    EXPECT_TRUE(lines_[0].contains(QStringLiteral("withdrew")));
    EXPECT_TRUE(lines_[0].contains(QStringLiteral("'zorvend --trigger'")));
    // The desktop's later signals for the old session are no triggers.
    portal_.Fake(QStringLiteral("Activate"), {QStringLiteral("screenshot")});
    // Success here is the absence of a trigger, so the loop waits a fixed 300 ms on a condition
    // that never holds.
    ProcessEventsUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(triggers_, 0);
}

TEST_F(PortalClientTest, WithoutTheInterfaceOneLineSaysHowToBindTheTriggerCommand)
{
    auto shortcut = Shortcut(false);
    // Register still reports true when the interface is missing; the line tells the user how to
    // bind the trigger command by hand, and no request reaches the backend.
    EXPECT_TRUE(shortcut->Register());
    ASSERT_EQ(lines_.size(), 1);
    EXPECT_EQ(lines_[0],
        QStringLiteral("zorvend: the desktop offers programs no global shortcut; bind a key to "
                       "'zorvend --trigger' in the desktop's keyboard settings"));
    EXPECT_FALSE(shortcut->Bound());
    EXPECT_TRUE(portal_.FakeEvents().isEmpty());
}

// A picture for the fake backend to answer with, in a file of its own: the
// client removes it once read.
std::string PictureFile(const QImage& picture, const std::string& name)
{
    // Joining onto the temporary directory gives an fs::path, which converts to std::string
    // because POSIX paths are narrow strings.
    const std::string path = std::filesystem::temp_directory_path() / name;
    picture.save(QString::fromStdString(path), "PNG");
    return path;
}

TEST_F(PortalClientTest, ScreenshotsRefusedOrGrantedOneRequestEach)
{
    QImage picture(64, 48, QImage::Format_RGB32);
    // Channel values stay inside 0..255: x*4 peaks at 63*4 = 252, y*5 at 47*5 = 235 and (x^y)*3 at
    // 63*3 = 189, so the lossless PNG round trip compares exactly.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 4, y * 5, (x ^ y) * 3));
    const std::string file = PictureFile(picture, "zorvend-portal-test.png");
    // The backend answers requests in queue order: code 1 becomes the cancel, 2 the refusal and 0
    // the granted picture read from the file, matching the answers table below.
    portal_.Fake(QStringLiteral("QueueScreenshot"), {uint(1), QString()});
    portal_.Fake(QStringLiteral("QueueScreenshot"), {uint(2), QString()});
    portal_.Fake(QStringLiteral("QueueScreenshot"), {uint(0), QString::fromStdString(file)});

    ScreenshotPortal screenshots(client_);
    const struct {
        const char* problem;
    } answers[] = {{"the desktop's screenshot was cancelled"}, {"the desktop refused the screenshot"}, {""}};
    for (const auto& expected : answers) {
        std::optional<DesktopPicture> taken;
        screenshots.Take([&](const DesktopPicture& answer) { taken = answer; });
        ASSERT_TRUE(ProcessEventsUntil([&] { return taken.has_value(); }));
        EXPECT_EQ(taken->Problem.toStdString(), expected.problem);
        // A picture is present exactly when no problem is reported.
        EXPECT_EQ(taken->Picture.isNull(), *expected.problem != '\0');
        if (taken->Problem.isEmpty()) {
            // The loaded picture may come back in another pixel format, so it is converted before
            // comparing.
            EXPECT_EQ(taken->Picture.convertToFormat(QImage::Format_RGB32), picture);
        }
    }
    // Three screenshot entries: one backend request per Take.
    EXPECT_EQ(portal_.FakeEvents().filter(QStringLiteral("screenshot")).size(), 3);
    // The client deleted the picture file after reading it.
    EXPECT_FALSE(std::filesystem::exists(file));
}

// Advice given for the desktop follows a cancel only: a refusal is the
// user's own answer.
TEST_F(PortalClientTest, AdviceFollowsACancelOnly)
{
    portal_.Fake(QStringLiteral("QueueScreenshot"), {uint(1), QString()});
    portal_.Fake(QStringLiteral("QueueScreenshot"), {uint(2), QString()});

    // The second argument is advice appended after a semicolon to a cancel's message; the refusal
    // in the loop's second round comes without it.
    ScreenshotPortal screenshots(client_, QStringLiteral("create ~/Pictures"));
    for (const char* expected :
        {"the desktop's screenshot was cancelled; create ~/Pictures", "the desktop refused the screenshot"}) {
        std::optional<DesktopPicture> taken;
        screenshots.Take([&](const DesktopPicture& answer) { taken = answer; });
        ASSERT_TRUE(ProcessEventsUntil([&] { return taken.has_value(); }));
        EXPECT_EQ(taken->Problem.toStdString(), expected);
        EXPECT_TRUE(taken->Picture.isNull());
    }
}

} // namespace
} // namespace zorvend
