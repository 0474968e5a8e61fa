#pragma once
// The SQLite store: one database file, written by one server process.
#include <chrono>
#include <memory>
#include <string>

#include "score_store.h"

namespace scored {

// `timeout`: how long a statement waits for a lock another connection holds.
std::unique_ptr<ScoreStore> open_sqlite_store(const std::string& path, StoreRole role, Sync sync,
                                              std::chrono::milliseconds timeout);

}  // namespace scored
