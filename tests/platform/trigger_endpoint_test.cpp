// The trigger endpoint and `zorvend --trigger` on a real socket, with Qt's loop delivering.

// The trigger endpoint and `zorvend --trigger`'s side of it, on a real
// socket in a private runtime directory, with Qt's loop delivering.
#include "platform/qt/trigger_endpoint.h"

#include "support/trigger_client.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zorvend {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::TriggerClient;

// A user that is not the one running the tests.
constexpr uid_t kNobody = 65534;

// Makes a directory at `path` with exactly `mode`, owned by `owner`.
void MakeDirectory(const std::string& path, mode_t mode, uid_t owner = geteuid())
{
    fs::create_directory(path);
    if (chmod(path.c_str(), mode) != 0 || chown(path.c_str(), owner, static_cast<gid_t>(-1)) != 0)
        throw std::runtime_error("cannot make " + path);
}

class TriggerEndpointTest : public testing::Test {
protected:
    TriggerEndpointTest()
    {
        char dir[] = "/tmp/zorvend-runtime-XXXXXX";
        if (!mkdtemp(dir))
            throw std::runtime_error("mkdtemp failed");
        directory_ = dir;
    }
    ~TriggerEndpointTest() override { fs::remove_all(directory_); }

    // The test's private runtime directory, as the trigger's.
    TriggerDirectory Here() const { return {directory_, {}}; }

    // Runs Qt's loop until `reply` is there.
    std::string Await(std::future<std::string>& reply)
    {
        while (reply.wait_for(5ms) != std::future_status::ready)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return reply.get();
    }

    // Runs Qt's loop until `condition` holds or `timeout` passes.
    bool ProcessEventsUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!condition()) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    // What `act` prints on standard error.
    static std::string StandardErrorOf(const std::function<void()>& act)
    {
        testing::internal::CaptureStderr();
        act();
        return testing::internal::GetCapturedStderr();
    }

    std::string directory_;
    int argc_ = 1;
    char name_[8] = "test";
    char* argv_[2] = {name_, nullptr};
    QCoreApplication application_{argc_, argv_};
};

TEST_F(TriggerEndpointTest, DeliversEachTriggerOnceAndAnswersAfterIt)
{
    int triggers = 0;
    TriggerEndpoint endpoint(Here(), [&] { ++triggers; });
    ASSERT_TRUE(endpoint.Register());
    for (int i = 1; i <= 2; ++i) {
        std::future<std::string> reply = std::async(std::launch::async, [&] { return SendTrigger(Here()); });
        EXPECT_EQ(Await(reply), "");
        EXPECT_EQ(triggers, i);
    }
}

// A binding that acts when `zorvend --trigger` returns must find the trigger
// done: while it runs, the client has no answer yet.
TEST_F(TriggerEndpointTest, AnswersOnlyOnceTheTriggerHasRun)
{
    std::optional<TriggerClient> client;
    std::optional<std::string> answerDuringTrigger;
    TriggerEndpoint endpoint(Here(), [&] { answerDuringTrigger = client->Answer(); });
    ASSERT_TRUE(endpoint.Register());
    client.emplace(directory_ + "/zorvend.socket");
    client->Send("trigger\n");
    ASSERT_TRUE(ProcessEventsUntil([&] { return client->Answer() == "done\n"; }));
    ASSERT_TRUE(answerDuringTrigger.has_value()) << "no trigger";
    EXPECT_EQ(*answerDuringTrigger, "") << "answered before the trigger ran";
}

// A client that connects and says nothing, or stops within its request,
// holds up neither the loop nor the next trigger, and is dropped after a
// short deadline. A request that comes in pieces is read as it comes.
TEST_F(TriggerEndpointTest, AStalledClientHoldsUpNothingAndIsDropped)
{
    int triggers = 0;
    TriggerEndpoint endpoint(Here(), [&] { ++triggers; });
    ASSERT_TRUE(endpoint.Register());
    const std::string socket = directory_ + "/zorvend.socket";
    for (const std::string_view sent : {"", "trig"}) {
        SCOPED_TRACE("a client that sent '" + std::string(sent) + "'");
        const int before = triggers;
        TriggerClient stalled(socket);
        stalled.Send(sent);
        std::future<std::string> reply = std::async(std::launch::async, [&] { return SendTrigger(Here()); });
        EXPECT_EQ(Await(reply), "");
        EXPECT_EQ(triggers, before + 1);
        EXPECT_FALSE(stalled.Dropped()) << "the trigger waited until the stalled client was dropped";
        EXPECT_TRUE(ProcessEventsUntil([&] { return stalled.Dropped(); })) << "the stalled client is kept";
        EXPECT_EQ(triggers, before + 1);
    }

    // One that hangs up before a word is let go.
    TriggerClient(socket).Send("");

    TriggerClient slow(socket);
    for (const std::string_view piece : {"t", "rig", "ger\n"}) {
        slow.Send(piece);
        ProcessEventsUntil([] { return false; }, 50ms);
    }
    EXPECT_TRUE(ProcessEventsUntil([&] { return slow.Answer() == "done\n"; }));
    EXPECT_EQ(triggers, 3);
}

