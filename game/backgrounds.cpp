/*
 * Builds the turning pictures behind the game and paints the three that the current level names.
 * The layer names in the play state are matched against the background list both when drawing and
 * when deciding whose pixels to keep. Code that changes those names has to call
 * ready_level_backgrounds afterwards, or the old layers go on holding their pixels.
 */
#include "game/backgrounds.h"

#include "game/draw_state.h"
#include "game/pictures.h"
#include "game/play_state.h"
#include "game/world.h"
#include "shell/names.h"

namespace quorvane {
namespace {

// Spin is added once per draw, so 0.1 degrees makes a full turn in 3600 draws; a negative spin
// turns the other way.
constexpr BackgroundRow backgrounds[] = {
    {"Back00", "incbin::Gfx/Background00.jpg", 0.02f, 0.5f}, {"Back01", "incbin::Gfx/Background01.jpg", -0.1f, 0.5f},
    {"Back02", "incbin::Gfx/Background02.jpg", 0.1f, 0.5f},  {"Back03", "incbin::Gfx/Background03.jpg", -0.1f, 0.5f},
    {"Back04", "incbin::Gfx/Background04.jpg", 0.1f, 0.5f},  {"Back05", "incbin::Gfx/Background05.jpg", -0.1f, 0.5f},
    {"Back06", "incbin::Gfx/Background06.jpg", 0.01f, 0.7f}, {"Back07", "incbin::Gfx/Background07.jpg", 0.01f, 0.7f},
};

// Only the current level's layers hold pixels: three at most of the eight pictures at drawn size.
// The others let theirs go until a level needs them again.
void ready_background(Background& b) {
    const PlayState& p = play();
    if (same_name(b.name, p.back_layer1) || same_name(b.name, p.back_layer2) || same_name(b.name, p.back_layer3)) {
        kit::preload_image(b.image);
    } else {
        kit::unload_image(b.image);
    }
}

}  // namespace

std::span<const BackgroundRow> background_rows() { return backgrounds; }

void create_background(const std::string& name, const std::string& url, float spin, float alpha) {
    auto b = std::make_shared<Background>();
    // The picture turns about its centre, so its side has to reach the screen's diagonal: at 800
    // by 600 the side is 1020 and the diagonal 1000.
    const int side = static_cast<int>(kit::screen_height() * 1.7);
    b->image = load_resized_picture(url, side, side);
    b->name = name;
    b->x = static_cast<float>(kit::screen_width() / 2);
    b->y = static_cast<float>(kit::screen_height() / 2);
    b->spin = spin;
    b->alpha = alpha;
    // The name must be set by now, since it decides whether the pixels are made at once or left
    // until needed.
    ready_background(*b);
    world().background_list.append(std::move(b));
}

void ready_level_backgrounds() {
    world().background_list.for_each(ready_background);
}

void draw_background(std::string_view name) {
    world().background_list.for_each([&](Background& b) {
        if (!same_name(b.name, name)) return;
        b.rotation += b.spin;
        kit::set_blend(kit::blend_additive);
        kit::set_color(255, 255, 255);
        kit::set_alpha(b.alpha);
        kit::set_rotation(b.rotation);
        kit::draw_image(b.image, b.x, b.y, 0);
        restore_draw_state();
    });
}

void draw_level_backgrounds() {
    const PlayState& p = play();
    draw_background(p.back_layer1);
    draw_background(p.back_layer2);
    draw_background(p.back_layer3);
}

void clear_backgrounds() { world().background_list.clear(); }

}  // namespace quorvane
