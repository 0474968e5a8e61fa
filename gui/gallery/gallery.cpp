/*
 * Builds the demonstration windows and turns clicks on their gadgets into visible answers. The
 * requester and input pages are members, so their windows are made before the constructor's body
 * adds the others. Gadgets that are read or changed later are kept in fields, and buttons that
 * differ only in a value are stored together with that value. poll goes through them once per GUI
 * frame and writes results to labels, while message boxes and requesters run inside that call.
 */
#include "gallery/gallery.h"

#include <cstdio>
#include <string>

#include "gallery/samples.h"
#include "kit/time.h"

namespace gallery {
namespace {

// Answers as the message box returns them.
const char* answer_name(int answer) {
    switch (answer) {
    case orbel::answer::ok_or_yes: return "Ok / Yes";
    case orbel::answer::no: return "No";
    case orbel::answer::cancel: return "Cancel";
    // Also covers a value outside the three known answers, so the label still shows the number
    // with a question mark.
    default: return "?";
    }
}

}  // namespace

Gallery::Gallery(const std::string& requester_value) : requesters_(requester_value) {
    build_labels();
    build_pictures();
    build_pointers();
    build_buttons();
    lists_ = std::make_unique<ListsPage>();
    build_message_boxes();  // made last: the active window when the gallery opens
}

void Gallery::build_buttons() {
    const auto window = orbel::Window::create("Buttons", 10, 30, 380, 200, 1, 1, 0, orbel::window_style::framed);
    plain_button_ = orbel::Button::create(window, "Button", 10, 10, 110);
    plain_button_->tooltip = "A skinned button with a caption";
    image_button_ = arrow_button(window, 140, 8);
    image_button_->tooltip = "An image button: one picture per state";
    strip_button_ = pointer_strip_button(window, 190, 6);
    strip_button_->tooltip = "A strip button: an animation per state";
    // This is step 0 of the colour formula in poll, so the two sets of numbers have to change
    // together.
    color_button_ = orbel::ColorButton::create(window, 240, 8, 60, 28, orbel::Rgb::create(239, 136, 14));
    orbel::Label::create(window, "Colour button (no tooltip): click to change its colour", 10, 60,
                         orbel::align::left, orbel::scheme().white);
    status_ = orbel::Label::create(window, "Click a button", 10, 90, orbel::align::left, orbel::scheme().yellow);
    open_input_page_ = orbel::Button::create(window, "Input gadgets", 240, 130, 130);
}

void Gallery::build_labels() {
    const auto window = orbel::Window::create("Labels", 400, 30, 390, 150, 0, 1, 1, orbel::window_style::framed);
    const auto& s = orbel::scheme();
    // The x values are anchors, not left edges: 10 is a left margin, 195 the middle of the 390
    // wide window and 380 its right margin.
    orbel::Label::create(window, "Left aligned|lines start|at one point", 10, 10, orbel::align::left, s.white);
    orbel::Label::create(window, "Centred|lines share|one middle", 195, 10, orbel::align::centre, s.yellow);
    orbel::Label::create(window, "Right aligned|lines end|at one point", 380, 10, orbel::align::right, s.white);
    const auto faint = orbel::Label::create(window, "A disabled label is drawn at half alpha", 195, 80,
                                            orbel::align::centre, s.white);
    faint->disabled = 1;
}

void Gallery::build_pictures() {
    const auto window = orbel::Window::create("Pictures", 10, 240, 380, 250, 0, 1, 0, orbel::window_style::framed);
    const auto& s = orbel::scheme();
    const char* bevels[] = {"no bevel", "raised", "sunken"};
    // The loop index doubles as the bevel style, so the captions in bevels must stay in the order
    // of style values 0, 1 and 2.
    for (int style = 0; style < 3; ++style) {
        const int x = 10 + style * 120;
        orbel::Picture::create(window, orbel::logo_url, x, 10, 110, 58, style, kit::blend_alpha);
        // Half of the picture's width of 110 is 55, which puts the caption's centre under the
        // middle of the picture.
        orbel::Label::create(window, bevels[style], x + 55, 72, orbel::align::centre, s.white);
    }
    const std::pair<int, const char*> modes[] = {
        {orbel::anim::play_once, "play once"}, {orbel::anim::loop, "loop"}, {orbel::anim::ping_pong, "ping-pong"}};
    for (int i = 0; i < 3; ++i) {
        const int x = 40 + i * 120;
        pointer_animation(window, x, 110, modes[i].first);
        orbel::Label::create(window, modes[i].second, x + 21, 165, orbel::align::centre, s.white);
    }
}

void Gallery::build_pointers() {
    const auto window = orbel::Window::create("Pointers", 400, 190, 390, 90, 0, 1, 0, orbel::window_style::framed);
    const std::pair<const char*, int> kinds[] = {
        {"Normal", orbel::pointer::normal}, {"Help", orbel::pointer::help}, {"Busy", orbel::pointer::busy}};
    // Each button is stored with the pointer kind it selects, so poll needs no test per button and
    // a new kind takes a new entry here and a higher loop limit.
    for (int i = 0; i < 3; ++i)
        cursor_choices_.push_back({orbel::Button::create(window, kinds[i].first, 10 + i * 90, 10, 80), kinds[i].second});
    pointer_set_button_ = orbel::Button::create(window, "Pointer set 2", 280, 10, 100);
    pointer_set_button_->tooltip = "Switch between the two pointer sets";
}

void Gallery::build_message_boxes() {
    const auto window =
        orbel::Window::create("Message boxes", 400, 290, 390, 200, 0, 1, 0, orbel::window_style::framed);
    const struct {
        const char* caption;
        int button_set, icon;
    } choices[] = {
        {"Ok", orbel::buttons::ok, orbel::icon::ask},
        {"Yes / No", orbel::buttons::yes_no, orbel::icon::ask},
        {"Yes / No / Cancel", orbel::buttons::yes_no_cancel, orbel::icon::ask},
        {"Question icon", orbel::buttons::ok, orbel::icon::ask},
        {"Alert icon", orbel::buttons::ok, orbel::icon::alert},
        {"Warning icon", orbel::buttons::ok, orbel::icon::warning},
    };
    // The limit has to match the number of entries in choices. They fill rows of three: entry 4
    // goes to column 1, row 1, which is x = 10 + 125 = 135 and y = 10 + 40 = 50.
    for (int i = 0; i < 6; ++i) {
        const int x = 10 + (i % 3) * 125;
        const int y = 10 + (i / 3) * 40;
        box_choices_.push_back({orbel::Button::create(window, choices[i].caption, x, y, 120),
                                choices[i].button_set, choices[i].icon});
    }
    answer_ = orbel::Label::create(window, "Answer: none yet", 195, 100, orbel::align::centre, orbel::scheme().yellow);
}

void Gallery::poll() {
    lists_->poll();
    // A click opens the page before input_page_.poll runs, so its value line is brought up to date
    // in the same frame.
    if (open_input_page_->clicked()) input_page_.show();
    input_page_.poll();
    if (plain_button_->clicked()) report("Button clicked");
    if (image_button_->clicked()) report("Image button clicked");
    if (strip_button_->clicked()) report("Strip button clicked");
    if (color_button_->clicked()) {
        // The colour is worked out from the click count and not from the current fill: the first
        // click gives 199, 166, 74.
        const int step = ++clicks_;
        color_button_->fill = orbel::Rgb::create(239 - step * 40, 136 + step * 30, 14 + step * 60);
        report("Colour button clicked");
    }
    for (const CursorChoice& choice : cursor_choices_)
        if (choice.button->clicked()) orbel::toolkit().cursor_kind = choice.kind;
    if (pointer_set_button_->clicked()) {
        // Swaps 1 and 2, since 3 - 1 = 2 and 3 - 2 = 1. The field must hold one of these two
        // values.
        pointer_set_ = 3 - pointer_set_;
        orbel::load_pointers(pointer_set_);
        // The caption names the set that the next click will load, not the one in use.
        pointer_set_button_->text = pointer_set_ == 1 ? "Pointer set 2" : "Pointer set 1";
    }
    for (const BoxChoice& choice : box_choices_) {
        if (!choice.button->clicked()) continue;
        // The call returns with the user's answer, so the rest of poll waits until the box is
        // closed.
        const int answer = orbel::message_box("Orbel gallery", "Is this toolkit fun to use?|Pick an answer.",
                                              choice.button_set, choice.icon);
        answer_->text = "Answer: " + std::to_string(answer) + " (" + answer_name(answer) + ")";
        std::printf("answer %d\n", answer);
        std::fflush(stdout);
    }
    // Stays last because the screen mode requester can stop the toolkit; no gadget of this gallery
    // should be polled after that.
    requesters_.poll();
}

void Gallery::report(const std::string& what) {
    // Whole seconds, rounded down: 3999 ms shows as 3 s. The time makes a repeated click on one
    // button visible as a new report.
    status_->text = what + " (" + std::to_string(kit::millisecs() / 1000) + " s)";
}

}  // namespace gallery
