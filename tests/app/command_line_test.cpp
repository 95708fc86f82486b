// Tests of the command line: the GNU forms, refusals naming the argument, --help and --version.

#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace zorvend {
namespace {

using Action = CommandLine::Action;

std::variant<CommandLine, CommandLineError> Parse(std::vector<std::string_view> arguments)
{
    return ParseCommandLine(arguments);
}

struct Accepted {
    std::vector<std::string_view> arguments;
    Action action;
    std::optional<std::string> outputDir;
};

TEST(CommandLine, AcceptsTheGnuForms)
{
    const Accepted cases[] = {
        {{}, Action::Run, std::nullopt},
        {{"--help"}, Action::ShowHelp, std::nullopt},
        {{"--version"}, Action::ShowVersion, std::nullopt},
        {{"-o", "shots"}, Action::Run, "shots"},
        {{"-oshots"}, Action::Run, "shots"},
        {{"--output-dir", "shots"}, Action::Run, "shots"},
        {{"--output-dir=shots"}, Action::Run, "shots"},
        {{"--output-dir=a=b"}, Action::Run, "a=b"},
        // A value may look like an option; an empty one is left to the
        // directory check.
        {{"-o", "--help"}, Action::Run, "--help"},
        {{"--output-dir="}, Action::Run, ""},
        {{"-o", "first", "--output-dir", "second"}, Action::Run, "second"},
        {{"-o", "shots", "--"}, Action::Run, "shots"},
        // --help and --version win over the rest, the first of them over
        // the other, wherever they stand.
        {{"-o", "shots", "--version"}, Action::ShowVersion, "shots"},
        {{"--version", "--help"}, Action::ShowVersion, std::nullopt},
        {{"--help", "--version"}, Action::ShowHelp, std::nullopt},
        {{"--trigger", "--help"}, Action::ShowHelp, std::nullopt},
        {{"--version", "--trigger", "-o", "shots"}, Action::ShowVersion, "shots"},
        {{"--trigger", "--trigger"}, Action::Trigger, std::nullopt},
    };
    for (const Accepted& c : cases) {
        std::string line;
        for (auto argument : c.arguments)
            line += " " + std::string(argument);
        const auto parsed = Parse(c.arguments);
        const auto* commandLine = std::get_if<CommandLine>(&parsed);
        ASSERT_NE(commandLine, nullptr) << "zorvend" << line << ": " << std::get<CommandLineError>(parsed).message;
        EXPECT_EQ(commandLine->action, c.action) << "zorvend" << line;
        EXPECT_EQ(commandLine->outputDir, c.outputDir) << "zorvend" << line;
    }
}

TEST(CommandLine, RefusesWhatItCannotFollowNamingTheArgument)
{
    const std::pair<std::vector<std::string_view>, std::string_view> cases[] = {
        {{"--no-such-option"}, "unknown option '--no-such-option'"},
        {{"--no-such-option=1"}, "unknown option '--no-such-option'"},
        {{"-x"}, "unknown option '-x'"},
        {{"-h"}, "unknown option '-h'"},
        {{"--output"}, "unknown option '--output'"},
        {{"--no-such-option", "--help"}, "unknown option '--no-such-option'"},
        {{"-o"}, "option '-o' needs a value"},
        {{"--output-dir"}, "option '--output-dir' needs a value"},
        {{"--help=yes"}, "option '--help' takes no value"},
        {{"--platform"}, "option '--platform' needs a value"},
        {{"--platform", "gnome"}, "option '--platform': x11, wayland or portal, not 'gnome'"},
        {{"--trigger=now"}, "option '--trigger' takes no value"},
        {{"shots"}, "unexpected argument 'shots'"},
        {{"-"}, "unexpected argument '-'"},
        {{"--", "-o"}, "unexpected argument '-o'"},
        // Every argument is read, also after --help, --version and --trigger.
        {{"--help", "--no-such-option"}, "unknown option '--no-such-option'"},
        {{"--version", "--bogus"}, "unknown option '--bogus'"},
        {{"-o", "shots", "--version", "stray"}, "unexpected argument 'stray'"},
        {{"--trigger", "--bogus"}, "unknown option '--bogus'"},
        {{"--trigger", "-x"}, "unknown option '-x'"},
        {{"--trigger", "-o"}, "option '-o' needs a value"},
        // --trigger reaches the running Zorvend, which the options of a
        // Zorvend that starts mean nothing to.
        {{"-o", "/tmp", "--trigger"}, "option '-o' does not go with '--trigger'"},
        {{"--trigger", "--output-dir=/tmp"}, "option '--output-dir' does not go with '--trigger'"},
        {{"--trigger", "--platform", "x11", "-o", "/tmp"}, "option '--platform' does not go with '--trigger'"},
    };
    for (const auto& [arguments, message] : cases) {
        const auto parsed = Parse(arguments);
        const auto* error = std::get_if<CommandLineError>(&parsed);
        ASSERT_NE(error, nullptr) << arguments.front();
        EXPECT_EQ(error->message, message);
    }
}

TEST(CommandLine, HelpSaysWhatZorvendDoesItsOptionsAndWhereFilesGo)
{
    const std::string help = HelpText();
    EXPECT_TRUE(help.starts_with("Usage: zorvend [OPTION]...\n"));
    for (const std::string_view part :
        {"Alt+P", "JPEG", "current directory", "  -o, --output-dir=DIR   save", "      --platform=SYSTEM  run",
            "      --trigger          do", "  -c, --copy             also put",
            "also\nthe clipboard's content", "      --help             show", "      --version          show",
            "zorvend --trigger"})
        EXPECT_NE(help.find(part), std::string::npos) << part << " is not in:\n" << help;
}

TEST(CommandLine, ReadsThePlatformAndTheTrigger)
{
    const auto platform = [](std::vector<std::string_view> arguments) {
        return std::get<CommandLine>(Parse(arguments)).platform;
    };
    EXPECT_EQ(platform({}), std::nullopt);
    EXPECT_EQ(platform({"--platform", "wayland"}), DisplaySystem::Wayland);
    EXPECT_EQ(platform({"--platform=x11"}), DisplaySystem::X11);
    EXPECT_EQ(platform({"--platform", "portal"}), DisplaySystem::Portal);
    EXPECT_EQ(std::get<CommandLine>(Parse({"--trigger"})).action, Action::Trigger);
}

TEST(CommandLine, CopyIsOffUnlessAsked)
{
    const auto copy = [](std::vector<std::string_view> arguments) {
        return std::get<CommandLine>(Parse(arguments)).copy;
    };
    EXPECT_FALSE(copy({}));
    EXPECT_FALSE(copy({"-o", "shots"}));
    EXPECT_TRUE(copy({"--copy"}));
    EXPECT_TRUE(copy({"-c"}));
    // Several short options in one argument, the value-taking one last.
    const auto both = std::get<CommandLine>(Parse({"-coshots"}));
    EXPECT_TRUE(both.copy);
    EXPECT_EQ(both.outputDir, "shots");
    EXPECT_EQ(std::get<CommandLineError>(Parse({"--copy=yes"})).message, "option '--copy' takes no value");
    EXPECT_EQ(std::get<CommandLineError>(Parse({"--trigger", "-c"})).message,
        "option '-c' does not go with '--trigger'");
}

TEST(CommandLine, VersionIsTheProgramAndItsVersion)
{
    EXPECT_EQ(VersionText(), "zorvend 1.0.0\n");
}

} // namespace
} // namespace zorvend
