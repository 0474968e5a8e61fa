#include "refusal_log.h"

#include <vector>

namespace scored {
namespace {

std::string seconds_text(std::chrono::steady_clock::duration interval) {
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(interval).count());
}

}  // namespace

RefusalLog::RefusalLog(Write write, Clock::duration interval, size_t max_tracked)
    : write_(std::move(write)), interval_(interval), max_tracked_(max_tracked) {}

void RefusalLog::note(const std::string& client, int status, std::string_view reason,
                      Clock::time_point now) {
    const std::string cause = " refused " + std::to_string(status) + ": " + std::string(reason);
    std::string line = client + cause;
    {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(line);
        if (it == entries_.end() && entries_.size() >= max_tracked_) {
            line = "(other clients)" + cause;
            it = entries_.find(line);
        }
        if (it != entries_.end()) {
            ++it->second.repeats;
            return;
        }
        entries_.emplace(line, Entry{now, 0});
        if (next_flush_ == Clock::time_point{} || now + interval_ < next_flush_)
            next_flush_ = now + interval_;
    }
    write_(line);
}

void RefusalLog::flush(Clock::time_point now) {
    std::vector<std::string> lines;
    {
        std::lock_guard lock(mutex_);
        if (next_flush_ == Clock::time_point{} || now < next_flush_) return;
        next_flush_ = {};
        for (auto it = entries_.begin(); it != entries_.end();) {
            Entry& entry = it->second;
            if (now - entry.since < interval_) {
                if (next_flush_ == Clock::time_point{} || entry.since + interval_ < next_flush_)
                    next_flush_ = entry.since + interval_;
                ++it;
                continue;
            }
            if (entry.repeats == 0) {
                it = entries_.erase(it);
                continue;
            }
            // A flood goes on: its count now, and the next one an interval later.
            lines.push_back(it->first + " (" + std::to_string(entry.repeats) +
                            " more in the last " + seconds_text(now - entry.since) + " s)");
            entry = {now, 0};
            if (next_flush_ == Clock::time_point{} || now + interval_ < next_flush_)
                next_flush_ = now + interval_;
            ++it;
        }
    }
    for (const std::string& line : lines) write_(line);
}

}  // namespace scored
