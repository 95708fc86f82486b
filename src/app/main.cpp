// The Linux program's entry: the command line, `zorvend --trigger`, then the desktop program.

// The Linux program's entry: reads the command line, answers --help,
// --version and --trigger on its own, checks the output directory, and only
// then loads the desktop program (Qt, X11, Wayland, D-Bus) and runs it. A
// trigger, run at each press of the key bound to it, thus starts a small
// process that loads none of those libraries.
#include "app/command_line.h"
#include "app/desktop_entry.h"
#include "platform/posix/posix_output_files.h"
#include "platform/posix/trigger_socket.h"

#include <cstdio>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zorvend {
namespace {

// Prints the text of --help or --version; returns the exit status, 1 when
// the text could not be written.
int PrintText(const std::string& text)
{
    return std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
}

// Loads the desktop program beside this executable and runs it.
int RunDesktopProgram(const CommandLine& commandLine, const char* programPath)
{
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        std::fprintf(stderr, "zorvend: cannot find the program's own file: %s\n", error.message().c_str());
        return 1;
    }
    const std::string path = (executable.parent_path() / kDesktopProgramPath).lexically_normal();
    // Kept loaded for the life of the process.
    void* desktop = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    auto* run = desktop ? reinterpret_cast<RunDesktop*>(dlsym(desktop, kRunDesktopName)) : nullptr;
    if (!run) {
        std::fprintf(stderr, "zorvend: cannot load %s: %s\n", path.c_str(), dlerror());
        return 1;
    }
    return run(commandLine, programPath);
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
    return RunDesktopProgram(commandLine, argv[0]);
}
