/*
 * Checks the random numbers of kit/time.h: a seed fixes the whole sequence, integer draws can
 * reach both bounds, and float draws stay below the upper one.
 */
#include <gtest/gtest.h>

#include <vector>

#include "kit/time.h"

namespace {
std::vector<double> draws(int seed) {
    kit::seed_rnd(seed);
    std::vector<double> values;
    // Integer and float draws take turns, so the replay covers a sequence that mixes both kinds.
    for (int i = 0; i < 20; ++i) values.push_back(i % 2 ? kit::rnd_float(0, 1) : kit::rnd_int(-1000, 1000));
    return values;
}
}  // namespace

TEST(Random, TheSameSeedReplaysTheSameNumbersAndZeroMeans4660) {
    EXPECT_EQ(draws(99), draws(99));
    EXPECT_NE(draws(99), draws(100));
    EXPECT_EQ(draws(0), draws(4660));
}

TEST(Random, IntegersIncludeBothBoundsGivenInEitherOrder) {
    kit::seed_rnd(7);
    bool saw_low = false, saw_high = false;
    for (int i = 0; i < 2000; ++i) {
        const int v = i % 2 ? kit::rnd_int(3, -2) : kit::rnd_int(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LE(v, 3);
        saw_low |= v == -2;
        saw_high |= v == 3;
    }
    EXPECT_TRUE(saw_low);
    EXPECT_TRUE(saw_high);
    EXPECT_EQ(kit::rnd_int(5, 5), 5);
}

TEST(Random, FloatsRunFromTheLowerBoundUpToTheUpper) {
    kit::seed_rnd(11);
    // Both start outside the range on the wrong side, so the first draw replaces them.
    double lowest = 10, highest = -10;
    for (int i = 0; i < 5000; ++i) {
        // The bounds are passed upper first, so this also covers swapped arguments.
        const double v = kit::rnd_float(2.5, -1.5);
        ASSERT_GE(v, -1.5);
        ASSERT_LT(v, 2.5);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    EXPECT_LT(lowest, -1.4);
    EXPECT_GT(highest, 2.4);
}
