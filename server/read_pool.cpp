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

void ReadPool::serve() {
    std::unique_ptr<ScoreStore> connection;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        if (!connection) {
            try {
                connection = open_();
            } catch (const std::exception&) {
                // Not reachable now: this job fails, the next one tries again.
            }
        }
        job(connection.get());
    }
}

}  // namespace scored
