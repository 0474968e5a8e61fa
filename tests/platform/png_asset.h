// Test pictures as embedded PNG assets, so they load through "incbin::" URLs.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kit/graphics.h"
#include "kit/assets.h"

// Encodes a pixel map as PNG (with an alpha channel when the map has one), registered as an asset
// under the name; returns the URL.
inline std::string register_png(const std::string& name, const kit::Pixmap& map) {
    static std::vector<std::vector<std::uint8_t>> kept;  // assets must outlive their registration
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(map.width);
    image.height = static_cast<png_uint_32>(map.height);
    image.format = map.has_alpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
    std::vector<std::uint8_t> samples;
    for (const std::uint32_t argb : map.pixels) {
        for (int shift : {0, 8, 16, 24}) {
            if (shift < 24 || map.has_alpha) samples.push_back(static_cast<std::uint8_t>(argb >> shift));
        }
    }
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, samples.data(), 0, nullptr);
    std::vector<std::uint8_t> bytes(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, samples.data(), 0, nullptr));
    bytes.resize(size);
    kept.push_back(std::move(bytes));
    kit::register_asset(name, kept.back().data(), kept.back().size());
    return "incbin::" + name;
}
