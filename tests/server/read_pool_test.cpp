// The reading threads and their connections: opened as the pool starts, so that a server whose
// clients later use up its descriptors still reads; one that could not open tries again.
#include "read_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include "server_test_support.h"

namespace scored {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;

// Whether each of `count` jobs got a connection, in the order they ran.
std::vector<bool> connections_given(ReadPool& pool, int count) {
    std::vector<bool> given;
    for (int i = 0; i < count; ++i) {
        std::promise<bool> got;
        auto answer = got.get_future();
        EXPECT_TRUE(pool.submit([&got](ScoreStore* store) { got.set_value(store != nullptr); }));
        EXPECT_EQ(answer.wait_for(60s), std::future_status::ready);
        given.push_back(answer.get());
    }
    return given;
}

TEST(ReadPool, ConnectionsOpenedAtTheStartOutlastTheDescriptors) {
    TempDir dir;
    const std::string path = dir.file("scores.db");
    const auto writer = open_store(path, StoreRole::writer, Sync::normal);
    std::atomic<int> opened = 0;
    std::atomic<bool> out_of_descriptors = false;
    ReadPool pool(
        [&]() {
            if (out_of_descriptors) throw std::runtime_error("Too many open files");
            auto store = open_store(path, StoreRole::reader, Sync::normal);
            ++opened;
            return store;
        },
        2, 16);
    for (const auto deadline = std::chrono::steady_clock::now() + 60s;
         opened < 2 && std::chrono::steady_clock::now() < deadline;)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(opened, 2) << "the threads did not open their connections as they started";
    out_of_descriptors = true;
    EXPECT_EQ(connections_given(pool, 6), std::vector<bool>(6, true));
}

TEST(ReadPool, AThreadThatCouldNotOpenTriesAgainWithItsNextJob) {
    TempDir dir;
    const std::string path = dir.file("scores.db");
    std::atomic<bool> reachable = false;
    ReadPool pool(
        [&]() {
            if (!reachable) throw std::runtime_error("cannot open the database");
            return open_store(path, StoreRole::reader, Sync::normal);
        },
        1, 16);
    EXPECT_EQ(connections_given(pool, 2), std::vector<bool>({false, false}));
    const auto writer = open_store(path, StoreRole::writer, Sync::normal);
    reachable = true;
    EXPECT_EQ(connections_given(pool, 2), std::vector<bool>({true, true}));
}

}  // namespace
}  // namespace scored
