#include "sqlite_store.h"

#include <ctime>
#include <stdexcept>
#include <type_traits>

#include "client_address.h"
#include "sqlite_handle.h"
#include "wal_checkpointer.h"

namespace scored {
namespace {

// Creates the schema if needed; an older file gains the address column.
void prepare_schema(Database& db) {
    db.execute(
        "CREATE TABLE IF NOT EXISTS records("
        "  id INTEGER PRIMARY KEY,"
        "  list TEXT NOT NULL,"
        "  name BLOB NOT NULL,"
        "  score INTEGER NOT NULL,"
        "  level INTEGER NOT NULL,"
        "  submitted_at INTEGER NOT NULL,"
        "  address TEXT NOT NULL DEFAULT '',"
        "  UNIQUE(list, name, score, level));"
        "CREATE INDEX IF NOT EXISTS records_by_rank ON records(list, score DESC, id);"
        "CREATE TABLE IF NOT EXISTS counters("
        "  name TEXT PRIMARY KEY,"
        "  total INTEGER NOT NULL) WITHOUT ROWID;"
        "CREATE TABLE IF NOT EXISTS bans("
        "  list TEXT NOT NULL,"
        "  kind TEXT NOT NULL,"
        "  value BLOB NOT NULL,"
        "  PRIMARY KEY(list, kind, value)) WITHOUT ROWID;"
        // A record's replay and its verification. claim names the worker holding it.
        "CREATE TABLE IF NOT EXISTS replays("
        "  record_id INTEGER PRIMARY KEY,"
        "  bytes BLOB NOT NULL,"
        "  platform TEXT NOT NULL,"
        "  gameplay_version INTEGER NOT NULL,"
        "  state TEXT NOT NULL,"
        "  detail TEXT NOT NULL DEFAULT '',"
        "  uploaded_at INTEGER NOT NULL,"
        "  claim TEXT NOT NULL DEFAULT '',"
        "  claimed_at INTEGER NOT NULL DEFAULT 0);"
        "CREATE INDEX IF NOT EXISTS replays_by_state ON replays(state, uploaded_at);");
    Statement has_address(db, "SELECT 1 FROM pragma_table_info('records') WHERE name = 'address'");
    if (!has_address.step())
        db.execute("ALTER TABLE records ADD COLUMN address TEXT NOT NULL DEFAULT ''");
}

const char* kind_text(BanKind kind) {
    return kind == BanKind::name ? "name" : "address";
}

// Only a writer may create the file.
Database::Mode mode_of(StoreRole role) {
    switch (role) {
        case StoreRole::writer: return Database::Mode::create;
        case StoreRole::operator_tool:
        case StoreRole::verifier: return Database::Mode::read_write;
        case StoreRole::reader: break;
    }
    return Database::Mode::read_only;
}

Database& prepared(Database& db, StoreRole role, Sync sync) {
    if (role == StoreRole::writer) {
        // WAL lets readers run beside the writer, and group commit keeps the number of syncs
        // low even with a sync at every commit. Checkpoints are the WalCheckpointer's.
        db.execute(sync == Sync::full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
        db.execute("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0");
    }
    if (role != StoreRole::reader) prepare_schema(db);
    return db;
}

class SqliteStore final : public ScoreStore {
public:
    SqliteStore(const std::string& path, StoreRole role, Sync sync)
        : writer_lock_(role == StoreRole::writer ? std::make_unique<WriterLock>(path) : nullptr),
          db_(path, mode_of(role)),
          begin_(prepared(db_, role, sync), "BEGIN IMMEDIATE"),
          commit_(db_, "COMMIT"),
          rollback_(db_, "ROLLBACK"),
          // An address ban names the client's network, or, made before bans went by network,
          // its exact address.
          banned_(db_,
                  "SELECT 1 FROM bans WHERE list = ?1 AND ((kind = 'name' AND value = ?2) OR"
                  " (kind = 'address' AND value IN (?3, ?4)))"),
          insert_(db_,
                  "INSERT OR IGNORE INTO records(list, name, score, level, submitted_at, address)"
                  " VALUES(?1, ?2, ?3, ?4, ?5, ?6)"),
          bump_(db_,
                "INSERT INTO counters(name, total) VALUES(?1, 1)"
                " ON CONFLICT(name) DO UPDATE SET total = total + 1 RETURNING total"),
          total_(db_, "SELECT total FROM counters WHERE name = ?1"),
          count_(db_, "SELECT count(*) FROM records WHERE list = ?1"),
          best_(db_,
                "SELECT r.id, r.score, r.name, r.level, r.submitted_at, r.address,"
                " coalesce(p.state = 'verified', 0) FROM records r"
                " LEFT JOIN replays p ON p.record_id = r.id"
                " WHERE r.list = ?1 AND (?3 = 0 OR p.state = 'verified')"
                " ORDER BY r.score DESC, r.id LIMIT ?2"),
          record_id_(db_,
                     "SELECT id FROM records WHERE list = ?1 AND name = ?2 AND score = ?3"
                     " AND level = ?4"),
          replay_of_(db_, "SELECT state = 'verified' OR bytes = ?2 FROM replays WHERE record_id = ?1"),
          put_replay_(db_,
                      "INSERT OR REPLACE INTO replays(record_id, bytes, platform, gameplay_version,"
                      " state, uploaded_at) VALUES(?1, ?2, ?3, ?4, 'pending', ?5)"),
          version_(db_, "PRAGMA data_version") {
        if (role == StoreRole::writer) checkpointer_ = std::make_unique<WalCheckpointer>(path);
    }

    std::vector<WriteOutcome> apply(const std::vector<const Write*>& writes) override {
        return in_transaction([&] {
            std::vector<WriteOutcome> outcomes;
            outcomes.reserve(writes.size());
            for (const Write* write : writes) {
                if (const auto* record = std::get_if<RecordWrite>(write))
                    outcomes.emplace_back(insert_record(*record));
                else if (const auto* upload = std::get_if<ReplayUpload>(write))
                    outcomes.emplace_back(insert_replay(*upload));
                else
                    outcomes.emplace_back(bump_counter(std::get<CounterHit>(*write).counter));
            }
            return outcomes;
        });
    }

    int64_t counter_total(const std::string& counter) override {
        return single_int(total_.reset().bind_text(1, counter));
    }
    int64_t record_count(const std::string& list) override {
        return single_int(count_.reset().bind_text(1, list));
    }

    std::vector<ScoreRecord> best_records(const std::string& list, int64_t limit,
                                          bool verified_only) override {
        std::vector<ScoreRecord> records;
        best_.reset().bind_text(1, list).bind(2, limit).bind(3, verified_only ? 1 : 0);
        while (best_.step())
            records.push_back({best_.column_int(0), best_.column_int(1), best_.column_bytes(2),
                               best_.column_int(3), best_.column_int(4), best_.column_bytes(5),
                               best_.column_int(6) != 0});
        return records;
    }

    // Per connection: changes whenever another connection commits, which is every change
    // this connection (a reader) can see.
    int64_t data_version() override { return single_int(version_.reset()); }

    std::optional<std::string> verified_replay(const std::string& list,
                                               int64_t record_id) override {
        Statement query = db_.prepare(
            "SELECT p.bytes FROM replays p JOIN records r ON r.id = p.record_id"
            " WHERE r.list = ?1 AND r.id = ?2 AND p.state = 'verified'");
        query.bind_text(1, list).bind(2, record_id);
        if (!query.step()) return std::nullopt;
        return query.column_bytes(0);
    }

    bool remove_record(const std::string& list, int64_t id) override {
        return in_transaction([&] {
            db_.prepare("DELETE FROM records WHERE list = ?1 AND id = ?2")
                .bind_text(1, list)
                .bind(2, id)
                .step();
            const bool removed = db_.changes() == 1;
            if (removed) db_.prepare("DELETE FROM replays WHERE record_id = ?1").bind(1, id).step();
            return removed;
        });
    }

    std::optional<ReplayJob> claim_replay(const std::string& claim,
                                          int64_t stale_claims_before) override {
        return in_transaction([&]() -> std::optional<ReplayJob> {
            Statement next = db_.prepare(
                "SELECT p.record_id, r.score, r.level, p.platform, p.gameplay_version, p.bytes"
                " FROM replays p JOIN records r ON r.id = p.record_id"
                " WHERE p.state = 'pending' OR (p.state = 'verifying' AND p.claimed_at < ?1)"
                " ORDER BY p.uploaded_at, p.record_id LIMIT 1");
            next.bind(1, stale_claims_before);
            if (!next.step()) return std::nullopt;
            ReplayJob job{next.column_int(0), next.column_int(1), next.column_int(2),
                          next.column_bytes(3), next.column_int(4), next.column_bytes(5)};
            db_.prepare(
                   "UPDATE replays SET state = 'verifying', claim = ?2, claimed_at = ?3"
                   " WHERE record_id = ?1")
                .bind(1, job.record_id)
                .bind_text(2, claim)
                .bind(3, static_cast<int64_t>(std::time(nullptr)))
                .step();
            return job;
        });
    }

    bool finish_replay(int64_t record_id, const std::string& claim, ReplayState state,
                       const std::string& detail) override {
        db_.prepare(
               "UPDATE replays SET state = ?3, detail = ?4, claim = ''"
               " WHERE record_id = ?1 AND claim = ?2 AND state = 'verifying'")
            .bind(1, record_id)
            .bind_text(2, claim)
            .bind_text(3, state_text(state))
            .bind_text(4, detail)
            .step();
        return db_.changes() == 1;
    }

    std::vector<ReplayInfo> replays(const std::string& list) override {
        Statement query = db_.prepare(
            "SELECT r.id, r.score, r.name, r.level, r.submitted_at, r.address, p.platform,"
            " p.gameplay_version, p.state, p.detail, p.uploaded_at, length(p.bytes)"
            " FROM replays p JOIN records r ON r.id = p.record_id WHERE r.list = ?1"
            " ORDER BY r.score DESC, r.id");
        query.bind_text(1, list);
        std::vector<ReplayInfo> result;
        while (query.step()) {
            const auto state = state_from_text(query.column_bytes(8));
            result.push_back({{query.column_int(0), query.column_int(1), query.column_bytes(2),
                               query.column_int(3), query.column_int(4), query.column_bytes(5),
                               state == ReplayState::verified},
                              query.column_bytes(6),
                              query.column_int(7),
                              state.value_or(ReplayState::failed),
                              query.column_bytes(9),
                              query.column_int(10),
                              query.column_int(11)});
        }
        return result;
    }

    bool requeue_replay(const std::string& list, int64_t record_id) override {
        db_.prepare(
               "UPDATE replays SET state = 'pending', detail = '', claim = ''"
               " WHERE record_id = (SELECT id FROM records WHERE list = ?1 AND id = ?2)")
            .bind_text(1, list)
            .bind(2, record_id)
            .step();
        return db_.changes() == 1;
    }

    bool add_ban(const Ban& ban) override {
        return change_ban("INSERT OR IGNORE INTO bans(list, kind, value) VALUES(?1, ?2, ?3)", ban);
    }
    bool lift_ban(const Ban& ban) override {
        return change_ban("DELETE FROM bans WHERE list = ?1 AND kind = ?2 AND value = ?3", ban);
    }

    std::vector<Ban> bans(const std::string& list) override {
        Statement query = db_.prepare(
            "SELECT kind, value FROM bans WHERE list = ?1 ORDER BY kind DESC, value");
        query.bind_text(1, list);
        std::vector<Ban> result;
        while (query.step())
            result.push_back({list, query.column_bytes(0) == "name" ? BanKind::name
                                                                     : BanKind::address,
                              query.column_bytes(1)});
        return result;
    }

private:
    WriteResult insert_record(const RecordWrite& w) {
        banned_.reset()
            .bind_text(1, w.list)
            .bind_blob(2, w.name)
            .bind_blob(3, w.address)
            .bind_blob(4, client_network(w.address));
        const bool banned = banned_.step();
        banned_.reset();
        if (banned) return WriteResult::banned;
        insert_.reset()
            .bind_text(1, w.list)
            .bind_blob(2, w.name)
            .bind(3, w.score)
            .bind(4, w.level)
            .bind(5, static_cast<int64_t>(std::time(nullptr)))
            .bind_text(6, w.address)
            .step();
        return db_.changes() == 1 ? WriteResult::stored : WriteResult::already_stored;
    }

    // The record first, as a write of it would go; then its replay waits for verification,
    // unless the record's replay was verified already or is this one.
    WriteResult insert_replay(const ReplayUpload& upload) {
        const RecordWrite& w = upload.record;
        const WriteResult record = insert_record(w);
        if (record == WriteResult::banned) return record;
        record_id_.reset().bind_text(1, w.list).bind_blob(2, w.name).bind(3, w.score).bind(4, w.level);
        const int64_t id = single_int(record_id_);
        replay_of_.reset().bind(1, id).bind_blob(2, upload.bytes);
        const bool kept = replay_of_.step() && replay_of_.column_int(0) != 0;
        replay_of_.reset();
        if (kept) return WriteResult::already_stored;
        put_replay_.reset()
            .bind(1, id)
            .bind_blob(2, upload.bytes)
            .bind_text(3, upload.platform)
            .bind(4, upload.gameplay_version)
            .bind(5, static_cast<int64_t>(std::time(nullptr)))
            .step();
        return WriteResult::stored;
    }

    // Runs `work` in a transaction of its own (the operator's and the verifier's connections).
    template <typename Work>
    std::invoke_result_t<Work&> in_transaction(Work work) {
        begin_.reset().step();
        try {
            auto result = work();
            commit_.reset().step();
            return result;
        } catch (...) {
            try {
                rollback_.reset().step();
            } catch (...) {
                // The failed statement may already have ended the transaction.
            }
            throw;
        }
    }

    int64_t bump_counter(const std::string& counter) {
        bump_.reset().bind_text(1, counter);
        bump_.step();
        const int64_t total = bump_.column_int(0);
        bump_.step();  // finish the statement so the transaction can commit
        return total;
    }

    // The first column of the first row, 0 when there is no row.
    static int64_t single_int(Statement& query) {
        const int64_t value = query.step() ? query.column_int(0) : 0;
        query.reset();
        return value;
    }

    bool change_ban(const char* sql, const Ban& ban) {
        db_.prepare(sql).bind_text(1, ban.list).bind_text(2, kind_text(ban.kind)).bind_blob(
            3, ban.value).step();
        return db_.changes() == 1;
    }

    std::unique_ptr<WriterLock> writer_lock_;  // taken before the file is opened
    Database db_;
    Statement begin_, commit_, rollback_, banned_, insert_, bump_, total_, count_, best_,
        record_id_, replay_of_, put_replay_, version_;
    std::unique_ptr<WalCheckpointer> checkpointer_;
};

}  // namespace

std::unique_ptr<ScoreStore> open_sqlite_store(const std::string& path, StoreRole role, Sync sync) {
    return std::make_unique<SqliteStore>(path, role, sync);
}

}  // namespace scored
