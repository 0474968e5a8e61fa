#pragma once
// The SQLite store: one database file, written by one server process.
#include <memory>
#include <string>

#include "score_store.h"

namespace scored {

std::unique_ptr<ScoreStore> open_sqlite_store(const std::string& path, StoreRole role, Sync sync);

}  // namespace scored
