// Named space pictures behind everything, each turning by its spin whenever it is drawn.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "kit/graphics.h"

namespace quorvane {

struct Background {
    kit::ImageRef image;  // a square large enough to cover the screen at any rotation
    std::string name;
    float x = 0, y = 0;
    float rotation = 0;
    float spin = 0;
    float alpha = 0;
};

struct BackgroundRow {
    const char* name;
    const char* url;
    float spin;
    float alpha;
};
// The backgrounds made at start-up, in their order.
std::span<const BackgroundRow> background_rows();

void create_background(const std::string& name, const std::string& url, float spin, float alpha);
void draw_background(std::string_view name);
// The three layers of the current level, back to front.
void draw_level_backgrounds();
// Makes the current level's layers ready to draw and frees the pictures of the other backgrounds.
void ready_level_backgrounds();
void clear_backgrounds();

}  // namespace quorvane
