// Named full-screen flashes and centred message banners: invisible until triggered, then fading
// from their start alpha by a fixed step per frame.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "kit/graphics.h"

namespace quorvane {

struct Overlay {
    kit::ImageRef image;
    std::string name;
    float x = 0, y = 0;
    int blend = 0;
    float start_alpha = 0;
    float alpha = 0;  // 0: not shown
};

struct NamedPicture {
    const char* name;
    const char* url;
};
// The banners made at start-up, in their order.
std::span<const NamedPicture> banner_rows();

void create_flash(const std::string& name, const std::string& url, float start_alpha, int blend);
void trigger_flash(std::string_view name);
void draw_flashes();
void clear_flashes();

void create_banner(const std::string& name, const std::string& url, int width, int height, float start_alpha, int blend);
// With exclusive set, a matching banner first hides every other one.
void show_banner(std::string_view name, bool exclusive);
void hide_banners();
void draw_banners();
void clear_banners();

}  // namespace quorvane
