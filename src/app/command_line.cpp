// The command line, read the GNU way into what the program is asked to do; the --help text.

#include "app/command_line.h"

#include <algorithm>

namespace zorvend {
namespace {

// "`before` 'argument'`after`", as messages name what they refuse. Built by
// appending: GCC 12 at -O2 and above warns falsely (-Wrestrict) on a text
// literal added to a temporary string.
std::string Naming(std::string_view before, std::string_view argument, std::string_view after = {})
{
    std::string text(before);
    text += " '";
    text += argument;
    text += '\'';
    text += after;
    return text;
}

// One option: its names, the name of its value (empty when it takes none),
// its line in the help, whether it goes with --trigger, and how it changes
// the command line. An option is added as one more entry of kOptions.
struct Option {
    char shortName; // '\0': none
    std::string_view longName;
    std::string_view valueName;
    std::string_view help;
    // False for the options of a Zorvend that starts, which mean nothing to
    // the running one that --trigger reaches.
    bool withTrigger;
    // Records the option; returns what is wrong with its value, if anything.
    std::optional<std::string> (*apply)(CommandLine& line, std::string_view value);
};

// Asks for `action`. --help and --version win over running and --trigger,
// and the first of them over the other, as where getopt stops at them.
void Ask(CommandLine& line, CommandLine::Action action)
{
    if (line.action == CommandLine::Action::Run || line.action == CommandLine::Action::Trigger)
        line.action = action;
}

constexpr Option kOptions[] = {
    {'o', "output-dir", "DIR", "save screenshots in DIR instead of the current directory", false,
        [](CommandLine& line, std::string_view dir) -> std::optional<std::string> {
            line.outputDir = std::string(dir);
            return std::nullopt;
        }},
    {'c', "copy", "", "also put each saved screenshot on the clipboard", false,
        [](CommandLine& line, std::string_view) -> std::optional<std::string> {
            line.copy = true;
            return std::nullopt;
        }},
    {'\0', "platform", "SYSTEM", "run on x11, wayland or portal, not on the display system found", false,
        [](CommandLine& line, std::string_view system) -> std::optional<std::string> {
            if (system == "x11")
                line.platform = DisplaySystem::X11;
            else if (system == "wayland")
                line.platform = DisplaySystem::Wayland;
            else if (system == "portal")
                line.platform = DisplaySystem::Portal;
            else
                return Naming("x11, wayland or portal, not", system);
            return std::nullopt;
        }},
    {'\0', "trigger", "", "do in the running Zorvend what Alt+P does, and exit", true,
        [](CommandLine& line, std::string_view) -> std::optional<std::string> {
            Ask(line, CommandLine::Action::Trigger);
            return std::nullopt;
        }},
    {'\0', "help", "", "show this help and exit", true,
        [](CommandLine& line, std::string_view) -> std::optional<std::string> {
            Ask(line, CommandLine::Action::ShowHelp);
            return std::nullopt;
        }},
    {'\0', "version", "", "show the version and exit", true,
        [](CommandLine& line, std::string_view) -> std::optional<std::string> {
            Ask(line, CommandLine::Action::ShowVersion);
            return std::nullopt;
        }},
};

const Option* FindLong(std::string_view name)
{
    const auto found = std::ranges::find(kOptions, name, &Option::longName);
    return found != std::end(kOptions) ? found : nullptr;
}

const Option* FindShort(char name)
{
    const auto found = std::ranges::find(kOptions, name, &Option::shortName);
    return name != '\0' && found != std::end(kOptions) ? found : nullptr;
}

} // namespace

std::variant<CommandLine, CommandLineError> ParseCommandLine(std::span<const std::string_view> arguments)
{
    CommandLine line;
    // The first option given, as spelled, that --trigger does not take.
    std::optional<std::string> notForTrigger;
    std::size_t next = 0;
    // Applies an option as `spelled`, with the value attached to it or else
    // the next argument when it takes one.
    auto take = [&](const Option& option, std::string_view spelled,
                    std::optional<std::string_view> attached) -> std::optional<CommandLineError> {
        std::string_view value;
        if (option.valueName.empty()) {
            if (attached)
                return CommandLineError{Naming("option", spelled, " takes no value")};
        } else if (attached) {
            value = *attached;
        } else if (next < arguments.size()) {
            value = arguments[next++];
        } else {
            return CommandLineError{Naming("option", spelled, " needs a value")};
        }
        if (auto wrong = option.apply(line, value))
            return CommandLineError{Naming("option", spelled, ": ") + *wrong};
        if (!option.withTrigger && !notForTrigger)
            notForTrigger = std::string(spelled);
        return std::nullopt;
    };

    // Every argument is read, so that none is silently left out.
    while (next < arguments.size()) {
        const std::string_view argument = arguments[next++];
        if (argument == "--") {
            if (next < arguments.size())
                return CommandLineError{Naming("unexpected argument", arguments[next])};
            break;
        }
        if (argument.starts_with("--")) {
            const std::size_t equals = argument.find('=');
            const std::string_view spelled = argument.substr(0, equals);
            const Option* option = FindLong(spelled.substr(2));
            if (!option)
                return CommandLineError{Naming("unknown option", spelled)};
            const auto attached =
                equals == std::string_view::npos ? std::nullopt : std::optional(argument.substr(equals + 1));
            if (auto error = take(*option, spelled, attached))
                return *error;
        } else if (argument.size() > 1 && argument.front() == '-') {
            // Short options; one that takes a value takes the rest of the
            // argument, if any, as its value.
            for (std::size_t i = 1; i < argument.size(); ++i) {
                const std::string spelled{'-', argument[i]};
                const Option* option = FindShort(argument[i]);
                if (!option)
                    return CommandLineError{Naming("unknown option", spelled)};
                const bool takesValue = !option->valueName.empty();
                const auto attached =
                    takesValue && i + 1 < argument.size() ? std::optional(argument.substr(i + 1)) : std::nullopt;
                if (auto error = take(*option, spelled, attached))
                    return *error;
                if (takesValue)
                    break;
            }
        } else {
            return CommandLineError{Naming("unexpected argument", argument)};
        }
    }
    if (line.action == CommandLine::Action::Trigger && notForTrigger)
        return CommandLineError{Naming("option", *notForTrigger, " does not go with '--trigger'")};
    return line;
}

std::string HelpText()
{
    std::string text = R"(Usage: zorvend [OPTION]...
Take screenshots of a region of the screen. Zorvend sits in the system tray
and holds the hotkey Alt+P. Alt+P, or "Сделать Скрин" in the tray icon's
menu, lays a translucent sheet over the primary monitor; drag a rectangle,
and on release Zorvend saves exactly that part of the screen as a JPEG file
named after the local date and time, such as 14.12.2025(09.05.07).jpg.
Alt+P while the sheet is up cancels; "Выход" in the menu ends Zorvend.

Options:
)";
    // "-o, --output-dir=DIR", or "    --help" for an option without a short name.
    auto spelling = [](const Option& option) {
        std::string text = option.shortName != '\0' ? std::string{'-', option.shortName, ','} : "   ";
        text += " --";
        text += option.longName;
        if (!option.valueName.empty()) {
            text += '=';
            text += option.valueName;
        }
        return text;
    };
    std::size_t width = 0;
    for (const Option& option : kOptions)
        width = std::max(width, spelling(option).size());
    for (const Option& option : kOptions) {
        const std::string spelled = spelling(option);
        text += "  ";
        text += spelled;
        text.append(width + 2 - spelled.size(), ' ');
        text += option.help;
        text += '\n';
    }
    text += R"(
Screenshots go into the current directory unless --output-dir names another
one; an existing file is never replaced. With --copy each screenshot is also
the clipboard's content, to paste as PNG or as the JPEG file's own bytes,
until another program puts something on the clipboard. On Wayland, where a
program cannot hold a key for the whole desktop, bind a key to
'zorvend --trigger' in the compositor
(sway: bindsym Mod1+p exec zorvend --trigger). The manual page zorvend(1)
says more.
)";
    return text;
}

std::string VersionText()
{
    return "zorvend " ZORVEND_VERSION "\n";
}

} // namespace zorvend
