#include "score_store.h"

#include "postgres_store.h"
#include "sqlite_store.h"

namespace scored {

bool is_postgres_location(const std::string& location) {
    return location.starts_with("postgresql://") || location.starts_with("postgres://");
}

std::string without_password(const std::string& location) {
    if (!is_postgres_location(location)) return location;
    std::string shown = location;
    // postgresql://user:password@host/...
    const size_t authority = shown.find("://") + 3;
    const size_t at = shown.find('@', authority);
    const size_t colon = shown.find(':', authority);
    if (at != std::string::npos && colon < at) shown.replace(colon + 1, at - colon - 1, "***");
    // ...?password=secret&...
    for (size_t key = shown.find("password=", authority); key != std::string::npos;
         key = shown.find("password=", key + 1)) {
        const size_t value = key + 9;
        shown.replace(value, shown.find('&', value) - value, "***");
    }
    return shown;
}

std::unique_ptr<ScoreStore> open_store(const std::string& location, StoreRole role, Sync sync,
                                       const std::string& password,
                                       std::chrono::milliseconds timeout) {
    return is_postgres_location(location) ? open_postgres_store(location, role, sync, password, timeout)
                                          : open_sqlite_store(location, role, sync);
}

}  // namespace scored
