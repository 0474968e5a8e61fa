/*
 * Keeps flashes and banners in two lists of the same Overlay type and runs both through shared
 * helpers for creating, showing and fading. An overlay's alpha tells its whole progress:
 * triggering sets it to the start alpha, each draw lowers it, and zero means hidden. Because the
 * fade happens in the draw, it advances only in frames where the list is drawn.
 */
#include "game/overlays.h"

#include <algorithm>

#include "game/draw_state.h"
#include "game/pictures.h"
#include "game/world.h"
#include "shell/names.h"

namespace quorvane {
namespace {

// From full alpha a flash lasts 50 draws (1 / 0.02) and a banner 200 (1 / 0.005).
constexpr float flash_fade_step = 0.02f;
constexpr float banner_fade_step = 0.005f;

constexpr NamedPicture banners[] = {
    {"LaserClass01", "Incbin::Gfx/Msg_Laser01.png"}, {"LaserClass02", "Incbin::Gfx/Msg_Laser02.png"},
    {"LaserClass03", "Incbin::Gfx/Msg_Laser03.png"}, {"NewLife", "Incbin::Gfx/Msg_Newlife.png"},
    {"Nextlevel", "Incbin::Gfx/Msg_Nextlevel.png"},  {"Armageddon", "Incbin::Gfx/Msg_Armageddon.png"},
    {"AlienAttack", "Incbin::Gfx/Msg_AlienAttack.png"},
};

void create_overlay(kit::LiveList<Overlay>& list, const std::string& name, const std::string& url, int width,
                    int height, float start_alpha, int blend) {
    auto o = std::make_shared<Overlay>();
    o->image = load_resized_picture(url, width, height);
    kit::preload_image(o->image);  // ready for its first trigger
    o->name = name;
    o->x = static_cast<float>(kit::screen_width() / 2);
    o->y = static_cast<float>(kit::screen_height() / 2);
    o->blend = blend;
    o->start_alpha = start_alpha;
    list.append(std::move(o));
}

// Showing an overlay that is still fading starts its fade again from the top; a name that matches
// nothing changes nothing.
void show_named(kit::LiveList<Overlay>& list, std::string_view name) {
    list.for_each([&](Overlay& o) {
        if (same_name(o.name, name)) o.alpha = o.start_alpha;
    });
}

void draw_overlays(kit::LiveList<Overlay>& list, float fade_step) {
    list.for_each([&](Overlay& o) {
        if (o.alpha == 0) return;
        kit::set_blend(o.blend);
        kit::set_color(255, 255, 255);
        // Lowered before drawing, so the start alpha itself is not shown: a flash set to 1.0 first
        // appears at 0.98.
        o.alpha = std::max(o.alpha - fade_step, 0.0f);
        // Set to exactly zero, because the test at the top skips only on zero.
        if (faded_out(o.alpha)) o.alpha = 0;
        kit::set_rotation(0);
        kit::set_alpha(o.alpha);
        kit::draw_image(o.image, o.x, o.y, 0);
        restore_draw_state();
    });
}

}  // namespace

std::span<const NamedPicture> banner_rows() { return banners; }

void create_flash(const std::string& name, const std::string& url, float start_alpha, int blend) {
    create_overlay(world().flash_list, name, url, kit::screen_width(), kit::screen_height(), start_alpha, blend);
}

void trigger_flash(std::string_view name) { show_named(world().flash_list, name); }

void draw_flashes() { draw_overlays(world().flash_list, flash_fade_step); }

void clear_flashes() { world().flash_list.clear(); }

void create_banner(const std::string& name, const std::string& url, int width, int height, float start_alpha, int blend) {
    create_overlay(world().banner_list, name, url, width, height, start_alpha, blend);
}

void show_banner(std::string_view name, bool exclusive) {
    // Hiding happens only when the name matches a banner.
    bool known = false;
    world().banner_list.for_each([&](Overlay& o) { known = known || same_name(o.name, name); });
    if (!known) return;
    // Must come before show_named: it hides the matching banner as well, which is then given its
    // start alpha.
    if (exclusive) hide_banners();
    show_named(world().banner_list, name);
}

void hide_banners() {
    world().banner_list.for_each([](Overlay& o) { o.alpha = 0; });
}

void draw_banners() { draw_overlays(world().banner_list, banner_fade_step); }

void clear_banners() { world().banner_list.clear(); }

}  // namespace quorvane
