// The colour requester: three sliders and a preview box that follows them.
#include "orbel/color_requester.h"

#include <array>

#include "core/modal_loop.h"
#include "core/requester_window.h"
#include "orbel/slider.h"

namespace orbel {
namespace {

constexpr int window_width = 280, window_height = 150;

// A slider's value as a colour component: truncated, then cut to its low 8 bits.
std::uint8_t component(const Slider& slider) { return static_cast<std::uint8_t>(static_cast<int>(slider.value)); }

}  // namespace

int color_requester(const std::string& title, Rgb& colour) {
    const auto [window, ok, cancel] = make_requester_window(title, window_width, window_height, "Ok", 95, 170);
    const std::array<int, 3> start{colour.r, colour.g, colour.b};
    const std::array<const char*, 3> captions{"Red", "Green", "Blue"};
    std::array<std::shared_ptr<Slider>, 3> sliders;
    for (int i = 0; i < 3; ++i) {
        sliders[i] = Slider::create(window, captions[i], 100, 10 + 25 * i, 170, 15, static_cast<float>(start[i]), 0,
                                    255, 1, 0, 1);
    }
    const RgbRef preview = Rgb::create(colour.r, colour.g, colour.b);
    ColorButton::create(window, 10, 10, 66, 66, preview);
    window->activate();

    int result = 0;
    run_modal([&] {
        // The preview follows the sliders in the same frame.
        *preview = {component(*sliders[0]), component(*sliders[1]), component(*sliders[2])};
        if (ok->clicked()) {
            result = 1;
            return true;
        }
        return cancel->clicked() != 0;
    });
    if (result == 1) colour = *preview;
    window->free();
    return result;
}

}  // namespace orbel
