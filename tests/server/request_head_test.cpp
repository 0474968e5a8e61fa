// The request head reader: what it accepts, and each way of framing a request that a proxy in
// front could read differently, which it refuses.
#include "request_head.h"

#include <gtest/gtest.h>

namespace scored {
namespace {

using Status = HeadParse::Status;

TEST(RequestHead, ReadsMethodTargetAndConnectionHandling) {
    // The trailing "GET /next" stands for a second request already in the buffer, which must
    // neither spoil the first head nor count towards it. The two forwarded-for fields differ in
    // case, yet are joined in arrival order with a comma and a space.
    const HeadParse p = parse_request_head(
        "GET /net_getsize.php?s=main HTTP/1.1\r\nHost: x\r\nX-Forwarded-For: 1.2.3.4\r\n"
        "x-forwarded-for: 5.6.7.8\r\n\r\nGET /next",
        8192);
    ASSERT_EQ(p.status, Status::complete) << p.error;
    EXPECT_EQ(p.head.method, "GET");
    EXPECT_EQ(p.head.target, "/net_getsize.php?s=main");
    EXPECT_TRUE(p.head.keep_alive);
    EXPECT_EQ(p.head.forwarded_for, "1.2.3.4, 5.6.7.8");
    // The expected size is taken from the same text without "GET /next", so head_bytes covers the
    // closing blank line and stops where the next request begins.
    EXPECT_EQ(std::string("GET /net_getsize.php?s=main HTTP/1.1\r\nHost: x\r\nX-Forwarded-For: "
                          "1.2.3.4\r\nx-forwarded-for: 5.6.7.8\r\n\r\n")
                  .size(),
              p.head_bytes);

    struct Case {
        const char* head;
        bool keep_alive;
    };
    // HTTP/1.1 stays open unless told to close, HTTP/1.0 the reverse. Connection options match in
    // any case and anywhere in a comma-separated list, so "upgrade, CLOSE" closes.
    for (const Case& c : std::initializer_list<Case>{
             {"GET / HTTP/1.1\r\nConnection: close\r\n\r\n", false},
             {"GET / HTTP/1.0\r\n\r\n", false},
             {"GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", true},
             {"GET / HTTP/1.1\r\nConnection: upgrade, CLOSE\r\n\r\n", false},
         }) {
        const HeadParse parsed = parse_request_head(c.head, 8192);
        ASSERT_EQ(parsed.status, Status::complete) << c.head;
        EXPECT_EQ(parsed.head.keep_alive, c.keep_alive) << c.head;
    }
}

TEST(RequestHead, WaitsForTheBlankLineAndRefusesWhatCouldBeFramedTwoWays) {
    EXPECT_EQ(parse_request_head("GET / HTTP/1.1\r\nHost: x\r\n", 8192).status, Status::incomplete);
    // 9000 bytes with no blank line exceed the 8192 limit, so the answer is bad; incomplete would
    // keep a caller reading without end.
    EXPECT_EQ(parse_request_head(std::string(9000, 'a'), 8192).status, Status::bad);

    // Repeated Content-Length is refused even when the values agree, and chunked even on its own.
    // In "\x01z" the z ends the hex escape; a hex digit there would be absorbed into it.
    for (const std::string head : {
             "GET / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n",
             "GET / HTTP/1.1\r\nTransfer-Encoding: gzip, chunked\r\n\r\n",
             "GET / HTTP/1.1\r\nContent-Length: 0\r\nContent-Length: 0\r\n\r\n",
             "GET / HTTP/1.1\r\nContent-Length: -1\r\n\r\n",
             "GET / HTTP/1.1\r\nContent-Length: 1 2\r\n\r\n",
             "GET / HTTP/1.1\r\nHost: a\r\n folded\r\n\r\n",
             "GET / HTTP/1.1\r\nBad Name: a\r\n\r\n",
             "GET / HTTP/1.1\r\nNoColon\r\n\r\n",
             "GET / HTTP/1.1\r\nX: a\x01z\r\n\r\n",
             "GET /a b HTTP/1.1\r\n\r\n",
             "GET /\x7f HTTP/1.1\r\n\r\n",
             "GET http://host/ HTTP/1.1\r\n\r\n",
             "GET / HTTP/2.0\r\n\r\n",
             "G(T / HTTP/1.1\r\n\r\n",
             "GET  / HTTP/1.1\r\n\r\n",
         }) {
        const HeadParse parsed = parse_request_head(head, 8192);
        EXPECT_EQ(parsed.status, Status::bad) << head;
        // The error text must stay on one line, even when the refused head contains line breaks.
        EXPECT_EQ(parsed.error.find_first_of("\r\n"), std::string::npos) << parsed.error;
    }
}

}  // namespace
}  // namespace scored
