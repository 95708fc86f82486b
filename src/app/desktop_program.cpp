// The desktop program, loaded by the entry only to run: the display system, start-up, the loop, the exit.

// Everything that needs Qt, X11, Wayland or D-Bus: the choice of display
// system, then start-up in a fixed order, the loop, and the exit. Kept out of
// the entry's executable so that `zorvend --trigger`, run at each press of
// the key the user bound to it, loads none of those libraries.
#include "app/desktop_entry.h"
#include "app/display_choice.h"
#include "app/portal_display.h"
#include "app/program.h"
#include "app/wayland_display.h"
#include "app/x11_display.h"
#include "platform/qt/qt_message_box.h"
#include "platform/qt/qt_timer.h"
#include "platform/qt/quit_signals.h"
#include "platform/wayland/wayland_connection.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace zorvend {
namespace {

using namespace std::chrono_literals;

// How long a program whose Wayland connection broke waits for Qt to end it.
constexpr auto kBrokenConnectionGrace = 2s;

void ReportStartupFailure(const std::exception& error)
{
    std::fprintf(stderr, "zorvend: %s\n", error.what());
}

// Connects to the session's Wayland compositor where there is one to try.
std::unique_ptr<WaylandConnection> ConnectWayland(std::optional<DisplaySystem> forced, WaylandProbe& probe)
{
    const char* display = std::getenv("WAYLAND_DISPLAY");
    probe.Session = display && *display;
    if (forced == DisplaySystem::X11 || (!probe.Session && forced != DisplaySystem::Wayland))
        return nullptr;
    try {
        auto connection = std::make_unique<WaylandConnection>();
        probe.Reached = true;
        probe.Missing = connection->MissingProtocols();
        return connection;
    } catch (const std::exception&) {
        return nullptr;
    }
}

template <typename Display, typename... DisplayArguments>
int RunProgram(QtApplication& application, const CommandLine& commandLine, DisplayArguments&&... displayArguments)
{
    QtMessageBox messages;
    std::optional<Program<Display>> program;
    try {
        program.emplace(application, messages, commandLine.outputDir, commandLine.copy, std::forward<DisplayArguments>(displayArguments)...);
    } catch (const std::exception& error) {
        ReportStartupFailure(error);
        messages.Show(kStartupErrorCaption, ErrorBoxText(error.what()), MessageIcon::Error);
        return 1;
    }
    return program->Run();
}

} // namespace
} // namespace zorvend

extern "C" int zorvend_run_desktop(const zorvend::CommandLine& commandLine, const char* programPath)
{
    using namespace zorvend;
    try {
        // Before Qt starts any thread, so that all of them leave the signals to the loop.
        QuitSignals quitSignals;
        WaylandProbe probe;
        std::unique_ptr<WaylandConnection> wayland = ConnectWayland(commandLine.platform, probe);
        // The portal is asked on Qt's session bus connection, with Qt on its
        // Wayland platform as the portal path runs it.
        std::optional<QtApplication> portalApplication;
        std::optional<DesktopPortal> portal;
        QStringList portals;
        if (PortalWorthAsking(commandLine.platform, probe)) {
            portalApplication.emplace(programPath, QtPlatform::Wayland);
            portal.emplace(QDBusConnection::sessionBus());
            portals = portal->Interfaces();
        }
        const DisplayChoice choice = ChooseDisplay(
            commandLine.platform, probe, portals.contains(QStringLiteral("org.freedesktop.portal.Screenshot")));
        if (!choice.Fallback.empty())
            std::fprintf(stderr, "%s\n", choice.Fallback.c_str());
        if (choice.System == DisplaySystem::Portal) {
            wayland.reset();
            quitSignals.Watch([&] { portalApplication->Quit(); });
            return RunProgram<PortalDisplay>(*portalApplication, commandLine, *portal,
                portals.contains(QStringLiteral("org.freedesktop.portal.GlobalShortcuts")));
        }
        portal.reset();
        portalApplication.reset();
        if (choice.System == DisplaySystem::X11) {
            wayland.reset();
            QtApplication application(programPath, QtPlatform::Xcb);
            quitSignals.Watch([&] { application.Quit(); });
            return RunProgram<X11Display>(application, commandLine);
        }
        QtApplication application(programPath, QtPlatform::Wayland);
        quitSignals.Watch([&] { application.Quit(); });
        // The compositor went away: nothing can be shown or grabbed any more.
        // Qt's own connection to it breaks as well, and Qt then ends the
        // program at once with a line of its own, between two of the loop's
        // events; the program's line comes only where Qt's does not.
        QtTimer brokenEnd(kBrokenConnectionGrace, [&] { application.Quit(1); });
        std::string brokenWhy;
        wayland->OnBroken = [&](const std::string& why) {
            brokenWhy = why;
            brokenEnd.Start();
        };
        const int status = RunProgram<WaylandDisplay>(application, commandLine, *wayland);
        if (!brokenWhy.empty())
            std::fprintf(stderr, "zorvend: %s\n", brokenWhy.c_str());
        return status;
    } catch (const std::exception& error) {
        ReportStartupFailure(error);
        return 1;
    }
}