TEST_F(TriggerEndpointTest, IsTheLockThatMakesOneZorvendTheRunningOne)
{
    TriggerEndpoint first(Here(), [] {});
    TriggerEndpoint second(Here(), [] {});
    ASSERT_TRUE(first.Register());
    EXPECT_FALSE(second.Register());
    first.Unregister();
    EXPECT_TRUE(second.Register());
}

// The lock and the socket are made where they are named, never through a
// link put there, and only their user may open them, whatever the umask.
TEST_F(TriggerEndpointTest, SocketAndLockAreTheUsersAloneAndFollowNoLink)
{
    const std::string lock = directory_ + "/zorvend.lock", socket = directory_ + "/zorvend.socket";
    const std::string elsewhere = directory_ + "/elsewhere";
    const auto status = [](const std::string& path) {
        struct stat s{};
        return lstat(path.c_str(), &s) == 0 ? s.st_mode : 0;
    };
    {
        const mode_t umaskBefore = umask(0);
        TriggerEndpoint endpoint(Here(), [] {});
        const bool registered = endpoint.Register();
        umask(umaskBefore);
        ASSERT_TRUE(registered);
        EXPECT_EQ(status(lock), S_IFREG | 0600);
        EXPECT_EQ(status(socket), S_IFSOCK | 0600);
    }

    // A link where the socket goes is replaced, not followed.
    ASSERT_EQ(symlink(elsewhere.c_str(), socket.c_str()), 0);
    {
        int triggers = 0;
        TriggerEndpoint endpoint(Here(), [&] { ++triggers; });
        ASSERT_TRUE(endpoint.Register());
        EXPECT_TRUE(S_ISSOCK(status(socket)));
        EXPECT_FALSE(fs::exists(fs::symlink_status(elsewhere)));
        std::future<std::string> reply = std::async(std::launch::async, [&] { return SendTrigger(Here()); });
        EXPECT_EQ(Await(reply), "");
        EXPECT_EQ(triggers, 1);
    }

    // A link where the lock goes is not opened: no trigger, and nothing
    // made where it points.
    fs::remove(lock);
    ASSERT_EQ(symlink(elsewhere.c_str(), lock.c_str()), 0);
    TriggerEndpoint endpoint(Here(), [] {});
    const std::string said = StandardErrorOf([&] { EXPECT_TRUE(endpoint.Register()); });
    EXPECT_EQ(said, "zorvend: no trigger: cannot open the lock in " + directory_ + ": Too many levels of symbolic links\n");
    EXPECT_FALSE(fs::exists(fs::symlink_status(elsewhere)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(socket)));
}

struct UnusableRuntimeDirectory {
    const char* name;
    // Makes the directory at `path`, or what stands there instead; returns
    // the value of XDG_RUNTIME_DIR.
    std::function<std::optional<std::string>(const std::string& path)> make;
    // What is wrong with it, after "XDG_RUNTIME_DIR" (and its quoted name).
    std::string problem;
    bool needsRoot = false;
};

