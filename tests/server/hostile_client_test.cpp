// The real program under every attack at once, on loopback, while a normal client keeps
// playing: nothing may stop it, no normal request may go unanswered or be answered wrongly,
// no answered write may be lost, and the log must stay readable.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "hostile_clients.h"
#include "server_process.h"

namespace scored {
namespace {

using namespace std::chrono_literals;
using testing::HostileClients;
using testing::ServerProcess;
using testing::TempDir;

TEST(ScoreServerUnderAttack, KeepsServingNormalClientsAndLosesNoAnsweredWrite) {
    TempDir dir;
    // A low descriptor limit, as a service manager might set, so the idle connections run the
    // server out of room for more.
    ServerProcess server(dir, "attacked.log", dir.file("scores.db"),
                         {"--head-timeout", "2", "--timeout", "2",
                          "--max-connections-per-address", "40",
                          // the attackers' 127.0.0.x count as separate networks, not one /24
                          "--ipv4-network", "32"},
                         /*descriptor_limit*/ 200);
    ASSERT_GT(server.port(), 0) << server.log();

    HostileClients attack({.port = server.port()});
    attack.start();
    const auto normal = HostileClients::normal_client(server.port(), "hostile", 8s);
    attack.stop();

    const auto log_end = [&server] {
        const std::string log = server.log();
        const size_t shown = std::min<size_t>(log.size(), 4000);
        return "\nthe end of the server's log:\n" + log.substr(log.size() - shown);
    };
    EXPECT_GT(normal.requests, 10);
    for (const std::string& failure : normal.failures) ADD_FAILURE() << failure;
    if (!normal.failures.empty()) ADD_FAILURE() << log_end();
    // Every trickling head was cut off at its deadline, long before the attack ended.
    EXPECT_EQ(attack.trickles_closed(), 30);

    // Still alive, and every write it answered "stored" is there.
    const std::string list =
        testing::exchange("127.0.0.1", server.port(), "/hostile", std::chrono::seconds(30));
    ASSERT_TRUE(list.starts_with("HTTP/1.1 200 OK")) << list.substr(0, 100) << log_end();
    std::set<int> listed;
    std::istringstream lines(list.substr(list.find("\r\n\r\n") + 4));
    for (std::string score, name, level; std::getline(lines, score) && std::getline(lines, name) &&
                                         std::getline(lines, level);)
        listed.insert(std::stoi(score));
    for (const int score : normal.stored_scores)
        EXPECT_TRUE(listed.contains(score)) << "answered write " << score << " lost";

    // One line per request at most, and no flood of repeated messages.
    const std::string log = server.log();
    size_t shortage_lines = 0;
    for (size_t at = log.find("out of file descriptors"); at != std::string::npos;
         at = log.find("out of file descriptors", at + 1))
        ++shortage_lines;
    EXPECT_LE(shortage_lines, 2u);
    EXPECT_LT(log.size(), 20u << 20);
    EXPECT_EQ(server.signal_and_wait(SIGTERM, 30s), 0) << "the server did not stop cleanly";
}

}  // namespace
}  // namespace scored
