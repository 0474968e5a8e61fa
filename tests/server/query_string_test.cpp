/*
 * Checks that parse_query_string splits and percent-decodes a query exactly, and that malformed
 * escapes and repeated keys give a non-empty error.
 */
#include "query_string.h"

#include <gtest/gtest.h>

namespace scored {
namespace {

TEST(QueryString, KeepsPlusAndDecodesEveryByteExactly) {
    const QueryString query = parse_query_string("f=main&n=A+B%E9%5b%00x&s=%31%32&l=");
    ASSERT_EQ(query.error, "");
    EXPECT_EQ(query.values.at("f"), "main");
    // The length 7 keeps the decoded zero byte, where a plain literal would end.
    EXPECT_EQ(query.values.at("n"), std::string("A+B\xE9[\0x", 7));
    EXPECT_EQ(query.values.at("s"), "12");
    EXPECT_EQ(query.values.at("l"), "");
}

TEST(QueryString, RefusesMalformedEscapesAndRepeatedKeys) {
    for (const char* bad : {"n=%", "n=%4", "n=%G1", "n=ab%", "a=1&a=2", "%zz=1"})
        EXPECT_NE(parse_query_string(bad).error, "") << bad;
}

}  // namespace
}  // namespace scored
