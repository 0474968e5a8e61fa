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

std::string host_name() {
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    return name;
}

}  // namespace

VerificationWorkers::VerificationWorkers(int count, OpenStore open_store,
                                         std::unique_ptr<ReplayVerifier> verifier, Report report,
                                         Log log)
    : open_store_(std::move(open_store)),
      verifier_(std::move(verifier)),
      report_(std::move(report)),
      log_(std::move(log)),
      claim_prefix_(host_name() + ":" + std::to_string(getpid()) + ":") {
    for (int i = 0; i < count; ++i) threads_.emplace_back([this, i] { work(i); });
}

VerificationWorkers::~VerificationWorkers() {
    stop();
}

void VerificationWorkers::wake() {
    {
        std::lock_guard lock(mutex_);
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
    for (auto& thread : threads_)
        if (thread.joinable()) thread.join();
}

// False when the workers are stopping.
bool VerificationWorkers::idle_wait(std::chrono::milliseconds period) {
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, period, [this] { return woken_ || stopping_; });
    woken_ = false;
    return !stopping_;
}

void VerificationWorkers::work(int index) {
    // A claim older than the longest a verification may take belongs to a worker that died.
    const int64_t stale_after = 4 * int64_t{verifier_->limits().cpu_seconds} + 120;
    std::unique_ptr<ScoreStore> store;
    while (!stopping_) {
        try {
            if (!store) store = open_store_();
            const std::string claim = claim_prefix_ + std::to_string(index) + ":" +
                                      std::to_string(++claims_);
            const auto job = store->claim_replay(claim, std::time(nullptr) - stale_after);
            if (!job) {
                if (!idle_wait(idle_round)) return;
                continue;
            }
            const VerifierOutcome outcome = verifier_->verify(*job, stopping_);
            if (stopping_) {
                // Cut short: the next start verifies it again.
                store->finish_replay(job->record_id, claim, ReplayState::pending, "");
                return;
            }
            if (store->finish_replay(job->record_id, claim, outcome.state, outcome.detail))
                report_(*job, outcome);
        } catch (const std::exception& error) {
            log_(std::string("replay verification: ") + error.what());
            store.reset();
            if (!idle_wait(retry_after)) return;
        }
    }
}

}  // namespace scored
