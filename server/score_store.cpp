#include "score_store.hpp"

#include <ctime>

namespace scored {

void prepare_database(Database& db, Sync sync) {
    // WAL lets readers run beside the writer, and group commit keeps the number of syncs low
    // even with a sync at every commit.
    db.execute(sync == Sync::full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
    db.execute(
        "PRAGMA journal_mode=WAL;"
        "CREATE TABLE IF NOT EXISTS records("
        "  id INTEGER PRIMARY KEY,"
        "  list TEXT NOT NULL,"
        "  name BLOB NOT NULL,"
        "  score INTEGER NOT NULL,"
        "  level INTEGER NOT NULL,"
        "  submitted_at INTEGER NOT NULL,"
        "  UNIQUE(list, name, score, level));"
        "CREATE INDEX IF NOT EXISTS records_by_rank ON records(list, score DESC, id);"
        "CREATE TABLE IF NOT EXISTS counters("
        "  name TEXT PRIMARY KEY,"
        "  total INTEGER NOT NULL) WITHOUT ROWID;");
}

ScoreWriter::ScoreWriter(Database& db)
    : db_(db),
      begin_(db, "BEGIN IMMEDIATE"),
      commit_(db, "COMMIT"),
      rollback_(db, "ROLLBACK"),
      insert_(db,
              "INSERT OR IGNORE INTO records(list, name, score, level, submitted_at)"
              " VALUES(?1, ?2, ?3, ?4, ?5)"),
      bump_(db,
            "INSERT INTO counters(name, total) VALUES(?1, 1)"
            " ON CONFLICT(name) DO UPDATE SET total = total + 1 RETURNING total") {}

void ScoreWriter::begin() {
    begin_.reset().step();
}
void ScoreWriter::commit() {
    commit_.reset().step();
}
void ScoreWriter::rollback() {
    rollback_.reset().step();
}

bool ScoreWriter::insert_record(const std::string& list, const std::string& name, int64_t score,
                                int64_t level) {
    insert_.reset()
        .bind_text(1, list)
        .bind_blob(2, name)
        .bind(3, score)
        .bind(4, level)
        .bind(5, static_cast<int64_t>(std::time(nullptr)))
        .step();
    return db_.changes() == 1;
}

int64_t ScoreWriter::bump_counter(const std::string& counter) {
    bump_.reset().bind_text(1, counter);
    bump_.step();
    const int64_t total = bump_.column_int(0);
    bump_.step();  // finish the statement so the transaction can commit
    return total;
}

ScoreReader::ScoreReader(Database& db)
    : count_(db, "SELECT count(*) FROM records WHERE list = ?1"),
      best_(db,
            "SELECT id, score, name, level, submitted_at FROM records WHERE list = ?1"
            " ORDER BY score DESC, id LIMIT ?2"),
      version_(db, "PRAGMA data_version") {}

int64_t ScoreReader::record_count(const std::string& list) {
    count_.reset().bind_text(1, list).step();
    const int64_t count = count_.column_int(0);
    count_.reset();
    return count;
}

std::vector<ScoreRecord> ScoreReader::best_records(const std::string& list, int64_t limit) {
    std::vector<ScoreRecord> records;
    best_.reset().bind_text(1, list).bind(2, limit);
    while (best_.step())
        records.push_back({best_.column_int(0), best_.column_int(1), best_.column_bytes(2),
                           best_.column_int(3), best_.column_int(4)});
    return records;
}

int64_t ScoreReader::data_version() {
    version_.reset().step();
    const int64_t version = version_.column_int(0);
    version_.reset();
    return version;
}

bool remove_record(Database& db, const std::string& list, int64_t id) {
    db.prepare("DELETE FROM records WHERE list = ?1 AND id = ?2")
        .bind_text(1, list)
        .bind(2, id)
        .step();
    return db.changes() == 1;
}

}  // namespace scored
