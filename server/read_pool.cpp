#include "read_pool.h"

namespace scored {

ReadPool::ReadPool(Opener open, int threads, size_t max_queued)
    : open_(std::move(open)), max_queued_(max_queued) {
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { serve(); });
}

ReadPool::~ReadPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& thread : threads_) thread.join();
}

bool ReadPool::submit(Job job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ || jobs_.size() >= max_queued_) return false;
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
    return true;
}

size_t ReadPool::queued() const {
    std::lock_guard lock(mutex_);
    return jobs_.size();
}

std::unique_ptr<ScoreStore> ReadPool::try_open() const {
    try {
        return open_();
    } catch (const std::exception&) {
        return nullptr;  // not reachable now: the next job tries again
    }
}

void ReadPool::serve() {
    // Opened before the first job, as the server starts, so that clients who later use up its
    // descriptors cannot keep the readers from the database.
    std::unique_ptr<ScoreStore> connection = try_open();
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        if (!connection) connection = try_open();
        job(connection.get());
    }
}

}  // namespace scored
