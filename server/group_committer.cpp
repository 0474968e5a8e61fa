#include "group_committer.hpp"

namespace scored {
namespace {

struct ApplyWrite {
    ScoreWriter& writer;
    WriteOutcome operator()(const RecordWrite& r) const {
        return writer.insert_record(r.list, r.name, r.score, r.level) ? 1 : 0;
    }
    WriteOutcome operator()(const CounterHit& c) const { return writer.bump_counter(c.counter); }
};

// The writer's statements can only be prepared once the tables exist. Checkpoints are the
// WalCheckpointer's, never the writer's.
Database& with_schema(Database& db, Sync sync) {
    prepare_database(db, sync);
    db.execute("PRAGMA wal_autocheckpoint=0");
    return db;
}

}  // namespace

GroupCommitter::GroupCommitter(const std::string& database_path, Sync sync)
    : db_(database_path, Database::Mode::read_write),
      writer_(with_schema(db_, sync)),
      checkpointer_(database_path),
      thread_([this] { run(); }) {}

GroupCommitter::~GroupCommitter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

WriteOutcome GroupCommitter::submit(std::variant<RecordWrite, CounterHit> write) {
    std::future<WriteOutcome> outcome;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back({std::move(write), {}});
        outcome = queue_.back().outcome.get_future();
    }
    wake_.notify_one();
    return outcome.get();
}

void GroupCommitter::run() {
    std::vector<Pending> batch;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;  // stopping, and nothing left to commit
            batch.swap(queue_);
        }
        commit_batch(batch);
        batch.clear();
    }
}

void GroupCommitter::commit_batch(std::vector<Pending>& batch) {
    std::vector<WriteOutcome> outcomes;
    outcomes.reserve(batch.size());
    try {
        writer_.begin();
        for (const Pending& pending : batch)
            outcomes.push_back(std::visit(ApplyWrite{writer_}, pending.write));
        writer_.commit();
    } catch (...) {
        try {
            writer_.rollback();
        } catch (...) {
            // The failed statement may already have ended the transaction.
        }
        for (Pending& pending : batch) pending.outcome.set_exception(std::current_exception());
        return;
    }
    for (size_t i = 0; i < batch.size(); ++i) batch[i].outcome.set_value(outcomes[i]);
}

}  // namespace scored
