// Which pictures keep their pixels on the headless backend, which draws nothing: only those that
// exist nowhere else. The others are made again from where they came from when they are locked.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "graphics/image.h"
#include "kit/headless.h"
#include "kit/kit.h"
#include "platform/png_asset.h"

namespace {

class PictureMemory : public ::testing::Test {
protected:
    void SetUp() override {
        kit::headless::init_headless_platform();
        kit::open_graphics(800, 600, 32, 75);
        // Two cells of 2 x 1: opaque red and clear, then half-transparent green and opaque black.
        strip.pixels = {0xFFFF0000u, 0x00000000u, 0x8000FF00u, 0xFF000000u};
        url = register_png("test/strip.png", strip);
        opaque.pixels = {0xFFFF0000u, 0xFF0000FFu, 0xFF00FF00u, 0xFF000000u};
        opaque_url = register_png("test/opaque.png", opaque);
    }
    kit::Pixmap strip{4, 1};
    kit::Pixmap opaque{4, 1, false};
    std::string url, opaque_url;
};

TEST_F(PictureMemory, EmbeddedPicturesKeepNoPixelsYetLockingGivesThemBack) {
    struct Case {
        const char* what;
        kit::ImageRef image;
        std::uint32_t first, second;  // the locked frame 1's pixels
    };
    const Case cases[] = {
        {"single picture", kit::load_image(url, 0), 0x8000FF00u, 0xFF000000u},  // pixels 2 and 3 of frame 0
        {"strip", kit::load_anim_image(url, 2, 1, 0, 2, 0), 0x8000FF00u, 0xFF000000u},
        {"masked strip", kit::load_anim_image(url, 2, 1, 0, 2, kit::image_masked), 0x8000FF00u, 0xFF000000u},
        // Without alpha, the mask makes black clear.
        {"masked opaque strip", kit::load_anim_image(opaque_url, 2, 1, 0, 2, kit::image_masked), 0xFF00FF00u, 0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.image->frames.empty());
        kit::draw_image(c.image, 10, 10);
        const int frame = c.image->frame_count - 1;
        const kit::Pixmap& pixels = *kit::lock_image(c.image, frame);
        const int x = frame == 0 ? 2 : 0;
        EXPECT_EQ(kit::read_pixel(pixels, x, 0), c.first);
        EXPECT_EQ(kit::read_pixel(pixels, x + 1, 0), c.second);
        kit::unload_image(c.image);  // locked pictures keep what the program may have changed
        EXPECT_FALSE(c.image->frames.empty());
    }
}

// A file may change or vanish after loading, so its pixels stay; so do pixels handed in directly.
TEST_F(PictureMemory, PicturesThatExistNowhereElseKeepTheirPixels) {
    const auto bytes = kit::find_asset("test/strip.png");
    const std::string path = ::testing::TempDir() + "picture_memory_strip.png";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const auto from_file = kit::load_image(path, 0);
    std::remove(path.c_str());
    const auto from_memory = kit::load_image(strip, 0);
    for (const auto& image : {from_file, from_memory}) {
        kit::unload_image(image);
        ASSERT_FALSE(image->frames.empty());
        EXPECT_EQ(kit::read_pixel(*kit::lock_image(image), 2, 0), 0x8000FF00u);
    }
}

TEST_F(PictureMemory, SourcePicturesAreMadeOnlyWhenLocked) {
    int made = 0;
    const auto source = [&](int width) {
        return [&made, width] {
            ++made;
            auto map = std::make_shared<kit::Pixmap>(width, 1);
            map->pixels.assign(static_cast<std::size_t>(width), 0xFF123456u);
            return map;
        };
    };
    auto picture = kit::load_image(source(2), 2, 1, 0);
    kit::preload_image(picture);
    kit::draw_image(picture, 0, 0);
    EXPECT_EQ(made, 0);
    EXPECT_EQ(kit::headless::current_frame_calls().back().image, picture.get());
    EXPECT_EQ(kit::read_pixel(*kit::lock_image(picture), 1, 0), 0xFF123456u);
    EXPECT_EQ(made, 1);

    // A source that breaks its promise of the size gives a clear picture of the promised size.
    auto wrong = kit::load_image(source(3), 2, 1, 0);
    const kit::Pixmap& clear = *kit::lock_image(wrong);
    EXPECT_EQ(clear.width, 2);
    EXPECT_EQ(kit::read_pixel(clear, 1, 0), 0u);
    EXPECT_EQ(kit::image_width(kit::load_image(source(2), 0, 1, 0)), 0);
}

}  // namespace
