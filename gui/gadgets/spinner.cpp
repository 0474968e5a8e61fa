/*
 * Combines a number field with up and down arrows and the wheel to edit a value within a range.
 * While the field is not being edited, run_frame reads value back from its text each frame, so
 * whatever changes value must also write the text, as increase and decrease do, or the change is
 * lost.
 */
#include "orbel/spinner.h"

#include <cstdlib>

#include "gadgets/stepping.h"
#include "orbel/mouse_state.h"
#include "orbel/skin.h"
#include "orbel/text_helpers.h"
#include "orbel/toolkit.h"

namespace orbel {
namespace {

constexpr int arrow_width = 16;

}  // namespace

std::shared_ptr<Spinner> Spinner::create(const GadgetRef& parent, std::string caption, int x, int y,
                                         int visible_chars, float value, float step, float min, float max,
                                         int whole_values) {
    const std::shared_ptr<Spinner> spinner(new Spinner());
    kit::set_font(fonts().mono_font);  // as wide as the field it holds
    // The font is set first because this width is measured with it.
    const GadgetRef container =
        spinner->place(parent, x, y, visible_chars * kit::text_width("0") + 5, fonts().line_height);
    spinner->min_value = min;
    spinner->max_value = max;
    spinner->step = step;
    spinner->value = value;
    spinner->whole_values = whole_values;
    spinner->text = std::move(caption);
    spinner->repeat_timer = Countdown::create(arrow_repeat_ms);

    spinner->caption_label = Label::create(spinner, spinner->text, -5, 1, align::right, scheme().button_caption);
    spinner->blend = kit::blend_alpha;
    const int arrow_height = spinner->height / 2 + 1;
    // The arrows sit beyond the spinner's own width, so the wheel test in run_frame covers the
    // field but not them.
    const int arrow_x = spinner->width + 1;
    spinner->up_button = make_arrow_button(spinner, "Up", arrow_x, 0, arrow_width, arrow_height);
    spinner->down_button =
        make_arrow_button(spinner, "Down", arrow_x, spinner->height / 2 + 1, arrow_width, arrow_height);
    spinner->field = InputField::create(spinner, format_number(value, whole_values), 0, 0, visible_chars, 255);
    attach(container, spinner);
    return spinner;
}

void Spinner::increase() {
    value = std::min(value + step, max_value);
    field->text = format_number(value, whole_values);
}

void Spinner::decrease() {
    value = std::max(value - step, min_value);
    field->text = format_number(value, whole_values);
}

void Spinner::run_frame(Gadget& container, int sx, int sy) {
    for (Gadget* part : {static_cast<Gadget*>(up_button.get()), static_cast<Gadget*>(down_button.get()),
                         static_cast<Gadget*>(field.get())}) {
        part->color = color;  // shared, so a tint of the spinner reaches its parts
        part->blend = blend;
    }

    const bool wheel_here = input_allowed(container) && MouseState::over(sx, sy, width, height, false);
    if (wheel_here) step_by_wheel(*this, MouseState::take_wheel());

    // A typed number is clamped and shown in the spinner's format once editing ends.
    if (field->state == 0) {
        // Text without a leading number reads as 0 and is then clamped: in a range of 5 to 10 an
        // empty field becomes 5.
        value = std::strtof(field->text.c_str(), nullptr);
        if (value > max_value) value = max_value;
        // Written as a negation so that a typed "nan", which fails every comparison, also becomes
        // the minimum.
        if (!(value >= min_value)) value = min_value;
        field->text = format_number(value, whole_values);
    }

    // Both arrows share one timer, so a step by either delays the next step of both.
    if (held_arrow_steps(repeat_timer, up_button->pressed())) increase();
    if (held_arrow_steps(repeat_timer, down_button->pressed())) decrease();
}

void Spinner::free() {
    field.reset();
    caption_label.reset();
    up_button.reset();
    down_button.reset();
    Gadget::free();
}

}  // namespace orbel
