// The real zorvend through the desktop portal in a headless sway, against the portal's own picture.

// The real zorvend on the desktop portal path (--platform portal), in a
// headless sway 1.7 session with a /tmp of its own: PipeWire,
// xdg-desktop-portal 1.16 with xdg-desktop-portal-wlr and -gtk, or with the
// tests' fake backend where the desktop has to refuse or to offer a global
// shortcut. Screenshots are compared byte for byte with cjpeg's encoding of
// the portal's own picture of the same pixels.
#include "support/child_process.h"
#include "support/headless_sway.h"
#include "support/session_portal.h"
#include "support/sway_program.h"

#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>
#include <thread>

namespace zorvend::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Longer than a hide tick with room for a loaded machine.
constexpr auto kSettle = 400ms;
constexpr char kFakeName[] = "org.freedesktop.impl.portal.desktop.zorvendtest";

class PortalProgram : public SwayProgram {
protected:
    void TearDown() override
    {
        zorvend_.clear();
        portal_.reset();
        SwayProgram::TearDown();
    }

    // With the real portals of a wlroots desktop, or with the fake backend.
    enum class Backends { Wlroots, Fake };

    void StartSession(Backends backends, const SwayOutput& output = {})
    {
        SwayProgram::StartSession(output, SessionTmp::Private);
        portal_.emplace(*sway_, backends == Backends::Fake ? std::vector{FakeBackend()} : WlrootsPortalBackends());
    }

    // A program of the tests' own, copied where the session's user can run it.
    std::string Copy(const std::string& program) const
    {
        const std::string copy = sway_->Directory() + "/" + fs::path(program).filename().string();
        if (!fs::exists(copy))
            fs::copy_file(program, copy);
        return copy;
    }

    // The fake backend, which answers screenshots from a queue and binds
    // what it is asked to.
    PortalBackend FakeBackend() const
    {
        return {{Copy(ZORVEND_FAKE_PORTAL_BACKEND), kFakeName}, kFakeName,
            std::string("[portal]\nDBusName=") + kFakeName +
                "\nInterfaces=org.freedesktop.impl.portal.GlobalShortcuts;org.freedesktop.impl.portal.Screenshot;"
                "org.freedesktop.impl.portal.Access;\nUseIn=sway\n"};
    }

    CommandResult Fake(const std::vector<std::string>& call) const
    {
        std::vector<std::string> argv{"dbus-send", "--session", "--print-reply", std::string("--dest=") + kFakeName,
            "/org/zorvend/test", "org.zorvend.test.FakePortal." + call[0]};
        argv.insert(argv.end(), call.begin() + 1, call.end());
        return sway_->Run(argv);
    }

    // What the fake backend was asked so far.
    std::vector<std::string> FakeEvents() const
    {
        std::vector<std::string> events;
        std::istringstream lines(Fake({"Events"}).output);
        for (std::string line; std::getline(lines, line);)
            if (const auto quote = line.find("string \""); quote != std::string::npos)
                events.push_back(line.substr(quote + 8, line.rfind('"') - quote - 8));
        return events;
    }

    ChildProcess& StartZorvend() { return SwayProgram::StartZorvend({"--platform", "portal"}); }

    bool WaitForLog(const std::string& text) const
    {
        return WaitUntil([&] { return ReadFile(Log()).find(text) != std::string::npos; }, 20s);
    }

    // What cjpeg makes of the physical pixels (x, y, w, h) of the portal's
    // own picture of the desktop.
    std::string ReferenceJpeg(int x, int y, int w, int h) const
    {
        const CommandResult taken = sway_->Run({Copy(ZORVEND_PORTAL_PICTURE)});
        if (taken.exitCode != 0)
            throw std::runtime_error("the portal gave the test no picture");
        return Cjpeg(ReadPpm(taken.output).Crop(x, y, w, h));
    }

