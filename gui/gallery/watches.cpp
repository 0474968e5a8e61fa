/*
 * Compares freshly read texts with the remembered ones and reports the differences.
 */
#include "gallery/watches.h"

namespace gallery {

void Watches::add(std::string kind, std::function<std::string()> read) {
    // Must come before the move of `read`, which may leave it empty.
    std::string now = read();
    watches_.push_back({std::move(kind), std::move(read), std::move(now)});
}

void Watches::poll(const Report& report) {
    for (Watch& watch : watches_) {
        std::string now = watch.read();
        if (now == watch.last) continue;
        watch.last = std::move(now);
        report(watch.kind, watch.last);
    }
}

}  // namespace gallery
