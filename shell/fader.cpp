/*
 * Covers the screen with one colour whose alpha moves only inside draw(), and only after start().
 * A full fade takes about 200 steps, so with fade_step_ms at 10 it lasts over two seconds.
 */
#include "shell/fader.h"

#include "game/draw_state.h"
#include "kit/graphics.h"
#include "kit/time.h"

namespace quorvane {

Fader Fader::create(int step_ms, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    Fader f;
    f.width = kit::screen_width();
    f.height = kit::screen_height();
    f.red = r;
    f.green = g;
    f.blue = b;
    f.fade_step_ms = step_ms;
    f.step_due_ms = kit::millisecs() + step_ms;
    return f;
}

void Fader::draw() {
    if (running == 1) {
        if (kit::millisecs() > step_due_ms) {
            alpha += fade_mode == fade_out ? -0.005f : 0.005f;
            // Counted from now, not from the missed due time: slow frames lengthen the fade
            // instead of making it jump.
            step_due_ms = kit::millisecs() + fade_step_ms;
        }
        if (fade_mode == fade_out && faded_out(alpha)) {
            // Repeated float steps do not land exactly on the end value, so it is set here.
            alpha = 0.0f;
            running = 0;
        } else if (fade_mode == fade_in && faded_in(alpha)) {
            alpha = 1.0f;
            running = 0;
        }
    }
    kit::set_blend(kit::blend_alpha);
    kit::set_alpha(alpha);
    kit::set_color(red, green, blue);
    kit::draw_rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), static_cast<float>(height));
    kit::set_color(255, 255, 255);
    kit::set_blend(kit::blend_solid);
    kit::set_alpha(1.0f);
}

}  // namespace quorvane
