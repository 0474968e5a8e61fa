#pragma once
// The server's worker threads with a bounded queue of accepted connections: when every worker
// is busy and the queue is full, the accepting thread waits, so a flood backs up into the
// kernel's listen queue instead of into our memory and file descriptors.
#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace scored {

class BoundedThreadPool final : public httplib::TaskQueue {
public:
    BoundedThreadPool(size_t threads, size_t max_queued);
    void enqueue(std::function<void()> task) override;
    void shutdown() override;

private:
    void work();

    size_t max_queued_;
    std::mutex mutex_;
    std::condition_variable has_task_;
    std::condition_variable has_room_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace scored
