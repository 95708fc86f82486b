// The Linux program's entry: the command line, the display system, start-up, the loop, the exit.

// The Linux program: the command line, the choice of display system, then
// start-up in a fixed order, the loop, and the exit.
#include "app/command_line.h"
#include "app/display_choice.h"
#include "app/portal_display.h"
#include "app/program.h"
#include "app/wayland_display.h"
#include "app/x11_display.h"
#include "platform/posix/posix_output_files.h"
#include "platform/qt/qt_message_box.h"
#include "platform/qt/quit_signals.h"
#include "platform/qt/trigger_endpoint.h"
#include "platform/wayland/wayland_connection.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace zorvend {
namespace {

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

// Prints the text of --help or --version; returns the exit status, 1 when
// the text could not be written.
int PrintText(const std::string& text)
{
    return std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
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

int main(int argc, char** argv)
{
    using namespace zorvend;
    // The command line is read, and the output directory checked, before
    // anything needs a display.
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const auto parsed = ParseCommandLine(arguments);
    if (const auto* error = std::get_if<CommandLineError>(&parsed)) {
        std::fprintf(stderr, "zorvend: %s; try 'zorvend --help'\n", error->message.c_str());
        return kUsageErrorExit;
    }
    const CommandLine& commandLine = std::get<CommandLine>(parsed);
    switch (commandLine.action) {
    case CommandLine::Action::ShowHelp:
        return PrintText(HelpText());
    case CommandLine::Action::ShowVersion:
        return PrintText(VersionText());
    case CommandLine::Action::Trigger:
        if (const std::string failure = SendTrigger(SessionTriggerDirectory()); !failure.empty()) {
            std::fprintf(stderr, "%s\n", failure.c_str());
            return 1;
        }
        return 0;
    case CommandLine::Action::Run:
        break;
    }
    if (commandLine.outputDir) {
        if (const auto problem = OutputDirectoryProblem(*commandLine.outputDir)) {
            std::fprintf(stderr, "zorvend: cannot save screenshots in '%s': %s\n", commandLine.outputDir->c_str(),
                problem->c_str());
            return kUsageErrorExit;
        }
    }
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
            portalApplication.emplace(argv[0], QtPlatform::Wayland);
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
            QtApplication application(argv[0], QtPlatform::Xcb);
            quitSignals.Watch([&] { application.Quit(); });
            return RunProgram<X11Display>(application, commandLine);
        }
        QtApplication application(argv[0], QtPlatform::Wayland);
        quitSignals.Watch([&] { application.Quit(); });
        // The compositor went away: nothing can be shown or grabbed any more.
        wayland->OnBroken = [&](const std::string& why) {
            std::fprintf(stderr, "zorvend: %s\n", why.c_str());
            application.Quit(1);
        };
        return RunProgram<WaylandDisplay>(application, commandLine, *wayland);
    } catch (const std::exception& error) {
        ReportStartupFailure(error);
        return 1;
    }
}
