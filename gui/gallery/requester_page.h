// The gallery's requesters: a button for each, and a value line with what was chosen.
#pragma once

#include <memory>
#include <string>

#include "orbel/orbel.h"

namespace gallery {

class RequesterPage {
public:
    // `value` is the line to show, kept by the caller across a restart of the toolkit.
    explicit RequesterPage(const std::string& value);
    // Runs the requester whose button was clicked and shows its answer.
    void poll();
    // The screen-mode requester reopened the screen and stopped the toolkit: the caller starts it
    // again and rebuilds the gallery.
    bool screen_reopened() const { return screen_reopened_; }
    const std::string& value() const { return value_->text; }

private:
    void show(const std::string& value);

    std::shared_ptr<orbel::Button> open_file_, save_file_, choose_folder_, choose_colour_, screen_mode_;
    std::shared_ptr<orbel::Label> value_;
    std::shared_ptr<orbel::ColorButton> swatch_;
    bool screen_reopened_ = false;
};

}  // namespace gallery
