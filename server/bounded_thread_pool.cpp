/*
 * Runs queued tasks on a fixed set of threads that share one mutex-guarded queue. Producers sleep
 * while the queue is full and workers while it is empty, each side waking the other.
 */
#include "bounded_thread_pool.hpp"

namespace scored {

// max_queued must be at least 1: with 0, enqueue() would wait until shutdown.
BoundedThreadPool::BoundedThreadPool(size_t threads, size_t max_queued) : max_queued_(max_queued) {
    for (size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

void BoundedThreadPool::enqueue(std::function<void()> task) {
    {
        std::unique_lock lock(mutex_);
        has_room_.wait(lock, [this] { return tasks_.size() < max_queued_ || stopping_; });
        tasks_.push_back(std::move(task));
    }
    has_task_.notify_one();
}

void BoundedThreadPool::shutdown() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // Wakes every sleeper, since each worker has to see stopping_ for its join to return.
    has_task_.notify_all();
    has_room_.notify_all();
    for (auto& thread : threads_) thread.join();
}

void BoundedThreadPool::work() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            has_task_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            if (tasks_.empty()) return;  // stopping, and every accepted connection was served
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        has_room_.notify_one();
        // Runs outside the lock, so other workers can take tasks meanwhile.
        task();
    }
}

}  // namespace scored
