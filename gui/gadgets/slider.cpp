/*
 * Lets the user pick a value from a range by dragging a knob or turning the wheel, along a
 * horizontal or vertical bar. run_frame turns value into a knob position when knob_valid is 0, and
 * a pointer position into value during a drag. Code that changes value elsewhere must clear
 * knob_valid, as increase and decrease do, or the knob stays where it was.
 */
#include "orbel/slider.h"

#include <algorithm>
#include <cmath>

#include "gadgets/stepping.h"
#include "orbel/draw_helpers.h"
#include "orbel/label.h"
#include "orbel/mouse_state.h"
#include "orbel/skin.h"
#include "orbel/text_helpers.h"
#include "orbel/toolkit.h"

namespace orbel {

std::shared_ptr<Slider> Slider::create(const GadgetRef& parent, std::string caption, int x, int y, int width,
                                       int height, float value, float min, float max, float step, int vertical,
                                       int whole_values) {
    const std::shared_ptr<Slider> slider(new Slider());
    const GadgetRef container = slider->place(parent, x, y, width, height);
    slider->min_value = min;
    slider->max_value = max;
    slider->step = step;
    slider->value = value;
    slider->vertical = vertical;
    slider->whole_values = whole_values;
    slider->knob_size = vertical ? height / 4 : width / 4;
    slider->text = vertical ? "" : std::move(caption);

    const ColorScheme& s = scheme();
    slider->label = Label::create(slider, slider->text, width / 2, height / 2 - fonts().line_height / 2,
                                  align::centre, s.slider_text);
    slider->blend = kit::blend_alpha;
    const char* body = vertical ? "Scrollbar_Vertical_Body" : "Scrollbar_Horizontal_Body";
    slider->body_picture = make_bevel_image(skin_picture(body), width, height, Rgb::to_argb(s.slider_bevel_light),
                                            Rgb::to_argb(s.slider_bevel_dark), 2);
    attach(container, slider);
    return slider;
}

// The reverse of knob_pos_for. With a length of 200, a knob of 50 and a range of 0 to 100,
// position 100 gives 75 * 100 / 150 = 50. Positions within half a knob of an end fall outside the
// range, and run_frame clamps them.
float Slider::value_at(int position, int length) const {
    const int half = knob_size / 2;
    if (length == knob_size) {
        // A knob filling the bar: any position after its centre means the top of the range.
        return position > half && max_value > min_value ? max_value : min_value;
    }
    return min_value + static_cast<float>(position - half) * (max_value - min_value) /
                           static_cast<float>(length - knob_size);
}

float Slider::knob_pos_for(float at, float length) const {
    const int half = knob_size / 2;
    // An empty range would divide by zero below, so the knob goes to one end or the other.
    if (max_value == min_value) {
        const bool room_to_move = length > static_cast<float>(knob_size);
        return at != min_value && room_to_move ? length - static_cast<float>(half) : static_cast<float>(half);
    }
    return std::abs(at - min_value) * (length - static_cast<float>(knob_size)) / std::abs(max_value - min_value) +
           static_cast<float>(half);
}

// May pass max_value for the moment; the next run_frame clamps it before placing the knob.
void Slider::increase() {
    value += step;
    knob_valid = 0;
}

void Slider::decrease() {
    value -= step;
    knob_valid = 0;
}

void Slider::free() {
    body_picture.reset();
    Gadget::free();
}

void Slider::run_frame(Gadget& container, int sx, int sy) {
    const int length = vertical ? height : width;
    const auto clamp_value = [this] {
        // The maximum is applied last, so it wins if it lies below the minimum.
        value = std::max(value, min_value);
        value = std::min(value, max_value);
    };
    // A step past either end (filling a list sets its bar to 0 under a minimum of 1) must place
    // the knob at that end, not a step beyond it.
    clamp_value();
    if (knob_valid == 0) {
        knob_pos = knob_pos_for(value, static_cast<float>(length));
        knob_valid = 1;
    }

    state = 0;
    if (input_allowed(container)) {
        if (MouseState::left_down && MouseState::over(sx, sy, width, height, true)) state = 1;
        if (MouseState::over(sx, sy, width, height, false)) step_by_wheel(*this, MouseState::take_wheel());
        // A wheel step has just cleared knob_valid, so the drag is skipped for this frame and
        // cannot overwrite the stepped value.
        if (state == 1 && knob_valid == 1) {
            knob_pos = static_cast<float>(vertical ? MouseState::y - sy : MouseState::x - sx);
            value = value_at(static_cast<int>(knob_pos), length);
            // Cuts toward zero, so 5.9 becomes 5, while the knob stays under the pointer instead
            // of jumping to the whole value.
            if (whole_values) value = std::trunc(value);
        }
    }

    const int half = knob_size / 2;
    // knob_pos is the knob's centre, so it keeps half a knob away from both ends.
    knob_pos = std::max(knob_pos, static_cast<float>(half));
    knob_pos = std::min(knob_pos, static_cast<float>(length - half));
    clamp_value();

    const ColorScheme& s = scheme();
    draw_image_tinted(body_picture, sx, sy, color, 0, blend);
    kit::set_alpha(alpha / 1.6f);  // the knob is always see-through a little
    const int knob_start = static_cast<int>(knob_pos - static_cast<float>(half));
    if (vertical) {
        draw_bevel_box(sx + 1, sy + 1 + knob_start, width - 2, knob_size - 2, s.slider_knob_fill,
                       s.slider_knob_light, s.slider_knob_dark, 1, blend);
        label->text = "";
    } else {
        draw_bevel_box(sx + 1 + knob_start, sy + 1, knob_size - 2, height - 2, s.slider_knob_fill,
                       s.slider_knob_light, s.slider_knob_dark, 1, blend);
        // Built afresh from text each frame, so text itself stays the bare caption.
        label->text = show_value ? text + " " + format_number(value, whole_values) : text;
    }
}

}  // namespace orbel
