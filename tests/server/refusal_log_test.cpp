// Refusals in the log: the first of a cause from a client at once, its repeats as one count per
// interval, and no more lines or memory however many clients flood.
#include "refusal_log.h"

#include <gtest/gtest.h>

#include <vector>

namespace scored {
namespace {

using namespace std::chrono_literals;

TEST(RefusalLog, OneLinePerCauseClientAndInterval) {
    std::vector<std::string> lines;
    RefusalLog log([&](const std::string& line) { lines.push_back(line); }, 10s);
    const auto start = RefusalLog::Clock::time_point{} + 1h;

    for (int i = 0; i < 50; ++i) log.note("10.0.0.1", 400, "Transfer-Encoding is not accepted", start + i * 10ms);
    log.note("10.0.0.1", 413, "request body too large", start);
    log.note("10.0.0.2", 400, "Transfer-Encoding is not accepted", start);
    log.flush(start + 9s);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "10.0.0.1 refused 400: Transfer-Encoding is not accepted",
                         "10.0.0.1 refused 413: request body too large",
                         "10.0.0.2 refused 400: Transfer-Encoding is not accepted",
                     }));
    // The interval ends: the repeats are told, the single ones are forgotten.
    log.flush(start + 10s);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3],
              "10.0.0.1 refused 400: Transfer-Encoding is not accepted (49 more in the last 10 s)");
    // The flood goes on: one count a interval; once it stops, one last count and nothing more.
    for (int i = 0; i < 5; ++i) log.note("10.0.0.1", 400, "Transfer-Encoding is not accepted", start + 11s);
    log.flush(start + 15s);
    EXPECT_EQ(lines.size(), 4u);
    log.flush(start + 20s);
    log.flush(start + 30s);
    log.flush(start + 40s);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[4],
              "10.0.0.1 refused 400: Transfer-Encoding is not accepted (5 more in the last 10 s)");
    log.note("10.0.0.1", 400, "Transfer-Encoding is not accepted", start + 41s);
    EXPECT_EQ(lines.size(), 6u) << "after a quiet interval, a refusal is logged at once again";
}

TEST(RefusalLog, ManyClientsAreCountedTogetherPastTheBound) {
    std::vector<std::string> lines;
    RefusalLog log([&](const std::string& line) { lines.push_back(line); }, 10s, /*max_tracked*/ 3);
    const auto start = RefusalLog::Clock::time_point{} + 1h;
    for (int i = 0; i < 1000; ++i) log.note("10.0." + std::to_string(i / 256) + "." + std::to_string(i % 256), 429, "too many connections from this address", start);
    log.flush(start + 10s);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "10.0.0.0 refused 429: too many connections from this address",
                         "10.0.0.1 refused 429: too many connections from this address",
                         "10.0.0.2 refused 429: too many connections from this address",
                         "(other clients) refused 429: too many connections from this address",
                         "(other clients) refused 429: too many connections from this address (996 more in the last 10 s)",
                     }));
}

}  // namespace
}  // namespace scored
