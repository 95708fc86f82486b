// A headless sway session of a test's own, run by an unprivileged user; PPM pictures of it.

#include "support/headless_sway.h"

#include "support/jpeg_support.h"
#include "support/zorvend_copy.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace zorvend::test {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A busy wallpaper, so that any pixel out of place shows.
constexpr int kWallpaperWidth = 1920;
// The wallpaper is written at this size, and sway's fill mode scales it to each output.
constexpr int kWallpaperHeight = 1080;

// The session user, made when missing. Tests running side by side may all
// find it missing: useradd fails while another one holds the lock on
// /etc/passwd, and succeeds or finds the user once that one is done.
const passwd& EnsureUser()
{
    // A 30 second deadline bounds the retries while other tests hold the lock on the user
    // database.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    for (;;) {
        if (const passwd* user = getpwnam(HeadlessSway::kUser))
            return *user;
        const CommandResult made = RunCommand(
            {"useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin", HeadlessSway::kUser});
        // After a successful useradd the loop looks the user up again, so the entry returned
        // always comes from getpwnam.
        if (made.exitCode == 0)
            continue;
        // A failed useradd is retried every 50 ms until the deadline passes.
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("cannot create the test user");
        std::this_thread::sleep_for(50ms);
    }
}

} // namespace

std::string ReadFile(const std::filesystem::path& path)
{
    // A file that cannot be opened yields an empty string.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void WritePpm(const std::string& path, const RgbPicture& picture)
{
    std::ofstream file(path, std::ios::binary);
    // The header is the magic, the size and the maximum 255. The pixel bytes follow, and their
    // count must be width times height times 3.
    file << "P6\n" << picture.width << ' ' << picture.height << "\n255\n";
    file.write(reinterpret_cast<const char*>(picture.rgb.data()), static_cast<std::streamsize>(picture.rgb.size()));
}

RgbPicture ReadPpm(const std::string& bytes)
{
    std::istringstream in(bytes);
    std::string magic;
    RgbPicture picture;
    int maximum = 0;
    in >> magic >> picture.width >> picture.height >> maximum;
    // The single get consumes the one whitespace byte that ends the header. Pixel data starts
    // right after it and may begin with a byte that reads as whitespace.
    in.get();
    if (magic != "P6" || maximum != 255 || picture.width <= 0 || picture.height <= 0)
        throw std::runtime_error("not a PPM picture");
    // For example, a 16 x 1 picture needs 48 bytes.
    picture.rgb.resize(static_cast<std::size_t>(picture.width) * picture.height * 3);
    in.read(reinterpret_cast<char*>(picture.rgb.data()), static_cast<std::streamsize>(picture.rgb.size()));
    // A read with fewer bytes than the size demands fails the stream.
    if (!in)
        throw std::runtime_error("PPM picture cut short");
    return picture;
}

RgbPicture RgbPicture::Crop(int x, int y, int w, int h) const
{
    RgbPicture part{w, h, {}};
    part.rgb.resize(static_cast<std::size_t>(w) * h * 3);
    // Row r starts at ((y + r) * width + x) * 3 in the source. For width 1920, x 10 and y 2, row 0
    // starts at byte 11550.
    for (int row = 0; row < h; ++row)
        std::copy_n(rgb.begin() + (static_cast<std::ptrdiff_t>(y + row) * width + x) * 3, w * 3,
            part.rgb.begin() + static_cast<std::ptrdiff_t>(row) * w * 3);
    return part;
}

bool HeadlessSway::Available(std::string& why)
{
    if (geteuid() != 0) {
        why = "needs root to run sway as a user of its own";
        return false;
    }
    // The && chain fails if any one of the three tools is missing.
    if (RunCommand({"sh", "-c", "command -v sway && command -v grim && command -v wtype"}).exitCode != 0) {
        why = "sway, grim or wtype is not installed";
        return false;
    }
    return true;
}

HeadlessSway::HeadlessSway(const std::string& zorvend, const SwayOutput& output, SessionTmp tmp) : tmp_(tmp)
{
    // The user is made before any file is given to it.
    const passwd* user = &EnsureUser();
    char directory[] = "/tmp/zorvend-sway-XXXXXX";
    if (!mkdtemp(directory))
        throw std::runtime_error("mkdtemp failed");
    directory_ = directory;
    fs::create_directory(Shots());
    CopyZorvend(zorvend, directory_);

    const std::vector<std::uint8_t> busy = BusyPicture(kWallpaperWidth, kWallpaperHeight);
    // BusyPicture gives BGRX pixels, and these are converted to the RGB bytes that the PPM needs.
    WritePpm(directory_ + "/wallpaper.ppm", RgbPicture{kWallpaperWidth, kWallpaperHeight, BgrxToRgb(busy)});
    std::ofstream(directory_ + "/config")
        << "xwayland disable\n"
        << "output * bg " << directory_ << "/wallpaper.ppm fill\n"
        << "output HEADLESS-1 mode " << output.mode << " scale " << output.scale << " transform " << output.transform
        << "\n"
        << "seat seat0 hide_cursor 100\n"
        << "default_border none\n"
        << "bar {\n  status_command sh -c 'echo zorvend-test; exec sleep 86400'\n  tray_output *\n}\n"
        // Each handled press adds a line to alt-p, so that a test knows when
        // the trigger is through.
        << "bindsym Mod1+p exec " << Zorvend() << " --trigger && echo handled >> " << directory_ << "/alt-p\n"
        // Separate exec lines run at once: the ready signal is one line.
        << "exec env | grep -E '^(WAYLAND_DISPLAY|SWAYSOCK|DBUS_SESSION_BUS_ADDRESS)=' > " << directory_
        << "/env.tmp && mv " << directory_ << "/env.tmp " << directory_ << "/env\n";
    // These chown calls are not checked, unlike those in GiveToUser.
    for (const auto& entry : fs::recursive_directory_iterator(directory_))
        chown(entry.path().c_str(), user->pw_uid, user->pw_gid);
    chown(directory_.c_str(), user->pw_uid, user->pw_gid);
    fs::permissions(directory_, fs::perms::owner_all);

    // setpriv runs the command itself: the pids are the processes'.
    std::vector<std::string> session{"setpriv", "--reuid", kUser, "--regid", kUser, "--init-groups", "--", "env", "-i",
        "PATH=/usr/local/bin:/usr/bin:/bin", "HOME=" + directory_, "XDG_RUNTIME_DIR=" + directory_,
        "WLR_BACKENDS=headless", "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1", "dbus-run-session", "--", "sh",
        "-c",
        "echo $$ > \"$XDG_RUNTIME_DIR/sway.pid\"; exec sway -c \"$XDG_RUNTIME_DIR/config\" 2> "
        "\"$XDG_RUNTIME_DIR/sway.log\""};
    // The directory is opened as descriptor 3 before the tmpfs hides it. The descriptor's target
    // is then bound back onto the same path, which is passed as $0, so the session still reaches
    // its files.
    if (tmp == SessionTmp::Private) {
        // A tmpfs on /tmp in a mount namespace of the session's own, with
        // the session's directory, which lies in /tmp, bound back in place.
        session.insert(session.begin(),
            {"unshare", "--mount", "--propagation", "private", "--", "sh", "-c",
                "exec 3<\"$0\" && mount -t tmpfs -o mode=1777 zorvend-tmp /tmp && mkdir -p \"$0\" && "
                "mount --no-canonicalize --bind /proc/self/fd/3 \"$0\" && exec 3<&- && exec \"$@\"",
                directory_});
    }
    // session_ holds the whole chain, from setpriv (and unshare when present) down to sway.
    session_.emplace(session);
    try {
        WaitUntilUp();
    } catch (...) {
        // No destructor runs for an object that was never made: what was
        // started must not outlive the failure, or it holds the test's output.
        End();
        throw;
    }
}

void HeadlessSway::WaitUntilUp()
{
    const std::string envFile = directory_ + "/env";
    // As with KWin, the env file appears by mv, so it is complete once it exists. A session that
    // exits first is reported with its log.
    if (!WaitUntil([&] { return fs::exists(envFile) || !session_->Running(); }, 30s) || !fs::exists(envFile))
        throw std::runtime_error("sway did not come up: " + ReadFile(directory_ + "/sway.log"));
    // The shell wrote $$ before exec sway, so this is sway's pid. AsUser needs it for nsenter when
    // /tmp is private.
    swayPid_ = std::stoi(ReadFile(directory_ + "/sway.pid"));
    std::istringstream env(ReadFile(envFile));
    for (std::string line; std::getline(env, line);) {
        const std::string name = line.substr(0, line.find('='));
        // Each line is split at its first '=' only, so a value that itself holds '=' stays whole.
        const std::string value = line.substr(line.find('=') + 1);
        if (name == "WAYLAND_DISPLAY")
            waylandDisplay_ = value;
        else if (name == "SWAYSOCK")
            swaySocket_ = value;
        else if (name == "DBUS_SESSION_BUS_ADDRESS")
            busAddress_ = value;
    }
    // Left 0 is the first output.
    WaitForWallpaper(0);
}

void HeadlessSway::WaitForWallpaper(int left) const
{
    // Shown once a row of it is not all one colour.
    const auto shown = [&] {
        try {
            const RgbPicture row = Region(left, 0, 16, 1);
            // The bytes are compared against the same bytes shifted by one pixel, so they are
            // equal only when all 16 pixels share one colour, which a plain background does.
            return !std::equal(row.rgb.begin() + 3, row.rgb.end(), row.rgb.begin());
        } catch (const std::runtime_error&) {
            // grim fails before the session is ready, and that counts as not shown yet.
            return false;
        }
    };
    if (!WaitUntil(shown, 30s))
        throw std::runtime_error("swaybg showed no wallpaper");
}

void HeadlessSway::AddOutput() const
{
    Msg({"create_output"});
    // The new output lies right of the first one, so its left edge is at logical x 1920.
    WaitForWallpaper(1920);
}

HeadlessSway::~HeadlessSway()
{
    End();
}

void HeadlessSway::End()
{
    // Sway may have written its pid before WaitUntilUp read it or failed. A failed read stores
    // zero, and then nothing is signalled.
    if (swayPid_ < 0) {
        // Sway may be up without having said so yet.
        std::ifstream pidFile(directory_ + "/sway.pid");
        pidFile >> swayPid_;
    }
    // After KillCompositor the pid is zero, so End neither signals nor reads the file again.
    if (swayPid_ > 0)
        kill(swayPid_, SIGTERM);
    // dbus-run-session ends its bus once sway is gone.
    if (session_ && session_->Wait(10s) == -1)
        session_->Stop(SIGKILL);
    std::error_code ignored;
    fs::remove_all(directory_, ignored);
}

void HeadlessSway::GiveToUser(const std::string& path)
{
    const passwd& user = EnsureUser();
    // Unlike the constructor's chown calls, a failure here throws.
    if (chown(path.c_str(), user.pw_uid, user.pw_gid) != 0)
        throw std::runtime_error("cannot give " + path + " to the session user");
}

std::vector<std::string> HeadlessSway::AsUser(
    const std::vector<std::string>& argv, const EnvChanges& env, const std::string& log) const
{
    std::vector<std::string> command;
    // Into the session's /tmp, where its bus is.
    if (tmp_ == SessionTmp::Private)
        command = {"nsenter", "--mount", "--root", "--target", std::to_string(swayPid_), "--"};
    const std::vector<std::string> asUser = AsSessionUser({"HOME=" + directory_, "XDG_RUNTIME_DIR=" + directory_,
        "WAYLAND_DISPLAY=" + waylandDisplay_, "SWAYSOCK=" + swaySocket_, "DBUS_SESSION_BUS_ADDRESS=" + busAddress_},
        argv, env, log);
    command.insert(command.end(), asUser.begin(), asUser.end());
    return command;
}

// The command is setpriv, then env -i with PATH, the session variables, LANG, the sanitizer
// settings and env, then an optional shell for the log, then argv. env applies its words in order,
// so a later setting of the same name wins.
std::vector<std::string> HeadlessSway::AsSessionUser(const std::vector<std::string>& variables,
    const std::vector<std::string>& argv, const EnvChanges& env, const std::string& log)
{
    std::vector<std::string> command{"setpriv", "--reuid", kUser, "--regid", kUser, "--init-groups", "--", "env",
        "-i", "PATH=/usr/local/bin:/usr/bin:/bin"};
    command.insert(command.end(), variables.begin(), variables.end());
    command.push_back("LANG=C.UTF-8");
    // A sanitizer build's settings go along.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"})
        if (const char* value = std::getenv(name))
            command.push_back(std::string(name) + "=" + value);
    for (const auto& [name, value] : env)
        command.push_back(name + "=" + value);
    if (!log.empty())
        command.insert(command.end(), {"sh", "-c", "exec \"$@\" 2>>\"$0\"", log});
    command.insert(command.end(), argv.begin(), argv.end());
    return command;
}

CommandResult HeadlessSway::Run(const std::vector<std::string>& argv, const EnvChanges& env) const
{
    return RunCommand(AsUser(argv, env));
}

void HeadlessSway::RestartBar() const
{
    // The session's swaybar: the one that talks to this sway.
    const auto bar = [this]() -> pid_t {
        // The trailing NUL marks the end of the entry in /proc's environ, so only this exact
        // socket path matches.
        const std::string socket = std::string("SWAYSOCK=") + swaySocket_ + '\0';
        for (const auto& entry : fs::directory_iterator("/proc")) {
            if (ReadFile(entry.path() / "comm") == "swaybar\n" &&
                ReadFile(entry.path() / "environ").find(socket) != std::string::npos)
                return std::stoi(entry.path().filename());
        }
        return 0;
    };
    const pid_t old = bar();
    // A missing bar or a failed signal throws at once rather than waiting.
    if (old <= 0 || kill(old, SIGTERM) != 0)
        throw std::runtime_error("no swaybar to end");
    // The bar counts as ended once the lookup stops finding the old pid.
    if (!WaitUntil([&] { return bar() != old; }, 10s))
        throw std::runtime_error("swaybar does not end");
    // The restart reuses the bar id sway gives its first bar block.
    Msg({"exec", "swaybar -b bar-0"});
    if (!WaitUntil([&] { return bar() > 0; }, 10s))
        throw std::runtime_error("swaybar does not start again");
}

void HeadlessSway::KillCompositor()
{
    if (swayPid_ > 0)
        kill(swayPid_, SIGKILL);
    // Nothing to end any more: its number may soon be another process's.
    swayPid_ = 0;
}

std::string HeadlessSway::Msg(const std::vector<std::string>& args) const
{
    std::vector<std::string> argv{"swaymsg"};
    argv.insert(argv.end(), args.begin(), args.end());
    return Run(argv).output;
}

RgbPicture HeadlessSway::Picture(const std::string& output) const
{
    const CommandResult grim = Run({"grim", "-t", "ppm", "-o", output, "-"});
    if (grim.exitCode != 0)
        throw std::runtime_error("grim failed");
    return ReadPpm(grim.output);
}

RgbPicture HeadlessSway::Region(int x, int y, int w, int h) const
{
    const std::string geometry =
        std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" + std::to_string(h);
    const CommandResult grim = Run({"grim", "-t", "ppm", "-g", geometry, "-"});
    if (grim.exitCode != 0)
        throw std::runtime_error("grim failed");
    return ReadPpm(grim.output);
}

bool HeadlessSway::PressAltP() const
{
    const fs::path handled = directory_ + "/alt-p";
    std::error_code none;
    const std::uintmax_t before = fs::exists(handled) ? fs::file_size(handled) : 0;
    Run({"wtype", "-M", "alt", "p", "-m", "alt"});
    // Each handled press appends a line to alt-p, so growth past the size taken before the press
    // shows the trigger went through. The error_code overloads make a missing file read as not yet
    // handled.
    return WaitUntil([&] { return fs::exists(handled, none) && fs::file_size(handled, none) > before; }, 30s);
}

std::vector<std::string> HeadlessSway::BusNames() const
{
    return BusNamesIn(Run(kListBusNames).output);
}

std::vector<std::string> HeadlessSway::BusNamesIn(const std::string& reply)
{
    std::vector<std::string> names;
    std::istringstream lines(reply);
    for (std::string line; std::getline(lines, line);)
        if (const auto quote = line.find('"'); quote != std::string::npos)
            names.push_back(line.substr(quote + 1, line.rfind('"') - quote - 1));
    return names;
}

} // namespace zorvend::test
