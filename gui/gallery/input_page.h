// The gallery's window of input gadgets: check boxes, text fields, spinners, sliders tied to a
// progress bar, group boxes around them, and a line showing every value as it changes (also
// printed, one "values ..." line per change).
#pragma once

#include <memory>
#include <string>

#include "orbel/orbel.h"

namespace gallery {

class InputPage {
public:
    // Builds the window, hidden until `show`; group boxes draw their frames on the back buffer,
    // so this runs before the first frame.
    InputPage();
    void show();
    // Reads the gadgets after gui_frame and ties the sliders and the progress bar together.
    void poll();

private:
    void tie_sliders();
    std::string values() const;

    orbel::WindowRef window_;
    std::shared_ptr<orbel::Button> close_;
    std::shared_ptr<orbel::CheckBox> sound_, music_, locked_;
    std::shared_ptr<orbel::InputField> name_, note_;
    std::shared_ptr<orbel::Spinner> lives_, speed_;
    std::shared_ptr<orbel::Slider> level_, depth_;
    std::shared_ptr<orbel::ProgressBar> progress_;
    std::shared_ptr<orbel::Label> values_line_;
    float tied_value_ = 0;
    std::string last_values_;
};

}  // namespace gallery
