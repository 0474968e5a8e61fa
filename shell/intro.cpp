/*
 * Blocks while one picture is shown through two fades with pauses between them, both driven by the
 * same fader, which is switched over before the second. The sound bank must be filled first, since
 * an unknown sound name plays nothing.
 */
#include "shell/intro.h"

#include "kit/graphics.h"
#include "kit/time.h"
#include "shell/fader.h"
#include "shell/sound_bank.h"

namespace quorvane {
namespace {

void run_fade(Fader& fader, const kit::ImageRef& picture) {
    fader.start();
    while (fader.is_running() == 1) {
        kit::clear_screen();
        kit::draw_image(picture, static_cast<float>(kit::screen_width() / 2), static_cast<float>(kit::screen_height() / 2), 0);
        // Drawn after the picture so that the fade lies over it.
        fader.draw();
        kit::flip_frame();
    }
}

}  // namespace

void play_intro() {
    const auto picture = kit::load_image("incbin::Gfx/IntroBack03.jpg", kit::image_default);
    kit::center_image_handle(picture);
    play_named_sound("Intro", 1);  // heard even with sounds switched off
    Fader fader = Fader::create(20, 2, 2, 2);
    run_fade(fader, picture);
    kit::delay_ms(1000);
    fader.set_fade_in();
    run_fade(fader, picture);
    kit::delay_ms(500);
}

}  // namespace quorvane
