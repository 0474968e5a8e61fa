// A short tour of the game kit: pictures in each blend mode, turning and pulsing about their
// centres, an animated strip, lines and rectangles, text in the built-in font and a TrueType
// font, and a sound on each mouse click. Esc (or closing the window) quits.
#include <cmath>
#include <string>

#include "kit/kit.h"

namespace {

// References to the assets, loaded once before the loop and then only read while frames are drawn.
struct Scene {
    kit::ImageRef background, rock, ship, explosion;
    kit::FontRef title_font;
    kit::SoundRef click_sound;
};

// Runs after main has registered the embedded assets and opened the graphics; the "incbin::" paths
// refer to those assets.
Scene load_scene() {
    Scene s;
    s.background = kit::load_image("incbin::Gfx/Background00.jpg", kit::image_filtered);
    s.rock = kit::load_anim_image("incbin::Asteroid.png", 128, 128, 0, 28, kit::image_filtered);
    s.ship = kit::load_anim_image("incbin::Player_Ship.png", 65, 55, 0, 21, kit::image_filtered);
    s.explosion = kit::load_anim_image("incbin::Explode01.png", 128, 128, 0, 24, kit::image_filtered);
    // Centred handles let these pictures turn and pulse about their middles. The background is
    // left out because it is tiled from 0, 0.
    for (const auto& image : {s.rock, s.ship, s.explosion}) kit::center_image_handle(image);
    s.title_font = kit::load_font("incbin::EUROSTI2.TTF", 26, kit::font_smooth);
    s.click_sound = kit::load_sound("incbin::Sounds/Sound_Laser01.ogg");
    return s;
}

// Draws one rock per blend mode; t is milliseconds since the loop began, so the motion doesn't
// depend on the frame rate.
void draw_blend_row(const Scene& s, int t) {
    static const char* names[] = {"1 masked", "2 solid", "3 alpha", "4 additive", "5 multiply"};
    for (int mode = 1; mode <= 5; ++mode) {
        // Centres of five 160-pixel columns across the 800-pixel window: 80, 240, 400, 560, 720.
        const float x = 80.0f + (mode - 1) * 160.0f;
        kit::set_blend(mode);
        kit::set_alpha(mode == 3 ? 0.6f : 1.0f);
        // 0.05 degrees per millisecond is a full turn in 7.2 seconds; mode * 30 keeps the rocks
        // out of step.
        kit::set_rotation(static_cast<float>(t) * 0.05f + mode * 30.0f);
        // Swings between 0.55 and 1.05, about every 3.1 seconds.
        const float pulse = 0.8f + 0.25f * static_cast<float>(std::sin(t * 0.002 + mode));
        kit::set_scale(pulse, pulse);
        // Moves on a frame every 50 ms, wrapping at the strip's end: with 28 frames, t = 1000 and
        // mode 3 give (20 + 15) % 28 = 7.
        kit::draw_image(s.rock, x, 250, (t / 50 + mode * 5) % kit::image_frames(s.rock));
        // Drawing state persists between calls, so without these resets the label would be turned,
        // scaled and blended like the rock.
        kit::set_rotation(0);
        kit::set_scale(1, 1);
        kit::set_alpha(1);
        kit::set_blend(kit::blend_alpha);
        kit::draw_text(names[mode - 1], x - kit::text_width(names[mode - 1]) / 2.0f, 330);
    }
}

void draw_frame(const Scene& s, int t, int clicks) {
    kit::set_blend(kit::blend_solid);
    kit::set_color(255, 255, 255);
    // Both loops take 0 and 512, so four copies cover 800 x 600; a picture smaller than 512 pixels
    // would leave gaps.
    for (int y = 0; y < 600; y += 512) {
        for (int x = 0; x < 800; x += 512) kit::draw_image(s.background, static_cast<float>(x), static_cast<float>(y));
    }

    kit::set_font(s.title_font);
    kit::set_blend(kit::blend_alpha);
    kit::set_color(239, 136, 14);
    kit::draw_text("Quorvane game kit", 40, 40);
    // Null selects the built-in font, which the blend labels and status line then use too.
    kit::set_font(nullptr);
    kit::set_color(255, 255, 255);
    kit::draw_text("Built-in font: blend modes below, a strip animating, a sound on every click. Esc quits.", 40, 80);

    draw_blend_row(s, t);

    kit::set_blend(kit::blend_additive);
    kit::draw_image(s.explosion, 640, 470, (t / 40) % kit::image_frames(s.explosion));
    kit::set_blend(kit::blend_masked);
    kit::set_rotation(static_cast<float>(t) * 0.09f);
    // Cycles through frames 1 to 5, 60 ms each, never showing frame 0.
    kit::draw_image(s.ship, 160, 470, 1 + (t / 60) % 5);
    kit::set_rotation(0);

    kit::set_blend(kit::blend_solid);
    kit::set_color(239, 136, 14);
    kit::draw_rect(300, 420, 200, 4);
    // Eleven lines fan in from x = 300 to 500 onto one point.
    for (int i = 0; i <= 10; ++i) kit::draw_line(300.0f + i * 20, 430, 400, 520);
    kit::set_color(255, 255, 255);
    kit::set_blend(kit::blend_alpha);
    const std::string status = "Pointer " + std::to_string(kit::mouse_x()) + ", " + std::to_string(kit::mouse_y()) +
                               "   clicks " + std::to_string(clicks) + "   wheel " + std::to_string(kit::mouse_z());
    kit::draw_text(status, 40, 570);

    // The pointer: a small orange cross.
    kit::set_blend(kit::blend_solid);
    kit::set_color(239, 136, 14);
    kit::draw_line(static_cast<float>(kit::mouse_x() - 6), static_cast<float>(kit::mouse_y()),
                   static_cast<float>(kit::mouse_x() + 6), static_cast<float>(kit::mouse_y()));
    kit::draw_line(static_cast<float>(kit::mouse_x()), static_cast<float>(kit::mouse_y() - 6),
                   static_cast<float>(kit::mouse_x()), static_cast<float>(kit::mouse_y() + 6));
    kit::set_color(255, 255, 255);
}

}  // namespace

int main() {
    kit::init_platform();
    kit::register_embedded_assets();
    kit::open_graphics(800, 600, 32, 75);
    kit::show_system_pointer(false);
    const Scene scene = load_scene();
    // Taken after loading, so the animation starts near t = 0.
    const int start = kit::millisecs();
    int clicks = 0;
    while (kit::key_hit(kit::vk::escape) == 0 && !kit::close_requested()) {
        // Several clicks within one frame are all counted but play a single sound.
        if (const int hits = kit::mouse_hit(1)) {
            clicks += hits;
            kit::play_sound(scene.click_sound);
        }
        kit::clear_screen();
        draw_frame(scene, kit::millisecs() - start, clicks);
        kit::flip_frame();
    }
    kit::shutdown_platform();
    return 0;
}