// A runtime directory that is not the user's own and private is not used;
// the trigger is in one of the user's own in the fallback's parent, which
// the running Zorvend names once, and `zorvend --trigger` finds it there.
TEST_F(TriggerEndpointTest, RuntimeDirectoryThatIsNotPrivateIsLeftForOneOfTheUsersOwn)
{
    const std::string fallbackParent = directory_ + "/tmp";
    fs::create_directory(fallbackParent);
    const std::string fallback = fallbackParent + "/zorvend-" + std::to_string(geteuid());
    const auto directory = [](mode_t mode, uid_t owner = geteuid()) {
        return [=](const std::string& path) -> std::optional<std::string> {
            MakeDirectory(path, mode, owner);
            return path;
        };
    };
    const UnusableRuntimeDirectory cases[] = {
        {"Mode0755", directory(0755), " has mode 0755, not 0700"},
        {"Mode0777", directory(0777), " has mode 0777, not 0700"},
        {"AnotherUsers", directory(0700, kNobody), " belongs to user 65534", true},
        {"LinkToAPrivateOne",
            [&](const std::string& path) -> std::optional<std::string> {
                fs::create_directory(path + "-target");
                fs::permissions(path + "-target", fs::perms::owner_all);
                fs::create_directory_symlink(path + "-target", path);
                return path;
            },
            " is a symbolic link"},
        {"Missing", [](const std::string& path) -> std::optional<std::string> { return path; },
            " cannot be used: No such file or directory"},
        {"Relative", [](const std::string&) -> std::optional<std::string> { return "run/user/0"; },
            " is not an absolute path"},
        {"Unset", [](const std::string&) -> std::optional<std::string> { return std::nullopt; }, " is not set"},
    };
    for (const UnusableRuntimeDirectory& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && geteuid() != 0)
            continue;
        const std::string path = directory_ + "/" + c.name;
        const std::optional<std::string> runtime = c.make(path);
        const char* variable = runtime ? runtime->c_str() : nullptr;
        const std::string problem = "XDG_RUNTIME_DIR" + (runtime ? " '" + *runtime + "'" : "") + c.problem;

        const TriggerDirectory found = FindTriggerDirectory(variable, fallbackParent);
        EXPECT_EQ(found.path, fallback);
        EXPECT_EQ(found.problem, problem);
        struct stat made{};
        ASSERT_EQ(lstat(fallback.c_str(), &made), 0);
        EXPECT_EQ(made.st_mode, S_IFDIR | 0700);
        EXPECT_EQ(made.st_uid, geteuid());

        int triggers = 0;
        TriggerEndpoint endpoint(found, [&] { ++triggers; });
        EXPECT_EQ(StandardErrorOf([&] { EXPECT_TRUE(endpoint.Register()); }),
            "zorvend: " + problem + ": the trigger's socket and lock are in '" + fallback + "'\n");
        std::future<std::string> reply = std::async(
            std::launch::async, [&] { return SendTrigger(FindTriggerDirectory(variable, fallbackParent)); });
        EXPECT_EQ(Await(reply), "");
        EXPECT_EQ(triggers, 1);
        if (runtime && fs::is_directory(*runtime)) {
            EXPECT_TRUE(fs::is_empty(*runtime)) << "something was made in the unusable directory";
        }
    }
}

// The case that makes the check matter: in a runtime directory open to
// everyone another user has taken the lock and put a socket of their own.
// Zorvend still takes its trigger, in a directory of the user's own, and
// `zorvend --trigger` reaches it there, not the other user's socket.
TEST_F(TriggerEndpointTest, AnotherUserInAnOpenRuntimeDirectoryTakesNeitherLockNorSocket)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    fs::permissions(directory_, fs::perms::owner_all | fs::perms::others_exec);
    const std::string shared = directory_ + "/runtime", fallbackParent = directory_ + "/tmp";
    fs::create_directory(shared);
    fs::create_directory(fallbackParent);
    fs::permissions(shared, fs::perms::all);

    // The other user, in a process that only makes system calls after fork.
    int ready[2];
    ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
    const std::string lock = shared + "/zorvend.lock", socketPath = shared + "/zorvend.socket";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    const pid_t other = fork();
    if (other == 0) {
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0)
            _exit(1);
        const int held = open(lock.c_str(), O_RDWR | O_CREAT, 0666);
        const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
        if (held < 0 || flock(held, LOCK_EX) != 0 || listener < 0 ||
            bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener, 8) != 0 || write(ready[1], "r", 1) != 1)
            _exit(1);
        for (;;)
            pause();
    }
    close(ready[1]);
    char byte = 0;
    const bool otherReady = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    const auto endOther = [&] {
        kill(other, SIGKILL);
        waitpid(other, nullptr, 0);
    };
    if (!otherReady) {
        endOther();
        FAIL() << "the other user could not take the lock and the socket";
    }

    int triggers = 0;
    TriggerEndpoint endpoint(FindTriggerDirectory(shared.c_str(), fallbackParent), [&] { ++triggers; });
    StandardErrorOf([&] { EXPECT_TRUE(endpoint.Register()) << "the other user's lock was taken for Zorvend's"; });
    std::future<std::string> reply = std::async(
        std::launch::async, [&] { return SendTrigger(FindTriggerDirectory(shared.c_str(), fallbackParent)); });
    EXPECT_EQ(Await(reply), "");
    EXPECT_EQ(triggers, 1);
    endOther();
}

