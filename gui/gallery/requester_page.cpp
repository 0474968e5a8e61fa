/*
 * Offers a button for each requester and shows what the user picked. poll runs the requester of a
 * clicked button, waits for its result and passes a text to show, which updates the label and
 * prints it. The label's text doubles as the state that outlives the page: the caller hands it to
 * the next page's constructor after a change of screen mode.
 */
#include "gallery/requester_page.h"

#include <cstdio>

namespace gallery {
namespace {

const char* const file_filters = ".*|.PNG|.TXT|.WAV";

std::string chosen_or_nothing(const std::string& what, const std::string& path) {
    // An empty path is how the file and folder requesters are taken to say that nothing was
    // chosen.
    return what + ": " + (path.empty() ? "nothing chosen" : path);
}

std::string colour_text(const orbel::Rgb& colour) {
    return std::to_string(colour.r) + ", " + std::to_string(colour.g) + ", " + std::to_string(colour.b);
}

}  // namespace

RequesterPage::RequesterPage(const std::string& value) {
    const auto window = orbel::Window::create("Requesters", 10, 500, 780, 95, 0, 1, 0, orbel::window_style::framed);
    // Buttons 140 wide stand 155 apart, which leaves gaps of 15; the last one ends at 630 + 140 =
    // 770 in a window of 780.
    const auto button = [&](const char* caption, int x) { return orbel::Button::create(window, caption, x, 5, 140); };
    open_file_ = button("Open file...", 10);
    save_file_ = button("Save file...", 165);
    choose_folder_ = button("Choose folder...", 320);
    choose_colour_ = button("Choose colour...", 475);
    screen_mode_ = button("Screen mode...", 630);
    value_ = orbel::Label::create(window, value, 10, 42, orbel::align::left, orbel::scheme().yellow);
    swatch_ = orbel::ColorButton::create(window, 730, 40, 40, 20, orbel::Rgb::create(239, 136, 14));
}

void RequesterPage::poll() {
    if (open_file_->clicked())
        show(chosen_or_nothing("Open file", orbel::file_requester("Open a file", "", file_filters, ".*", 0)));
    if (save_file_->clicked())
        show(chosen_or_nothing("Save file", orbel::file_requester("Save a file", "", file_filters, ".*", 1)));
    if (choose_folder_->clicked())
        show(chosen_or_nothing("Folder", orbel::path_requester("Choose a folder", "")));
    if (choose_colour_->clicked()) {
        // A reference to the swatch's own colour, so fill must be set. The requester works on it
        // directly, and the text is composed after the call returns.
        orbel::Rgb& colour = *swatch_->fill;
        const bool chosen = orbel::color_requester("Choose a colour", colour) == 1;
        show(chosen ? "Colour: " + colour_text(colour) : "Colour: nothing chosen");
    }
    if (screen_mode_->clicked()) {
        const int choice = orbel::screen_mode_requester("Screen mode", "", {1, 1, 1, 1, 1});
        // The screen size is read after the requester has returned, so the text gives the mode now
        // open.
        show(choice == orbel::mode_choice::open ? "Screen mode: " + std::to_string(kit::screen_width()) + " x " +
                                                      std::to_string(kit::screen_height())
                                                : "Screen mode: nothing chosen");
        // Set whatever the answer was, and nothing here clears it: the caller replaces the whole
        // page, and the new one starts with false.
        screen_reopened_ = true;
    }
}

void RequesterPage::show(const std::string& value) {
    value_->text = value;
    std::printf("chosen %s\n", value.c_str());
    std::fflush(stdout);
}

}  // namespace gallery
