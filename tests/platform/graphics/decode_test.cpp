// Picture decoding and bilinear resampling.
#include <png.h>
#include <zlib.h>

#include <cstdio>  // jpeglib.h needs FILE
#include <cstring>
#include <jpeglib.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifdef __linux__
#include <sys/resource.h>
#endif

#include "graphics/decode.h"

namespace kit::detail {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Encodes raw samples in one of libpng's simplified formats (including colour-mapped ones).
Bytes write_png(int width, int height, png_uint_32 format, const Bytes& samples, const Bytes& colormap = {}) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format;
    // A colour map entry is four bytes here (RGBA), so the byte count divided by 4 gives the
    // number of entries.
    if (format & PNG_FORMAT_FLAG_COLORMAP) image.colormap_entries = static_cast<png_uint_32>(colormap.size() / 4);
    png_alloc_size_t size = 0;
    const void* map = colormap.empty() ? nullptr : colormap.data();
    // With no output buffer, libpng only reports the size needed; the second call then writes into
    // a buffer of that size. A row stride of 0 means the rows are tightly packed.
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, samples.data(), 0, map));
    Bytes png(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, png.data(), &size, 0, samples.data(), 0, map));
    // The second call sets size to the bytes really written.
    png.resize(size);
    return png;
}

Bytes write_jpeg(int width, int height, int components, const Bytes& samples) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The standard error handler ends the process on a fatal error, so there is no failure return
    // to check in this helper.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer, libjpeg allocates the memory itself and the caller has to free
    // it. The pointer and the size are final only after jpeg_finish_compress.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    info.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // libjpeg takes rows through non-const pointers although it only reads them. Each write
        // advances next_scanline, which both picks the next row and ends the loop.
        auto* row = const_cast<JSAMPLE*>(samples.data() + info.next_scanline * width * components);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // The bytes are copied out before the buffer is freed.
    Bytes jpeg(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return jpeg;
}

// A failed decode becomes an empty list, so a comparison fails as a normal expectation instead of
// reading an empty optional.
std::vector<std::uint32_t> pixels_of(const std::optional<Pixmap>& pixmap) {
    return pixmap ? pixmap->pixels : std::vector<std::uint32_t>{};
}

TEST(DecodePng, EveryColourTypeGivesExactArgb) {
    const Bytes rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40};
    auto decoded = decode_picture(write_png(2, 2, PNG_FORMAT_RGBA, rgba));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 2);
    EXPECT_EQ(decoded->height, 2);
    EXPECT_TRUE(decoded->has_alpha);
    // Pixels are 0xAARRGGBB with the colour not multiplied by alpha: green at alpha 128 is
    // 0x8000FF00, and blue at alpha 0 keeps its FF.
    EXPECT_EQ(decoded->pixels, (std::vector<std::uint32_t>{0xFFFF0000, 0x8000FF00, 0x000000FF, 0x280A141E}));

    const Bytes rgb = {255, 0, 0, 1, 2, 3, 0, 0, 0};
    decoded = decode_picture(write_png(3, 1, PNG_FORMAT_RGB, rgb));
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded->has_alpha);
    EXPECT_EQ(decoded->pixels, (std::vector<std::uint32_t>{0xFFFF0000, 0xFF010203, 0xFF000000}));

    decoded = decode_picture(write_png(3, 1, PNG_FORMAT_GRAY, {0, 77, 255}));
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded->has_alpha);
    // Grey is copied into all three colour channels: 77 is 0x4D, giving 0xFF4D4D4D.
    EXPECT_EQ(decoded->pixels, (std::vector<std::uint32_t>{0xFF000000, 0xFF4D4D4D, 0xFFFFFFFF}));

    decoded = decode_picture(write_png(2, 1, PNG_FORMAT_GA, {200, 255, 50, 0}));
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->has_alpha);
    // Grey plus alpha: 200 is 0xC8 and opaque; 50 is 0x32 and keeps its grey at alpha 0.
    EXPECT_EQ(decoded->pixels, (std::vector<std::uint32_t>{0xFFC8C8C8, 0x00323232}));
}

