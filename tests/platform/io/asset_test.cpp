// The asset registry, "incbin::" streams and the files this test executable embeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "kit/assets.h"
#include "kit/stream.h"

namespace kit {
namespace {

// Reads the original file at run time, to compare with the copy built into the program. A file
// that cannot be opened gives an empty list, so callers must check for that.
std::vector<std::uint8_t> fixture_bytes(const std::string& name) {
    std::ifstream in(std::string(KIT_IO_FIXTURES "/embedded/") + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads byte by byte until a read returns nothing, without needing to know the length beforehand.
std::string read_all(const StreamRef& stream) {
    std::string text;
    char byte = 0;
    while (read_bytes(stream, &byte, 1) == 1) text += byte;
    return text;
}

TEST(AssetTest, RegisteredBytesAreFoundWithoutACopyAndReplacedByALaterRegistration) {
    // Static, because find_asset hands back this very address: registered bytes have to outlive
    // their use in the registry.
    static const char first[] = "first";
    static const char second[] = "second";
    register_asset("Sounds/Click.ogg", first, 5);
    EXPECT_EQ(find_asset("Sounds/Click.ogg").data(), reinterpret_cast<const std::uint8_t*>(first));
    register_asset("Sounds/Click.ogg", second, 6);
    const auto found = find_asset("Sounds/Click.ogg");
    EXPECT_EQ(found.data(), reinterpret_cast<const std::uint8_t*>(second));
    EXPECT_EQ(found.size(), 6u);
    EXPECT_TRUE(find_asset("Sounds/Other.ogg").empty());
}

TEST(AssetTest, IncbinPrefixIgnoresCaseButTheNameDoesNot) {
    static const char bytes[] = "jpeg bytes\nline two";
    // The size leaves out the terminating zero, which is not part of the asset.
    register_asset("Gfx/FlashScreen.jpg", bytes, sizeof bytes - 1);

    for (const char* url : {"incbin::Gfx/FlashScreen.jpg", "Incbin::Gfx/FlashScreen.jpg", "INCBIN::Gfx/FlashScreen.jpg"}) {
        const StreamRef stream = open_stream(url);
        ASSERT_NE(stream, nullptr) << url;
        EXPECT_EQ(read_line(stream), "jpeg bytes") << url;
        EXPECT_EQ(read_line(stream), "line two") << url;
        // The last line has no line break, and the stream is at its end right after reading it.
        EXPECT_TRUE(stream_eof(stream)) << url;
    }
    // Only the prefix is matched without regard to case; the name after it is a different asset
    // when its case differs.
    EXPECT_EQ(open_stream("incbin::gfx/flashscreen.jpg"), nullptr);
    EXPECT_EQ(open_stream("incbin::Gfx/Missing.jpg"), nullptr);
    EXPECT_EQ(open_stream("incbin::Gfx/FlashScreen.jpg", true, true), nullptr) << "assets are read-only";
    EXPECT_EQ(open_stream("incbin::Gfx/FlashScreen.jpg", false, true), nullptr) << "assets are read-only";

    const auto loaded = load_bytes("incbin::Gfx/FlashScreen.jpg");
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(std::string(loaded->begin(), loaded->end()), bytes);
}

TEST(AssetTest, EmbeddedFilesCarryExactBytesUnderTheirRelativeNames) {
    const auto files = embedded_files();
    std::vector<std::string> names;
    for (const EmbeddedFile& file : files) names.emplace_back(file.name);
    // The order counts as well: files[0] is taken to be Gfx/x.bin further down.
    EXPECT_EQ(names, (std::vector<std::string>{"Gfx/x.bin", "top.txt"}));

    for (const EmbeddedFile& file : files) {
        const std::vector<std::uint8_t> expected = fixture_bytes(std::string(file.name));
        // Without this, a missing fixture and an empty embedded file would compare as equal.
        ASSERT_FALSE(expected.empty()) << file.name;
        EXPECT_TRUE(std::ranges::equal(file.bytes, expected)) << file.name;
    }

    register_embedded_assets();
    // The same address shows that registering embedded files does not copy them.
    EXPECT_EQ(find_asset("Gfx/x.bin").data(), files[0].bytes.data());
    const StreamRef stream = open_stream("incbin::top.txt");
    // The \r\n survives, so the bytes pass through with no line-end conversion.
    EXPECT_EQ(read_all(stream), "top level\r\nsecond line");
}

}  // namespace
}  // namespace kit
