/*
 * Fills one window with input gadgets and reports their values as one line of text. The
 * constructor builds everything once and leaves the window hidden; show and the Close button only
 * switch that flag, so entered values survive closing. poll first brings the sliders and the bar
 * to one shared value, then composes the line, shows it and prints it if it differs from the last
 * one printed.
 */
#include "gallery/input_page.h"

#include <cstdio>

namespace gallery {
namespace {

constexpr int page_x = 20, page_y = 20;

}  // namespace

InputPage::InputPage() {
    window_ = orbel::Window::create("Input gadgets", page_x, page_y, 760, 560, 0, 1, 0, orbel::window_style::framed);
    window_->hidden = 1;
    const auto& s = orbel::scheme();
    const auto group = [&](const char* title, int x, int y, int w, int h) {
        return orbel::GroupBox::create(window_, title, x, y, w, h);
    };

    // Positions are relative to the window, not to the group: the box at 25, 35 sits in this frame
    // because the frame starts at 10, 15.
    group("Check boxes", 10, 15, 220, 115);
    sound_ = orbel::CheckBox::create(window_, "Sound", 25, 35, 1);
    music_ = orbel::CheckBox::create(window_, "Music", 25, 60, 0);
    locked_ = orbel::CheckBox::create(window_, "Locked (disabled)", 25, 85, 1);
    locked_->disabled = 1;

    group("Text fields", 245, 15, 495, 115);
    orbel::Label::create(window_, "Name", 260, 38, orbel::align::left, s.white);
    name_ = orbel::InputField::create(window_, "Pilot", 330, 36, 12, 16);
    orbel::Label::create(window_, "Note", 260, 78, orbel::align::left, s.white);
    note_ = orbel::InputField::create(window_, "Type here, paste with Ctrl+V", 330, 76, 40, 80);

    group("Spinners", 10, 150, 330, 115);
    lives_ = orbel::Spinner::create(window_, "Lives", 120, 175, 6, 3, 1, 0, 9, 1);
    speed_ = orbel::Spinner::create(window_, "Speed", 120, 215, 12, 1.5f, 0.25f, 0, 4, 0);

    group("Sliders and progress", 355, 150, 385, 300);
    level_ = orbel::Slider::create(window_, "Level", 375, 180, 256, 20, 40, 0, 100, 5, 0, 1);
    depth_ = orbel::Slider::create(window_, "", 690, 175, 20, 260, 40, 0, 100, 5, 1, 1);
    progress_ = orbel::ProgressBar::create(window_, "Done", 375, 230, 256, 21, 40, 100);
    orbel::Label::create(window_, "Drag either slider or turn the wheel over it:|both sliders and the bar follow.",
                         375, 280, orbel::align::left, s.white);
    // Both sliders are created with the same start value. If depth_ began elsewhere, the first
    // tie_sliders would take that for a move and pull level_ along.
    tied_value_ = level_->value;

    values_line_ = orbel::Label::create(window_, "", 10, 470, orbel::align::left, s.yellow);
    close_ = orbel::Button::create(window_, "Close", 640, 500, 100);
}

void InputPage::show() {
    window_->hidden = 0;
    window_->activate();
    std::printf("input page shown\n");
    std::fflush(stdout);
}

void InputPage::poll() {
    // Has to come before values(), which prints the shared value and would otherwise be a frame
    // behind the sliders.
    tie_sliders();
    if (close_->clicked()) window_->hidden = 1;
    const std::string line = values();
    values_line_->text = line;
    // last_values_ starts empty and the line never is, so the first poll prints the starting
    // values.
    if (line == last_values_) return;
    last_values_ = line;
    std::printf("values %s\n", line.c_str());
    std::fflush(stdout);
}

// Whichever slider moved sets the shared value; the other slider and the bar follow.
void InputPage::tie_sliders() {
    // With a shared value of 40, moving level_ to 55 makes it 55, and depth_ and the bar are then
    // set to 55. If both sliders moved in one frame, level_ wins.
    if (level_->value != tied_value_) {
        tied_value_ = level_->value;
    } else if (depth_->value != tied_value_) {
        tied_value_ = depth_->value;
    } else {
        return;
    }
    for (orbel::Slider* slider : {level_.get(), depth_.get()}) {
        // Exact comparison works because the value is copied between the sliders, never
        // recalculated. The slider that moved is skipped and keeps its knob state.
        if (slider->value == tied_value_) continue;
        slider->value = tied_value_;
        slider->knob_valid = 0;
    }
    progress_->value = tied_value_;
}

std::string InputPage::values() const {
    // The bar before "note" starts a second line in the label, but is printed as it stands.
    return "sound=" + std::to_string(sound_->state) + " music=" + std::to_string(music_->state) + " name=" +
           name_->text + " lives=" + lives_->field->text + " speed=" + speed_->field->text +
           " level=" + orbel::format_number(tied_value_, 1) + "|note=" + note_->text;
}

}  // namespace gallery
