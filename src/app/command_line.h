// The command line, read the GNU way: run, --trigger, --help or --version, and their options.

#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace zorvend {

// The exit status of a command line that cannot be followed.
constexpr int kUsageErrorExit = 2;

// The display systems the Linux program runs on: X11, Wayland natively
// (wlroots compositors), or Wayland through the desktop portals (GNOME, KDE
// Plasma).
enum class DisplaySystem { X11, Wayland, Portal };

// What the command line asks of the program.
struct CommandLine {
    enum class Action {
        Run, // start Zorvend
        ShowHelp, // print HelpText() and exit
        ShowVersion, // print VersionText() and exit
        Trigger, // do in the running Zorvend what Alt+P does, and exit
    };
    Action action = Action::Run;
    // Where screenshots go; none: the current directory.
    std::optional<std::string> outputDir;
    // Whether each saved screenshot is put on the clipboard as well.
    bool copy = false;
    // The display system to run on; none: the one the session has.
    std::optional<DisplaySystem> platform;
};

// A command line that cannot be followed: what is wrong, naming the argument.
struct CommandLineError {
    std::string message;
};

// Reads the arguments after the program's name the GNU way: "--name",
// "--name=VALUE" or "--name VALUE"; "-n", "-nVALUE" or "-n VALUE", several
// short options in one argument; "--" ends the options. Zorvend takes no
// other arguments. Every argument is read: one that cannot be followed is an
// error wherever it stands. --help and --version win over the rest, the
// first of them over the other; --trigger takes none of the options of a
// Zorvend that starts.
std::variant<CommandLine, CommandLineError> ParseCommandLine(std::span<const std::string_view> arguments);

// The text of --help: what Zorvend does, its options, where the files go.
std::string HelpText();

// The text of --version: "zorvend" and the version.
std::string VersionText();

} // namespace zorvend
