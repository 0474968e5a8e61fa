/*
 * Runs a set of threads that each loop over the same steps: claim a replay from the store, verify
 * it, store the verdict under the same claim, then report it. Each thread has its own store
 * connection, while the verifier, the callbacks and the flags are shared. An idle or failed worker
 * sleeps in idle_wait(), which wake() and stop() end early.
 */
#include "verification_workers.h"

#include <unistd.h>

#include <ctime>

namespace scored {
namespace {

using namespace std::chrono_literals;

// How often an idle worker looks for work another server queued.
constexpr auto idle_round = 2s;
// After a database failure.
constexpr auto retry_after = 5s;
// How often old rejections are looked for when no replay was rejected meanwhile.
constexpr auto drop_round = 1h;
constexpr int64_t seconds_per_day = 24 * 3600;

std::string host_name() {
    char name[256] = {};
    // One byte less than the buffer is offered, so the last zero stays and even a name that was
    // cut off is terminated.
    gethostname(name, sizeof name - 1);
    return name;
}

}  // namespace

VerificationWorkers::VerificationWorkers(int count, OpenStore open_store,
                                         std::unique_ptr<ReplayVerifier> verifier, Report report,
                                         Log log, Keeping keeping)
    : open_store_(std::move(open_store)),
      verifier_(std::move(verifier)),
      report_(std::move(report)),
      log_(std::move(log)),
      keeping_(std::move(keeping)),
      claim_prefix_(host_name() + ":" + std::to_string(getpid()) + ":") {
    // The threads use the other members at once, so they start in the body, when all of those are
    // initialised.
    for (int i = 0; i < count; ++i) threads_.emplace_back([this, i] { work(i); });
}

VerificationWorkers::~VerificationWorkers() {
    stop();
}

void VerificationWorkers::wake() {
    {
        std::lock_guard lock(mutex_);
        // The flag outlives the notification: if no worker is waiting now, the next idle_wait()
        // returns at once.
        woken_ = true;
    }
    wake_.notify_one();
}

void VerificationWorkers::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // Joined threads are skipped, so the destructor can call stop() again after an explicit
    // stop().
    for (auto& thread : threads_)
        if (thread.joinable()) thread.join();
}

// False when the workers are stopping.
bool VerificationWorkers::idle_wait(std::chrono::milliseconds period) {
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, period, [this] { return woken_ || stopping_; });
    // The first worker to see the flag clears it, so several wakes in a row may rouse just one.
    // That worker keeps claiming until the queue is empty.
    woken_ = false;
    return !stopping_;
}

void VerificationWorkers::work(int index) {
    // A claim older than the longest a verification may take belongs to a worker that died.
    const int64_t stale_after = 4 * int64_t{verifier_->limits().cpu_seconds} + 120;
    std::unique_ptr<ScoreStore> store;
    bool queue_empty = false;  // at the last look
    while (!stopping_) {
        try {
            if (!store) store = open_store_();
            // Only worker 0 does this, so last_drop_ needs no lock.
            if (index == 0) drop_old_rejections(*store, queue_empty);
            // Host, process, worker and a running count make each claim different, for example
            // "host:812:0:5".
            const std::string claim = claim_prefix_ + std::to_string(index) + ":" +
                                      std::to_string(++claims_);
            // With the default 60 CPU seconds, a claim is stale after 4 * 60 + 120 = 360 seconds.
            const auto job = store->claim_replay(claim, std::time(nullptr) - stale_after);
            queue_empty = !job;
            if (!job) {
                if (!idle_wait(idle_round)) return;
                continue;
            }
            const VerifierOutcome outcome = verifier_->verify(*job, stopping_);
            // The outcome is not used once stopping_ is set, even if it was complete, because it
            // may come from a verification that was cut short.
            if (stopping_) {
                // Cut short: the next start verifies it again.
                store->finish_replay(job->record_id, claim, ReplayState::pending, "");
                return;
            }
            if (store->finish_replay(job->record_id, claim, outcome.state, outcome.detail)) {
                if (outcome.state == ReplayState::rejected) rejected_since_drop_ = true;
                report_(*job, outcome);
            }
        } catch (const std::exception& error) {
            log_(std::string("replay verification: ") + error.what());
            store.reset();
            if (!idle_wait(retry_after)) return;
        }
    }
}

void VerificationWorkers::drop_old_rejections(ScoreStore& store, bool queue_empty) {
    const auto now = std::chrono::steady_clock::now();
    // The flag starts true because the steady clock may still be under an hour at start-up, when
    // last_drop_ is zero.
    if (!(queue_empty && rejected_since_drop_) && now - last_drop_ < drop_round) return;
    // Cleared before the drop, so a rejection that another worker stores meanwhile leads to a
    // further pass.
    rejected_since_drop_ = false;
    last_drop_ = now;
    const int64_t dropped = store.drop_rejected_replays(
        std::time(nullptr) - int64_t{keeping_.rejected_days} * seconds_per_day);
    if (dropped > 0 && keeping_.dropped) keeping_.dropped(dropped);
}

}  // namespace scored
