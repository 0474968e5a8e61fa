/*
 * Checks how leniently a leading number is read from text, and that XOR with the length scrambles
 * a text and restores it.
 */
#include <gtest/gtest.h>

#include "frontend/descramble.h"
#include "frontend/text_number.h"

using quorvane::descramble;
using quorvane::parse_leading_int;

TEST(TextNumber, ReadsTheLeadingWholeNumber) {
    // One sign may stand directly before the digits, and values out of range stop at the int
    // limits.
    const std::pair<const char*, int> cases[] = {
        {"120", 120},   {"0120", 120},  {"  42abc", 42}, {"-7", -7},      {"+9", 9},
        {"abc", 0},     {"", 0},        {"- 5", 0},      {"--5", 0},      {"\t3\r", 3},
        {"99999999999", 2147483647},    {"-99999999999", -2147483647 - 1},
    };
    for (auto [text, value] : cases) EXPECT_EQ(parse_leading_int(text), value) << '"' << text << '"';
}

TEST(Descramble, XorsEachCharacterWithTheLengthAndUndoesItself) {
    // The length is 3, so "A" and "B" swap and "C" becomes "@".
    EXPECT_EQ(descramble("ABC"), std::string("B") + "A" + "@");
    const std::string name = "NOVA";
    std::string stored;
    for (char c : name) stored += static_cast<char>(c ^ 4);
    EXPECT_EQ(descramble(name), stored);
    EXPECT_EQ(descramble(descramble("Zoë [7]")), "Zoë [7]");
    EXPECT_EQ(descramble(""), "");
}

TEST(Descramble, CompileTimeTextsRestore) {
    // constexpr makes the compiler do the scrambling; only restore() gives the readable text.
    constexpr quorvane::ScrambledText hidden("quorvane_online");
    EXPECT_EQ(hidden.restore(), "quorvane_online");
    EXPECT_NE(std::string(hidden.bytes.data(), hidden.bytes.size()), "quorvane_online");
}