TEST(DecodePng, PalettedWithAndWithoutTransparency) {
    const Bytes opaque_palette = {10, 20, 30, 255, 200, 100, 50, 255};
    auto decoded = decode_picture(write_png(3, 1, PNG_FORMAT_RGBA_COLORMAP, {1, 0, 1}, opaque_palette));
    ASSERT_TRUE(decoded);
    // The samples are indices into a palette with an alpha byte per entry, yet has_alpha is false
    // because every entry is opaque. Index 1 is 200, 100, 50, which gives 0xFFC86432.
    EXPECT_FALSE(decoded->has_alpha);
    EXPECT_EQ(decoded->pixels, (std::vector<std::uint32_t>{0xFFC86432, 0xFF0A141E, 0xFFC86432}));

    const Bytes palette_with_trns = {10, 20, 30, 0, 200, 100, 50, 255};
    decoded = decode_picture(write_png(2, 1, PNG_FORMAT_RGBA_COLORMAP, {0, 1}, palette_with_trns));
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->has_alpha);
    EXPECT_EQ(decoded->pixels[1], 0xFFC86432u);
    // Only the alpha of the clear pixel is checked; its colour is left open.
    EXPECT_EQ(decoded->pixels[0] >> 24, 0u);
}

// A chunk with its length and checksum.
Bytes png_chunk(const char* type, const Bytes& data) {
    // Layout: 4 bytes of length, 4 of type, the data, 4 of checksum. The length counts the data
    // alone, while the checksum covers type and data, so it starts at byte 4 and spans data.size()
    // + 4. Seven bytes of data make a chunk of 19.
    Bytes chunk(8);
    png_save_uint_32(chunk.data(), static_cast<png_uint_32>(data.size()));
    std::memcpy(&chunk[4], type, 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    chunk.resize(chunk.size() + 4);
    png_save_uint_32(&chunk[chunk.size() - 4], static_cast<png_uint_32>(crc32(0, &chunk[4], static_cast<uInt>(data.size() + 4))));
    return chunk;
}

// The file with the chunks put in after its header chunk (signature 8 bytes, IHDR 25).
Bytes with_chunks_after_header(const Bytes& png, const std::vector<Bytes>& chunks) {
    // 33 is the signature and the header chunk together; IHDR has to stay the first chunk, so
    // nothing may go in before it.
    Bytes out(png.begin(), png.begin() + 33);
    for (const auto& chunk : chunks) out.insert(out.end(), chunk.begin(), chunk.end());
    out.insert(out.end(), png.begin() + 33, png.end());
    return out;
}

TEST(DecodePng, TextChunksChangeNothingAndAChunkPastTheFilesEndIsRefused) {
    const Bytes rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40};
    const Bytes png = write_png(2, 2, PNG_FORMAT_RGBA, rgba);
    const auto plain = decode_picture(png);
    ASSERT_TRUE(plain);

    Bytes compressed(64);
    // Goes in as the room available and comes back as the bytes used, so the buffer is cut to it
    // afterwards.
    uLongf compressed_size = compressed.size();
    const Bytes text(100, 'a');
    ASSERT_EQ(compress(compressed.data(), &compressed_size, text.data(), text.size()), Z_OK);
    compressed.resize(compressed_size);
    // A zTXt chunk holds the keyword, a zero to end it, a zero for the compression method
    // (deflate), and then the zlib stream.
    Bytes ztxt = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};
    ztxt.insert(ztxt.end(), compressed.begin(), compressed.end());
    const Bytes texts = with_chunks_after_header(
        png, {png_chunk("tEXt", {'T', 'i', 't', 'l', 'e', 0, 'x'}), png_chunk("zTXt", ztxt),
              png_chunk("iTXt", {'A', 'u', 't', 'h', 'o', 'r', 0, 0, 0, 0, 0, 'y'})});
    EXPECT_EQ(pixels_of(decode_picture(texts)), plain->pixels);

    // A text chunk claiming 800 MiB in a file of a few dozen bytes.
    Bytes past_the_end = png_chunk("zTXt", Bytes(20, 'z'));
    // Only the length field is overwritten. The checksum does not cover it, so the claimed length
    // is the one thing wrong with the chunk.
    png_save_uint_32(past_the_end.data(), 0x32000000);
    EXPECT_FALSE(decode_picture(with_chunks_after_header(png, {past_the_end})));
    // The same after the pixels is never read.
    Bytes trailing(png.begin(), png.end() - 12);  // without IEND
    // An empty chunk such as IEND is 12 bytes: length, type and checksum. The oversized chunk
    // takes its place as the last thing in the file.
    trailing.insert(trailing.end(), past_the_end.begin(), past_the_end.end());
    EXPECT_EQ(pixels_of(decode_picture(trailing)), plain->pixels);
}