// Where neither the runtime directory nor the fallback is the user's own
// and private, there is no trigger: one line says why, on both sides.
TEST_F(TriggerEndpointTest, WithoutAPrivateDirectoryThereIsNoTriggerAndOneLineSaysWhy)
{
    const std::string runtime = directory_ + "/runtime", fallbackParent = directory_ + "/tmp";
    MakeDirectory(runtime, 0755);
    fs::create_directory(fallbackParent);
    const std::string fallback = fallbackParent + "/zorvend-" + std::to_string(geteuid());
    const std::string notPrivate = "XDG_RUNTIME_DIR '" + runtime + "' has mode 0755, not 0700, and '" + fallback + "'";

    const std::pair<std::function<void()>, std::string> cases[] = {
        {[&] { MakeDirectory(fallback, 0755); }, " has mode 0755, not 0700"},
        {[&] { fs::create_directory_symlink(runtime, fallback); }, " is a symbolic link"},
        {[&] { std::ofstream(fallback) << "taken"; }, " is not a directory"},
        // Another user's, where the tests may make one.
        {[&] { geteuid() == 0 ? MakeDirectory(fallback, 0700, kNobody) : MakeDirectory(fallback, 0750); },
            geteuid() == 0 ? " belongs to user 65534" : " has mode 0750, not 0700"},
    };
    for (const auto& [take, why] : cases) {
        SCOPED_TRACE(why);
        fs::remove_all(fallback);
        take();
        const TriggerDirectory found = FindTriggerDirectory(runtime.c_str(), fallbackParent);
        EXPECT_EQ(found.path, "");
        EXPECT_EQ(found.problem, notPrivate + why);

        TriggerEndpoint endpoint(found, [] {});
        EXPECT_EQ(StandardErrorOf([&] { EXPECT_TRUE(endpoint.Register()); }),
            "zorvend: " + notPrivate + why + ": no trigger for `zorvend --trigger`\n");
        EXPECT_EQ(SendTrigger(found), "zorvend: " + notPrivate + why + ": cannot reach a running Zorvend");
        EXPECT_TRUE(fs::is_empty(runtime));
    }
    // The fallback's parent missing altogether.
    const TriggerDirectory found = FindTriggerDirectory(runtime.c_str(), directory_ + "/none");
    EXPECT_EQ(found.path, "");
    EXPECT_EQ(found.problem, "XDG_RUNTIME_DIR '" + runtime + "' has mode 0755, not 0700, and '" + directory_ +
                                 "/none/zorvend-" + std::to_string(geteuid()) +
                                 "' cannot be made: No such file or directory");
}

TEST_F(TriggerEndpointTest, NothingStaleOutlivesADeadZorvend)
{
    // A Zorvend killed while it held the endpoint: its lock goes with it,
    // its socket file stays behind, bound to nothing.
    const pid_t child = fork();
    if (child == 0) {
        TriggerEndpoint dying(Here(), [] {});
        _exit(dying.Register() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(fs::exists(directory_ + "/zorvend.socket"));

    EXPECT_EQ(SendTrigger(Here()), "zorvend: no Zorvend is running");
    int triggers = 0;
    TriggerEndpoint next(Here(), [&] { ++triggers; });
    ASSERT_TRUE(next.Register());
    std::future<std::string> reply = std::async(std::launch::async, [&] { return SendTrigger(Here()); });
    EXPECT_EQ(Await(reply), "");
    EXPECT_EQ(triggers, 1);
}

TEST_F(TriggerEndpointTest, SaysWhenNoZorvendRuns)
{
    EXPECT_EQ(SendTrigger(Here()), "zorvend: no Zorvend is running");
    const TriggerDirectory nowhere{{}, "XDG_RUNTIME_DIR is not set, and '/tmp/zorvend-0' is not a directory"};
    EXPECT_EQ(SendTrigger(nowhere),
        "zorvend: XDG_RUNTIME_DIR is not set, and '/tmp/zorvend-0' is not a directory: cannot reach a running Zorvend");
    // Without a directory there is no lock to lose.
    TriggerEndpoint endpoint(nowhere, [] {});
    StandardErrorOf([&] { EXPECT_TRUE(endpoint.Register()); });
}

} // namespace
} // namespace zorvend
