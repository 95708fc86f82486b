// A private Xvfb for tests, stopped by process id, and xdotool run on it.

#include "support/xvfb.h"

#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace zorvend::test {

Xvfb::Xvfb(const std::string& screen, const std::vector<std::string>& extraArgs)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    // -noreset: without it the server forgets the screen when its last client leaves.
    std::vector<std::string> argv{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                                  "-noreset", "-nolisten", "tcp"};
    argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
    server_.emplace(argv, EnvChanges{}, fds[1]);
    close(fds[1]);

    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty())
        throw std::runtime_error("Xvfb did not start");
    display_ = ":" + number;

    char dir[] = "/tmp/zorvend-xdg-XXXXXX";
    if (!mkdtemp(dir))
        throw std::runtime_error("mkdtemp failed");
    runtimeDir_ = dir;
}

Xvfb::~Xvfb()
{
    server_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(runtimeDir_, ignored);
}

EnvChanges Xvfb::Environment() const
{
    return {{"DISPLAY", display_},
            {"XDG_RUNTIME_DIR", runtimeDir_},
            {"DBUS_SESSION_BUS_ADDRESS", ""},
            {"WAYLAND_DISPLAY", ""},
            {"QT_QPA_PLATFORM", "xcb"}};
}

CommandResult Xdotool(const Xvfb& server, std::vector<std::string> args)
{
    args.insert(args.begin(), "xdotool");
    return RunCommand(args, server.Environment());
}

std::vector<std::string> XdotoolMoveTo(int x, int y)
{
    return {"mousemove", std::to_string(x + 1), std::to_string(y + 1),
            "mousemove", "--sync", std::to_string(x), std::to_string(y)};
}

} // namespace zorvend::test
