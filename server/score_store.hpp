#pragma once
// The score database: records of named lists and named counters, and the statements the server
// and the operator commands run on it. Names are kept as the exact bytes the client sent.
#include <cstdint>
#include <string>
#include <vector>

#include "sqlite_handle.hpp"

namespace scored {

struct ScoreRecord {
    int64_t id = 0;
    int64_t score = 0;
    std::string name;
    int64_t level = 0;
    int64_t submitted_at = 0;  // Unix seconds
};

// How a commit reaches the disk. full: the log is synced at every commit, so a committed write
// survives a power cut. normal: synced only at checkpoints; a committed write survives the
// process being killed but the last ones may be lost in a power cut or an OS crash.
enum class Sync { full, normal };

// Sets the connection up for writing (WAL mode, the sync level) and creates the schema if needed.
void prepare_database(Database& db, Sync sync);

// The statements of the single writing connection.
class ScoreWriter {
public:
    explicit ScoreWriter(Database& db);
    void begin();
    void commit();
    void rollback();
    // False when the same (list, name, score, level) was stored before.
    bool insert_record(const std::string& list, const std::string& name, int64_t score,
                       int64_t level);
    // Adds one to the counter and answers the new total.
    int64_t bump_counter(const std::string& counter);

private:
    Database& db_;
    Statement begin_, commit_, rollback_, insert_, bump_;
};

// The statements of one reading connection.
class ScoreReader {
public:
    explicit ScoreReader(Database& db);
    int64_t record_count(const std::string& list);
    // Highest score first, earlier submissions first among equal scores.
    std::vector<ScoreRecord> best_records(const std::string& list, int64_t limit);
    // Changes whenever another connection commits: lets cached replies notice any change.
    int64_t data_version();

private:
    Statement count_, best_, version_;
};

bool remove_record(Database& db, const std::string& list, int64_t id);

}  // namespace scored
