// The JPEG encoder's worker pool: the calling thread and one waiting helper share a job's tasks.

#include "core/jpeg/worker_pool.h"

namespace zorvend {

WorkerPool::WorkerPool() : helper_([this] { HelperLoop(); }) {}

WorkerPool::~WorkerPool()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    jobPosted_.notify_one();
    helper_.join();
}

void WorkerPool::Run(int count, const std::function<void(int)>& task)
{
    {
        const std::lock_guard lock(mutex_);
        task_ = &task;
        count_ = count;
        next_ = 0;
        finished_ = 0;
        ++job_;
    }
    jobPosted_.notify_one();
    TakeTasks();
    // Only tasks the helper took can still be running: when it is busy
    // elsewhere and took none, there is nothing to wait for. A helper that
    // wakes for this job later finds no task left and touches nothing.
    std::unique_lock lock(mutex_);
    allFinished_.wait(lock, [this] { return finished_ == count_; });
    task_ = nullptr;
}

void WorkerPool::TakeTasks()
{
    std::unique_lock lock(mutex_);
    while (next_ < count_) {
        const int index = next_++;
        lock.unlock();
        (*task_)(index);
        lock.lock();
        if (++finished_ == count_)
            allFinished_.notify_one();
    }
}

void WorkerPool::HelperLoop()
{
    std::uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            jobPosted_.wait(lock, [&] { return stopping_ || job_ != seen; });
            if (stopping_)
                return;
            seen = job_;
        }
        TakeTasks();
    }
}

} // namespace zorvend
