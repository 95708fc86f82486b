#include "core/worker_pool.h"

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
        ++job_;
        helperBusy_ = true;
    }
    jobPosted_.notify_one();
    TakeTasks();
    std::unique_lock lock(mutex_);
    helperDone_.wait(lock, [this] { return !helperBusy_; });
    task_ = nullptr;
}

void WorkerPool::TakeTasks()
{
    for (;;) {
        int index;
        {
            const std::lock_guard lock(mutex_);
            if (next_ >= count_)
                return;
            index = next_++;
        }
        (*task_)(index);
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
        {
            const std::lock_guard lock(mutex_);
            helperBusy_ = false;
        }
        helperDone_.notify_one();
    }
}

} // namespace zorvend
