#pragma once
// The PostgreSQL store: one database shared by any number of server processes. Every value
// reaches SQL as a bound parameter; a lost connection is re-opened on the next call.
#include <chrono>
#include <memory>
#include <string>

#include "score_store.h"

namespace scored {

// `password`, when not empty, goes to libpq as its own parameter, outside the URL.
std::unique_ptr<ScoreStore> open_postgres_store(const std::string& url, StoreRole role, Sync sync,
                                                const std::string& password,
                                                std::chrono::milliseconds timeout);

}  // namespace scored
