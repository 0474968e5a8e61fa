#pragma once
// Log lines for the requests and connections the HTTP front refuses itself (a malformed head, a
// body too large, a client or the server over its connection limit). The first refusal of each
// cause from each client is logged at once; its repeats within the interval are counted and
// told in one line when the interval ends, so a flood costs a line per cause, client and
// interval rather than one per request. Memory is bounded: past `max_tracked` causes and
// clients, further clients are counted together.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace scored {

class RefusalLog {
public:
    using Clock = std::chrono::steady_clock;
    using Write = std::function<void(const std::string& line)>;
    static constexpr size_t default_max_tracked = 10'000;

    RefusalLog(Write write, Clock::duration interval, size_t max_tracked = default_max_tracked);

    // `client` is an address as the front knows it; `reason` a fixed text, never client input.
    void note(const std::string& client, int status, std::string_view reason,
              Clock::time_point now = Clock::now());
    // Tells the repeats of every interval that has ended. Cheap when called often.
    void flush(Clock::time_point now = Clock::now());

private:
    struct Entry {
        Clock::time_point since;
        int64_t repeats = 0;
    };

    const Write write_;
    const Clock::duration interval_;
    const size_t max_tracked_;
    std::mutex mutex_;
    std::map<std::string, Entry> entries_;  // by the line's text: client, status and reason
    Clock::time_point next_flush_{};
};

}  // namespace scored