TEST(DecodeJpeg, ColoursComeBackCloseAndOpaque) {
    // Left half pure red, right half pure blue, 16 x 8 so each half fills whole blocks.
    Bytes samples;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) samples.insert(samples.end(), {std::uint8_t(x < 8 ? 255 : 0), 0, std::uint8_t(x < 8 ? 0 : 255)});
    const auto decoded = decode_picture(write_jpeg(16, 8, 3, samples));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 16);
    EXPECT_EQ(decoded->height, 8);
    EXPECT_FALSE(decoded->has_alpha);
    // JPEG is lossy, so each colour channel may be off by up to 24; alpha must be exactly 255.
    const auto near = [](std::uint32_t argb, int r, int g, int b) {
        return (argb >> 24) == 255 && std::abs(int((argb >> 16) & 255) - r) <= 24 &&
               std::abs(int((argb >> 8) & 255) - g) <= 24 && std::abs(int(argb & 255) - b) <= 24;
    };
    // Both points lie well away from the edge at x = 8, where the two colours bleed into each
    // other.
    EXPECT_PRED4(near, decoded->at(2, 3), 255, 0, 0);
    EXPECT_PRED4(near, decoded->at(13, 4), 0, 0, 255);

    const auto grey = decode_picture(write_jpeg(8, 8, 1, Bytes(64, 128)));
    ASSERT_TRUE(grey);
    // A picture with a single component comes back with its grey in all three channels.
    EXPECT_PRED4(near, grey->at(4, 4), 128, 128, 128);
}

TEST(DecodePicture, DamagedOrForeignDataGivesNothing) {
    Bytes noise(32 * 32 * 3);
    // The bytes vary enough that deflate cannot shrink them to almost nothing, so the cuts and the
    // flipped byte below land in the pixel data.
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::uint8_t>(i * 7919 % 251);
    const Bytes png = write_png(32, 32, PNG_FORMAT_RGB, noise);  // noise keeps the pixel data long
    const Bytes jpeg = write_jpeg(16, 16, 3, Bytes(16 * 16 * 3, 90));
    Bytes png_bad_pixels = png;
    // The file ends with 4 bytes of IDAT checksum and 12 of IEND, so size - 20 is the fourth byte
    // from the end of the IDAT data.
    png_bad_pixels[png.size() - 20] ^= 0xFF;  // inside IDAT: the chunk checksum no longer matches
    Bytes jpeg_garbage_scan = jpeg;
    // The last two bytes, the end marker, stay in place, so this file is damaged rather than cut
    // short.
    for (std::size_t i = jpeg.size() / 2; i < jpeg.size() - 2; ++i) jpeg_garbage_scan[i] = 0xFF;

    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o'}},
        {"png signature only", Bytes(png.begin(), png.begin() + 8)},
        {"png cut in half", Bytes(png.begin(), png.begin() + png.size() / 2)},
        {"png cut inside its pixels", Bytes(png.begin(), png.end() - 40)},
        {"png bad pixel data", png_bad_pixels},
        {"jpeg markers only", {0xFF, 0xD8, 0xFF, 0xD9}},
        {"jpeg cut in half", Bytes(jpeg.begin(), jpeg.begin() + jpeg.size() / 2)},
        {"jpeg garbage scan", jpeg_garbage_scan},
        {"bitmap header", {'B', 'M', 0x3A, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0}},
    };
    // The name in the message tells which case failed, as all of them share this one expectation.
    for (const auto& c : cases) EXPECT_FALSE(decode_picture(c.bytes)) << c.name;
}

TEST(DecodePicture, RefusesPicturesPastTheSizeLimit) {
    // Valid files just past 16384 pixels per side; the same width minus one is accepted.
    EXPECT_FALSE(decode_picture(write_png(16385, 1, PNG_FORMAT_GRAY, Bytes(16385, 7))));
    EXPECT_EQ(pixels_of(decode_picture(write_png(16384, 1, PNG_FORMAT_GRAY, Bytes(16384, 7)))).size(), 16384u);
    // 16392 is the next multiple of 8 after 16384, so the JPEG past the limit still consists of
    // whole 8 x 8 blocks.
    EXPECT_FALSE(decode_picture(write_jpeg(16392, 8, 1, Bytes(16392 * 8, 7))));

    // A header claiming 10000 x 10000 (over 64 Mpixel) with nothing behind it.
    Bytes huge = write_png(1, 1, PNG_FORMAT_GRAY, {0});
    // Width and height as big-endian 32-bit numbers; 0x2710 is 10000. Each side is under 16384, so
    // only the total of 100 million pixels is over a limit. They go to offset 16, after the
    // signature (8), chunk length (4) and type (4).
    const std::uint8_t dimensions[8] = {0, 0, 0x27, 0x10, 0, 0, 0x27, 0x10};
    std::memcpy(&huge[16], dimensions, 8);
    // The checksum covers the type and the 13 data bytes, 17 in all from offset 12. Without
    // renewing it, the file could be refused for a bad checksum instead of its size.
    png_save_uint_32(&huge[29], static_cast<png_uint_32>(crc32(0, &huge[12], 17)));  // IHDR checksum
    EXPECT_FALSE(decode_picture(huge));
}

