// The trigger endpoint and `zorvend --trigger`'s side of it, on a real
// socket in a private runtime directory, with Qt's loop delivering.
#include "platform/qt/trigger_endpoint.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zorvend {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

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

    // Runs Qt's loop until `reply` is there.
    std::string Await(std::future<std::string>& reply)
    {
        while (reply.wait_for(5ms) != std::future_status::ready)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return reply.get();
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
    TriggerEndpoint endpoint(directory_, [&] { ++triggers; });
    ASSERT_TRUE(endpoint.Register());
    for (int i = 1; i <= 2; ++i) {
        std::future<std::string> reply = std::async(std::launch::async, [&] { return SendTrigger(directory_); });
        EXPECT_EQ(Await(reply), "");
        EXPECT_EQ(triggers, i);
    }
}

TEST_F(TriggerEndpointTest, IsTheLockThatMakesOneZorvendTheRunningOne)
{
    TriggerEndpoint first(directory_, [] {});
    TriggerEndpoint second(directory_, [] {});
    ASSERT_TRUE(first.Register());
    EXPECT_FALSE(second.Register());
    first.Unregister();
    EXPECT_TRUE(second.Register());
}

TEST_F(TriggerEndpointTest, NothingStaleOutlivesADeadZorvend)
{
    // A Zorvend killed while it held the endpoint: its lock goes with it,
    // its socket file stays behind, bound to nothing.
    const pid_t child = fork();
    if (child == 0) {
        TriggerEndpoint dying(directory_, [] {});
        _exit(dying.Register() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(fs::exists(directory_ + "/zorvend.socket"));

    EXPECT_EQ(SendTrigger(directory_), "zorvend: no Zorvend is running");
    int triggers = 0;
    TriggerEndpoint next(directory_, [&] { ++triggers; });
    ASSERT_TRUE(next.Register());
    std::future<std::string> reply = std::async(std::launch::async, [&] { return SendTrigger(directory_); });
    EXPECT_EQ(Await(reply), "");
    EXPECT_EQ(triggers, 1);
}

TEST_F(TriggerEndpointTest, SaysWhenNoZorvendRuns)
{
    EXPECT_EQ(SendTrigger(directory_), "zorvend: no Zorvend is running");
    EXPECT_EQ(SendTrigger(""), "zorvend: XDG_RUNTIME_DIR is not set: cannot reach a running Zorvend");
    // Without a runtime directory there is no lock to lose.
    TriggerEndpoint nowhere("", [] {});
    EXPECT_TRUE(nowhere.Register());
}

} // namespace
} // namespace zorvend