    // Through the portal of a wlroots desktop, Alt+P bound to the trigger,
    // and a drag with odd corners (on a doubled output they fall inside
    // logical units): the file holds the portal's own pixels.
    void DragOverTheFrozenFrame(const SwayOutput& output)
    {
        StartSession(Backends::Wlroots, output);
        StartZorvend();
        ASSERT_TRUE(WaitForStart()) << ReadFile(Log());
        // This desktop has no global shortcuts: one line says what to bind.
        EXPECT_NE(ReadFile(Log()).find("bind a key to 'zorvend --trigger'"), std::string::npos) << ReadFile(Log());
        ASSERT_TRUE(sway_->PressAltP()) << ReadFile(Log());
        ASSERT_TRUE(WaitForOverlay(true)) << ReadFile(Log());
        pointer_->Drag(301, 203, 1101, 717, BTN_LEFT);
        ASSERT_TRUE(WaitForShot()) << ReadFile(Log());
        ASSERT_TRUE(WaitForOverlay(false));
        pointer_->MoveTo(0, 0);
        std::this_thread::sleep_for(kSettle);
        EXPECT_EQ(ReadFile(*Shot()), ReferenceJpeg(301, 203, 800, 514));
    }

    std::optional<SessionPortal> portal_;
};

TEST_F(PortalProgram, AltPThenADragOverTheFrozenFrameWritesThePortalsPixels)
{
    ASSERT_NO_FATAL_FAILURE(DragOverTheFrozenFrame({"1920x1080", "1"}));
    // As on the other desktops, a second Zorvend shows the box and the
    // first keeps the trigger.
    StartZorvend();
    EXPECT_TRUE(WaitUntil(
        [&] {
            return sway_->Msg({"-t", "get_tree"}).find("Зорвенд v1.0") != std::string::npos;
        },
        20s))
        << "no box";
    Trigger();
    EXPECT_TRUE(WaitForOverlay(true));
}

TEST_F(PortalProgram, OnADoubledOutputTheFileHoldsThePortalsPhysicalPixels)
{
    // 1920 x 1080 physical pixels, half as many logical units: the portal's
    // picture of a 4K output takes xdg-desktop-portal-wlr (grim writing a
    // PNG) half a minute on a loaded machine, and adds nothing to the case.
    DragOverTheFrozenFrame({"1920x1080", "2"});
}

TEST_F(PortalProgram, ARefusalBringsNoOverlayTheNextTriggerAsksAgainAndTheShortcutTriggers)
{
    StartSession(Backends::Fake);
    // Refused, cancelled, then the screen as it is.
    const std::string picture = sway_->Directory() + "/screen.png";
    ASSERT_EQ(sway_->Run({"grim", "-t", "png", picture}).exitCode, 0);
    Fake({"QueueScreenshot", "uint32:2", "string:"});
    Fake({"QueueScreenshot", "uint32:1", "string:"});
    Fake({"QueueScreenshot", "uint32:0", "string:" + picture});
    StartZorvend();
    ASSERT_TRUE(WaitForStart()) << ReadFile(Log());
    ASSERT_TRUE(WaitUntil(
        [&] {
            const std::vector<std::string> events = FakeEvents();
            return std::find(events.begin(), events.end(), "bind screenshot ALT+p Сделать Скрин") != events.end();
        },
        20s));

    // The desktop's shortcut is a trigger like Alt+P.
    Fake({"Activate", "string:screenshot"});
    ASSERT_TRUE(WaitForLog("zorvend: no overlay: the desktop refused the screenshot")) << ReadFile(Log());
    Trigger();
    ASSERT_TRUE(WaitForLog("zorvend: no overlay: the desktop's screenshot was cancelled")) << ReadFile(Log());
    std::this_thread::sleep_for(kSettle);
    EXPECT_FALSE(OverlayUp());
    EXPECT_FALSE(Shot().has_value());

    Fake({"Activate", "string:screenshot"});
    ASSERT_TRUE(WaitForOverlay(true)) << ReadFile(Log());
    // One request a trigger, none at the start.
    const std::vector<std::string> events = FakeEvents();
    EXPECT_EQ(std::count(events.begin(), events.end(), "screenshot"), 3);
    // The picture the desktop gave is not left behind.
    EXPECT_FALSE(fs::exists(picture));
    // A click is an empty selection: an empty file.
    pointer_->Drag(640, 480, 640, 480, BTN_LEFT);
    ASSERT_TRUE(WaitForShot()) << ReadFile(Log());
    EXPECT_EQ(fs::file_size(*Shot()), 0u);
    EXPECT_TRUE(WaitForOverlay(false));
}

} // namespace
} // namespace zorvend::test
