#pragma once
// Threads that take uploaded replays from the database's queue, verify each in a sandboxed child
// process, and store the verdict. With PostgreSQL the workers of every server share the queue;
// a replay whose worker died (its claim went stale) is taken again.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "replay_verifier.h"
#include "score_store.h"

namespace scored {

class VerificationWorkers {
public:
    using OpenStore = std::function<std::unique_ptr<ScoreStore>()>;
    // Called after each verdict is stored.
    using Report = std::function<void(const ReplayJob&, const VerifierOutcome&)>;
    using Log = std::function<void(const std::string&)>;
    // How long rejected replays keep their bytes, and what is told of each drop (how many).
    struct Keeping {
        int rejected_days = 30;
        std::function<void(int64_t)> dropped;
    };

    VerificationWorkers(int count, OpenStore open_store, std::unique_ptr<ReplayVerifier> verifier,
                        Report report, Log log, Keeping keeping);
    ~VerificationWorkers();  // stops them
    VerificationWorkers(const VerificationWorkers&) = delete;
    VerificationWorkers& operator=(const VerificationWorkers&) = delete;

    // A replay was queued: an idle worker looks now rather than at its next round.
    void wake();
    // A verification under way is cut short and its replay goes back to the queue.
    void stop();

private:
    void work(int index);
    bool idle_wait(std::chrono::milliseconds period);
    // Drops the bytes of replays rejected longer ago than they are kept: once the queue is
    // empty after a rejection, and at least once an hour.
    void drop_old_rejections(ScoreStore& store, bool queue_empty);

    OpenStore open_store_;
    std::unique_ptr<ReplayVerifier> verifier_;
    Report report_;
    Log log_;
    Keeping keeping_;
    std::atomic<bool> rejected_since_drop_ = true;  // true: look at start-up
    std::chrono::steady_clock::time_point last_drop_{};
    std::string claim_prefix_;
    std::atomic<int64_t> claims_ = 0;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool woken_ = false;
    std::atomic<bool> stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace scored
