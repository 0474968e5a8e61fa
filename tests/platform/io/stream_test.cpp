// File streams: lines, integers, bytes, end of data, open modes, and null streams.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "kit/stream.h"
#include "temp_dir.h"

namespace kit {
namespace {

// Reads with the standard library rather than the kit's streams, so the checks see the raw bytes
// on disk. A file that cannot be opened gives an empty string.
std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file_bytes(const std::string& path, const std::string& bytes) {
    // The temporary is destroyed at the end of the statement, which flushes and closes the file
    // before a test opens it.
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(StreamTest, LinesAndIntsRoundTripWithCrLfAndLittleEndian) {
    test::TempDir dir;
    const std::string path = dir.file("record.dat");
    {
        const StreamRef out = open_stream(path, false, true);
        ASSERT_NE(out, nullptr);
        write_int(out, 0x01020304);
        write_line(out, "PLAYER one");
        write_int(out, -2);
        write_line(out, "");
        close_stream(out);
    }
    // The 22 bytes are 4 for the first integer, 12 for the line with its CR LF, 4 for -2
    // (0xFFFFFFFE, lowest byte first) and 2 for the empty line.
    EXPECT_EQ(file_bytes(path), std::string("\x04\x03\x02\x01PLAYER one\r\n\xFE\xFF\xFF\xFF\r\n", 22));

    const StreamRef in = open_stream(path);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(read_int(in), 0x01020304);
    EXPECT_EQ(read_line(in), "PLAYER one");
    EXPECT_FALSE(stream_eof(in));
    EXPECT_EQ(read_int(in), -2);
    EXPECT_EQ(read_line(in), "");
    // The end is reported as soon as the last byte has been taken, without a failed read first.
    // Reads past it give zero and an empty line, so only stream_eof tells them from real data.
    EXPECT_TRUE(stream_eof(in));
    EXPECT_EQ(read_int(in), 0);
    EXPECT_EQ(read_line(in), "");
}

TEST(StreamTest, ReadLineEndsAtLfAndDropsOnlyTheCrBeforeIt) {
    test::TempDir dir;
    const std::string path = dir.file("lines.txt");
    write_file_bytes(path, "unix\nmid\rcr\r\n\r\nlast without end");
    const StreamRef in = open_stream(path);
    EXPECT_EQ(read_line(in), "unix");
    // A CR in the middle of a line is content; only one directly before the LF belongs to the line
    // end.
    EXPECT_EQ(read_line(in), "mid\rcr");
    EXPECT_EQ(read_line(in), "");
    EXPECT_FALSE(stream_eof(in));
    EXPECT_EQ(read_line(in), "last without end");
    EXPECT_TRUE(stream_eof(in));
}

TEST(StreamTest, ReadIntWithFewerThanFourBytesLeftGivesZero) {
    test::TempDir dir;
    const std::string path = dir.file("short.dat");
    // The length is given because the literal holds NUL bytes, at which a plain C string would
    // stop.
    write_file_bytes(path, std::string("\x05\x00\x00\x00\x07\x00", 6));
    const StreamRef in = open_stream(path);
    EXPECT_EQ(read_int(in), 5);
    // The two bytes left, 07 00, give 0 and not 7, and they are used up: the stream is at its end
    // afterwards.
    EXPECT_EQ(read_int(in), 0);
    EXPECT_TRUE(stream_eof(in));
}

TEST(StreamTest, TextIsOneBytePerCharacterInStreams) {
    test::TempDir dir;
    const std::string path = dir.file("latin1.txt");
    const StreamRef out = open_stream(path, false, true);
    write_line(out, "caf\u00e9 \u00ff");
    write_line(out, "euro \u20ac, bad \xff\xc3 end");  // out of range and malformed UTF-8
    // A sequence cut short is one character, as the program counts and draws it; stray
    // continuation bytes are one each.
    write_line(out, "cut \xe2\x82 short, stray \x82\x82 end");
    close_stream(out);
    // Characters up to U+00FF become their one byte, as C3 A9 becomes E9, and the euro sign lies
    // above that range. In the second line FF can never start a character and C3 lacks its second
    // byte, so each becomes its own question mark.
    EXPECT_EQ(file_bytes(path), "caf\xE9 \xFF\r\neuro ?, bad ?? end\r\ncut ? short, stray ?? end\r\n");

    const StreamRef in = open_stream(path);
    EXPECT_EQ(read_line(in), "caf\u00e9 \u00ff");
}

TEST(StreamTest, EveryByteExceptLineEndsSurvivesARoundTrip) {
    test::TempDir dir;
    const std::string path = dir.file("all.bin");
    std::string bytes;
    for (int b = 1; b < 256; ++b)
        if (b != '\n' && b != '\r') bytes += static_cast<char>(b);
    write_file_bytes(path, bytes + "\n");

    const StreamRef in = open_stream(path);
    // In memory the text is UTF-8: the 125 bytes below 0x80 stay single and the 128 above double,
    // so 253 bytes become 381. Writing has to turn them back.
    const std::string text = read_line(in);
    const StreamRef out = open_stream(dir.file("copy.bin"), false, true);
    write_line(out, text);
    close_stream(out);
    EXPECT_EQ(file_bytes(dir.file("copy.bin")), bytes + "\r\n");
}

TEST(StreamTest, OpenModes) {
    test::TempDir dir;
    const std::string path = dir.file("modes.dat");
    EXPECT_EQ(open_stream(path), nullptr) << "reading needs an existing file";
    EXPECT_EQ(open_stream(path, true, true), nullptr) << "update needs an existing file";
    EXPECT_EQ(open_stream(dir.path().string()), nullptr) << "a directory is not a stream";
    // With neither reading nor writing asked for there is no stream.
    EXPECT_EQ(open_stream(path, false, false), nullptr);

    write_file_bytes(path, "0123456789");
    const StreamRef writer = open_stream(path, false, true);
    ASSERT_NE(writer, nullptr);
    write_bytes(writer, "ab", 2);
    close_stream(writer);
    EXPECT_EQ(file_bytes(path), "ab") << "writing alone truncates";

    const StreamRef update = open_stream(path, true, true);
    ASSERT_NE(update, nullptr);
    char first = 0;
    EXPECT_EQ(read_bytes(update, &first, 1), 1u);
    EXPECT_EQ(first, 'a');
    // The read moved the position to 1, so XYZ replaces the b and extends the file from two bytes
    // to four.
    EXPECT_EQ(write_bytes(update, "XYZ", 3), 3u);
    close_stream(update);
    EXPECT_EQ(file_bytes(path), "aXYZ") << "update keeps the content and writes at the position";
}

TEST(StreamTest, ClosedAndNullStreamsAreHarmless) {
    test::TempDir dir;
    const std::string path = dir.file("closed.dat");
    write_file_bytes(path, "data\n");
    // The reference stays non-null after the close, so the loop covers both a closed stream object
    // and no object at all.
    const StreamRef closed = open_stream(path);
    close_stream(closed);

    for (const StreamRef& stream : {closed, StreamRef{}}) {
        char byte = 0;
        EXPECT_TRUE(stream_eof(stream));
        EXPECT_EQ(read_line(stream), "");
        EXPECT_EQ(read_int(stream), 0);
        EXPECT_EQ(read_bytes(stream, &byte, 1), 0u);
        EXPECT_EQ(write_bytes(stream, "x", 1), 0u);
        write_line(stream, "ignored");
        write_int(stream, 1);
        EXPECT_TRUE(close_stream(stream)) << "closing again loses nothing";
    }
    // The writes through the closed stream must not have reached the file.
    EXPECT_EQ(file_bytes(path), "data\n");
}

TEST(StreamTest, LoadBytesReadsTheWholeFileOrNothing) {
    test::TempDir dir;
    const std::string path = dir.file("whole.bin");
    std::string content(200'000, '\0');
    // Since 7 is odd, the pattern runs through all 256 byte values before it repeats, NUL and line
    // ends included, so translated or dropped bytes would show.
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
    write_file_bytes(path, content);

    const auto loaded = load_bytes(path);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(std::string(loaded->begin(), loaded->end()), content);
    // A missing file gives no value, which callers can tell from an empty file.
    EXPECT_FALSE(load_bytes(dir.file("absent.bin")).has_value());
}

}  // namespace
}  // namespace kit
