#include "orbel/progress_bar.h"

#include <algorithm>
#include <limits>

#include "orbel/draw_helpers.h"
#include "orbel/label.h"
#include "orbel/skin.h"

namespace orbel {

std::shared_ptr<ProgressBar> ProgressBar::create(const GadgetRef& parent, std::string caption, int x, int y,
                                                 int width, int height, int value, int maximum) {
    const std::shared_ptr<ProgressBar> bar(new ProgressBar());
    const GadgetRef container = bar->place(parent, x, y, width, height);
    bar->text = std::move(caption);
    bar->value = static_cast<float>(value);
    bar->max_value = static_cast<float>(maximum);
    const ColorScheme& s = scheme();
    bar->label = Label::create(bar, bar->text, width / 2, height / 2 - fonts().line_height / 2, align::centre,
                               s.progress_text);
    bar->blend = kit::blend_alpha;
    bar->body_picture = make_bevel_image(skin_picture("Progress_Body"), width, height,
                                         Rgb::to_argb(s.progress_bevel_light), Rgb::to_argb(s.progress_bevel_dark), 2);
    bar->bar_picture = make_bevel_image(skin_picture("Progress_Bar"), width - 2, height - 2, 0, 0, 0);
    attach(container, bar);
    return bar;
}

namespace {

// Truncated toward zero; kept inside int for values far beyond the maximum.
int whole(double number) {
    constexpr double limit = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(number, -limit, limit));
}

}  // namespace

int ProgressBar::percent() const {
    if (max_value <= 0) return 0;
    return whole(100.0 * value / max_value);
}

void ProgressBar::run_frame(Gadget&, int sx, int sy) {
    draw_image_tinted(body_picture, sx, sy, color, 0, blend);
    kit::set_viewport(sx + 1, sy, width - 2, height);  // ended by the reset at the end of the update
    const int filled = max_value > 0 ? whole(static_cast<double>(value) * width / max_value) : 0;
    label->text = text + " " + std::to_string(percent()) + "%";
    // The bar picture covers the body beyond the filled length; at the maximum none of it shows.
    draw_image_tinted(bar_picture, sx + 1 + filled, sy + 1, color, 0, blend);
}

void ProgressBar::free() {
    body_picture.reset();
    bar_picture.reset();
    Gadget::free();
}

}  // namespace orbel
