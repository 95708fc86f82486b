// The JPEG encoder's worker pool: the calling thread and one waiting helper share a job's tasks.

#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace zorvend {

// The calling thread and one helper thread, kept waiting between jobs, that
// share the tasks of one job. A job's tasks must not throw.
class WorkerPool {
public:
    // Starts the helper. Throws std::system_error when no thread can be had.
    WorkerPool();
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Runs task(0) ... task(count - 1), each once, on both threads as they
    // become free, and returns when all have run; without waiting for the
    // helper when it took none. One job at a time.
    void Run(int count, const std::function<void(int)>& task);

private:
    // Runs tasks of the current job until none is left.
    void TakeTasks();
    void HelperLoop();

    std::mutex mutex_;
    std::condition_variable jobPosted_, allFinished_;
    const std::function<void(int)>* task_ = nullptr;
    int count_ = 0;
    int next_ = 0;            // the next task to take
    int finished_ = 0;        // tasks that have returned
    std::uint64_t job_ = 0;   // counts jobs, so the helper sees a new one
    bool stopping_ = false;
    std::thread helper_;      // last: started when the rest is ready
};

} // namespace zorvend
