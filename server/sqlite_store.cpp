#include "sqlite_store.h"

#include <ctime>
#include <stdexcept>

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
        "  PRIMARY KEY(list, kind, value)) WITHOUT ROWID;");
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
        case StoreRole::operator_tool: return Database::Mode::read_write;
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
                "SELECT id, score, name, level, submitted_at, address FROM records"
                " WHERE list = ?1 ORDER BY score DESC, id LIMIT ?2"),
          version_(db_, "PRAGMA data_version") {
        if (role == StoreRole::writer) checkpointer_ = std::make_unique<WalCheckpointer>(path);
    }

    std::vector<WriteOutcome> apply(const std::vector<const Write*>& writes) override {
        std::vector<WriteOutcome> outcomes;
        outcomes.reserve(writes.size());
        begin_.reset().step();
        try {
            for (const Write* write : writes) {
                if (const auto* record = std::get_if<RecordWrite>(write))
                    outcomes.emplace_back(insert_record(*record));
                else
                    outcomes.emplace_back(bump_counter(std::get<CounterHit>(*write).counter));
            }
            commit_.reset().step();
        } catch (...) {
            try {
                rollback_.reset().step();
            } catch (...) {
                // The failed statement may already have ended the transaction.
            }
            throw;
        }
        return outcomes;
    }

    int64_t counter_total(const std::string& counter) override {
        return single_int(total_.reset().bind_text(1, counter));
    }
    int64_t record_count(const std::string& list) override {
        return single_int(count_.reset().bind_text(1, list));
    }

    std::vector<ScoreRecord> best_records(const std::string& list, int64_t limit) override {
        std::vector<ScoreRecord> records;
        best_.reset().bind_text(1, list).bind(2, limit);
        while (best_.step())
            records.push_back({best_.column_int(0), best_.column_int(1), best_.column_bytes(2),
                               best_.column_int(3), best_.column_int(4), best_.column_bytes(5)});
        return records;
    }

    // Per connection: changes whenever another connection commits, which is every change
    // this connection (a reader) can see.
    int64_t data_version() override { return single_int(version_.reset()); }

    bool remove_record(const std::string& list, int64_t id) override {
        db_.prepare("DELETE FROM records WHERE list = ?1 AND id = ?2")
            .bind_text(1, list)
            .bind(2, id)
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
        version_;
    std::unique_ptr<WalCheckpointer> checkpointer_;
};

}  // namespace

std::unique_ptr<ScoreStore> open_sqlite_store(const std::string& path, StoreRole role, Sync sync) {
    return std::make_unique<SqliteStore>(path, role, sync);
}

}  // namespace scored
