/*
 * Moves writes from many threads into store transactions run by one writer thread. submit()
 * appends to a bounded queue, run() takes a batch off it and drops the writes no longer wanted,
 * and commit_batch() applies the rest in a fixed order and calls their callbacks. The mutex guards
 * the queue and the two stop flags, but is not held during store calls or callbacks, so a slow
 * transaction does not block submitters. Once finish() sets stopping_, new writes are refused
 * while the writer drains the queue.
 */
#include "group_committer.h"

#include <algorithm>
#include <iterator>
#include <numeric>
#include <tuple>

namespace scored {
namespace {

constexpr int attempts_per_batch = 3;
// Keeps a transaction's statements and replies within what the connection buffers hold.
constexpr size_t max_batch = 256;

// The record a write stores, if it stores one.
const RecordWrite* record_of(const Write& write) {
    if (const auto* record = std::get_if<RecordWrite>(&write)) return record;
    if (const auto* upload = std::get_if<ReplayUpload>(&write)) return &upload->record;
    return nullptr;
}

// Records (with their replays) first, then counter hits, each in key order. Servers sharing a
// database then take the rows' locks in the same order and cannot deadlock one another.
bool goes_before(const Write& a, const Write& b) {
    const RecordWrite* r = record_of(a);
    const RecordWrite* s = record_of(b);
    // With equal keys the variant index decides, so a plain record and an upload of the same
    // record still have a fixed order.
    if (r && s)
        return std::forward_as_tuple(r->list, r->name, r->score, r->level, a.index()) <
               std::forward_as_tuple(s->list, s->name, s->score, s->level, b.index());
    // Past this line neither write is a record; std::get below relies on both being counter hits.
    if (r || s) return r != nullptr;
    return std::get<CounterHit>(a).counter < std::get<CounterHit>(b).counter;
}

}  // namespace

// The thread starts inside the constructor, so thread_ must stay the last member declared: run()
// uses the mutex, queue and flags at once.
GroupCommitter::GroupCommitter(std::unique_ptr<ScoreStore> store, size_t max_queued,
                               std::function<void(const std::string&)> report_failure)
    : store_(std::move(store)),
      max_queued_(max_queued),
      report_failure_(std::move(report_failure)),
      thread_([this] { run(); }) {}

GroupCommitter::~GroupCommitter() {
    finish(std::chrono::hours(24));
}

bool GroupCommitter::finish(std::chrono::milliseconds patience) {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    wake_.notify_one();
    if (!stopped_signal_.wait_for(lock, patience, [this] { return stopped_; })) {
        if (thread_.joinable()) thread_.detach();
        return false;
    }
    lock.unlock();
    // An earlier finish() may already have joined the thread before the destructor calls again.
    if (thread_.joinable()) thread_.join();
    return true;
}

bool GroupCommitter::submit(Write write, WriteDone done, StillWanted still_wanted) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ || queue_.size() >= max_queued_) return false;
        queue_.push_back({std::move(write), std::move(done), std::move(still_wanted)});
    }
    wake_.notify_one();
    return true;
}

size_t GroupCommitter::queued() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void GroupCommitter::run() {
    std::vector<Pending> batch;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // Tests the queue, not stopping_, so accepted writes are still handled: 600 left at
            // shutdown go as 256, 256 and 88.
            if (queue_.empty()) {  // stopping, and nothing left to commit
                stopped_ = true;
                stopped_signal_.notify_all();
                return;
            }
            const auto end = queue_.begin() + static_cast<std::ptrdiff_t>(
                                                   std::min(queue_.size(), max_batch));
            std::move(queue_.begin(), end, std::back_inserter(batch));
            queue_.erase(queue_.begin(), end);
        }
        // A write dropped here never has its done called.
        std::erase_if(batch, [](const Pending& p) { return p.still_wanted && !p.still_wanted(); });
        if (!batch.empty()) commit_batch(batch);
        batch.clear();
    }
}

void GroupCommitter::commit_batch(std::vector<Pending>& batch) {
    std::vector<size_t> order(batch.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // Sorts indices and leaves the batch in place: with order {2, 0, 1}, outcomes[0] belongs to
    // batch[2].
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return goes_before(batch[a].write, batch[b].write); });
    std::vector<const Write*> writes;
    for (const size_t i : order) writes.push_back(&batch[i].write);
    for (int attempt = 1;; ++attempt) {
        try {
            const std::vector<WriteOutcome> outcomes = store_->apply(writes);
            for (size_t i = 0; i < order.size(); ++i) batch[order[i]].done(outcomes[i]);
            return;
        } catch (const std::exception& error) {
            // Only a retryable error on attempt 1 or 2 repeats the whole batch; a third failure is
            // final.
            const bool again =
                dynamic_cast<const RetryableStoreError*>(&error) && attempt < attempts_per_batch;
            if (!again) {
                report_failure_(std::string("storage failure: ") + error.what());
                for (Pending& pending : batch) pending.done(std::nullopt);
                return;
            }
        }
    }
}

}  // namespace scored