#ifdef __linux__
// Linux gives ru_maxrss in KiB. It is the highest value so far in the life of the process and
// never goes down.
std::uint64_t peak_resident_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::uint64_t>(usage.ru_maxrss);
}

TEST(DecodePicture, AHeaderClaimingManyPixelsCostsOnlyWhatTheFileHolds) {
    // 8192 x 8192 RGBA claimed (256 MiB of pixels), a few rows' worth of data behind it.
    Bytes png = write_png(1, 1, PNG_FORMAT_RGBA, {1, 2, 3, 4});
    // 0x2000 is 8192, for both width and height; the ninth byte is the bit depth, 8.
    const std::uint8_t dimensions[9] = {0, 0, 0x20, 0, 0, 0, 0x20, 0, 8};
    std::memcpy(&png[16], dimensions, 9);
    png_save_uint_32(&png[29], static_cast<png_uint_32>(crc32(0, &png[12], 17)));  // IHDR checksum
    // Taken after the file is built, so the difference below counts only how far decoding pushes
    // the peak beyond what was reached before.
    const std::uint64_t before = peak_resident_kib();
    EXPECT_FALSE(decode_picture(png));
    // The bound of 64 MiB is a quarter of the 256 MiB the header claims, so allocating and
    // touching the full picture up front would fail here.
    EXPECT_LT(peak_resident_kib() - before, 64u * 1024) << "KiB more at the peak";
}
#endif

TEST(ResizeBilinear, InterpolatesEveryChannelBetweenPixelCentres) {
    Pixmap source(2, 1);
    source.pixels = {0x00000000, 0xC8C8C8C8};  // 200 in every channel, alpha included
    const Pixmap wider = resize_bilinear(source, 4, 1);
    // Output centres fall at -0.25, 0.25, 0.75 and 1.25 in source pixels. The outer two are held
    // to the edge pixels; the inner ones give 0.25 * 200 = 50 (0x32) and 0.75 * 200 = 150 (0x96).
    EXPECT_EQ(wider.pixels, (std::vector<std::uint32_t>{0x00000000, 0x32323232, 0x96969696, 0xC8C8C8C8}));

    Pixmap square(2, 2, false);
    square.pixels = {0xFF000000, 0xFF640000, 0xFFC80000, 0xFF280000};  // red 0, 100, 200, 40
    const Pixmap one = resize_bilinear(square, 1, 1);
    EXPECT_EQ(one.pixels, (std::vector<std::uint32_t>{0xFF550000}));  // the mean, 85
    // The result takes over has_alpha from its source.
    EXPECT_FALSE(one.has_alpha);

    const Pixmap grown = resize_bilinear(square, 4, 4);
    ASSERT_EQ(grown.pixels.size(), 16u);
    EXPECT_EQ(grown.at(0, 0), 0xFF000000u);
    // The corners of the enlarged picture lie outside the outermost source centres, so they repeat
    // the corner pixels unchanged.
    EXPECT_EQ(grown.at(3, 3), 0xFF280000u);
    EXPECT_EQ(grown.at(1, 0), 0xFF190000u);  // 0.75 * 0 + 0.25 * 100 = 25
    // Results are rounded to nearest: 58.75 becomes 59, which is 0x3B; cutting off the fraction
    // would give 0x3A.
    EXPECT_EQ(grown.at(1, 1), 0xFF3B0000u);  // 0.75 * 25 + 0.25 * (0.75 * 200 + 0.25 * 40) = 58.75

    Pixmap dot(1, 1);
    dot.pixels = {0x80112233};
    // A single pixel has no neighbours to blend with, so all six output pixels repeat it exactly.
    const Pixmap spread = resize_bilinear(dot, 3, 2);
    EXPECT_EQ(spread.pixels, std::vector<std::uint32_t>(6, 0x80112233));
    // A width of zero and a negative height both count as 1, so the result still has one pixel.
    EXPECT_EQ(resize_bilinear(dot, 0, -5).pixels, std::vector<std::uint32_t>{0x80112233});
}

}  // namespace
}  // namespace kit::detail
