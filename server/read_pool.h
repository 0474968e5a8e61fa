#pragma once
// Database reads off the event loops: a few threads, each with its own reading connection,
// take jobs from a bounded queue. A loop never waits for the database; a database that hangs
// holds up these threads only, and a full queue refuses new jobs at once.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "score_store.h"

namespace scored {

class ReadPool {
public:
    // A job gets the thread's connection, or nullptr when the database cannot be opened now.
    using Job = std::function<void(ScoreStore*)>;
    // Opens a connection for one thread; throws when it cannot.
    using Opener = std::function<std::unique_ptr<ScoreStore>()>;

    ReadPool(Opener open, int threads, size_t max_queued);
    // Runs the jobs still queued, then stops.
    ~ReadPool();
    ReadPool(const ReadPool&) = delete;
    ReadPool& operator=(const ReadPool&) = delete;

    // False when the queue is full (the job is not run).
    bool submit(Job job);
    size_t queued() const;

private:
    void serve();
    std::unique_ptr<ScoreStore> try_open() const;

    Opener open_;
    size_t max_queued_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace scored
