/*
 * Shows a framed box with a text, an optional icon and one to three buttons, and blocks in
 * run_modal until it is answered. make_buttons pairs each button with the value it stands for, and
 * the loop polls those pairs once a frame after gui_frame has updated the windows. A result of 0
 * means that nothing has been clicked yet, so no answer value may be 0.
 */
#include "orbel/message_box.h"

#include <array>
#include <utility>

#include "core/modal_loop.h"
#include "kit/audio.h"
#include "kit/input.h"
#include "orbel/button.h"
#include "orbel/gadget.h"
#include "orbel/label.h"
#include "orbel/picture.h"
#include "orbel/skin.h"
#include "orbel/text_helpers.h"
#include "orbel/window.h"

namespace orbel {
namespace {

struct Answer {
    // Null when the chosen button set does not offer this answer; the polling skips it.
    std::shared_ptr<Button> button;
    int value;
};

// Answers in polling order: "Ok", "Yes", "No", "Cancel". An unknown button set gets the "Ok"
// button, so that the box can always be closed.
std::array<Answer, 4> make_buttons(const WindowRef& box, int button_set, int w, int h) {
    // For w = 220 the buttons are 63 wide and start at 10, 79 and 147, so the last ends at 210 and
    // both margins are 10.
    const int bw = w / 3 - 10;
    const int by = h - 55;
    const int left = 10;
    const int centre = w / 2 - bw / 2;
    const int right = w - (bw + 10);
    const auto button = [&](const char* caption, int bx) { return Button::create(box, caption, bx, by, bw); };

    std::array<Answer, 4> answers{{{nullptr, answer::ok_or_yes},
                                   {nullptr, answer::ok_or_yes},
                                   {nullptr, answer::no},
                                   {nullptr, answer::cancel}}};
    if (button_set == buttons::yes_no) {
        answers[1].button = button("Yes", left);
        answers[2].button = button("No", right);
    } else if (button_set == buttons::yes_no_cancel) {
        answers[1].button = button("Yes", left);
        answers[2].button = button("No", centre);
        answers[3].button = button("Cancel", right);
    } else {
        answers[0].button = button("Ok", centre);
    }
    return answers;
}

std::string icon_url(int icon_kind) {
    switch (icon_kind) {
    case icon::ask: return skin_picture("Messagebox_Ask");
    case icon::alert: return skin_picture("Messagebox_Alert");
    case icon::warning: return skin_picture("Messagebox_Warning");
    default: return {};
    }
}

}  // namespace

int message_box(const std::string& title, const std::string& text, int button_set, int icon_kind) {
    const int text_width = text_block_width(text);
    const int w = text_width < 80 ? 220 : text_width + 100;
    const int h = text_block_height(text) + 100;
    const int x = kit::screen_width() / 2 - w / 2;
    const int y = kit::screen_height() / 2 - h / 2;

    const WindowRef box = Window::create(title, x, y, w, h, 0, 1, 0, window_style::framed);
    box->sound = kit::load_sound(alert_sound_url, 0);  // plays when the box is first drawn
    const std::array<Answer, 4> answers = make_buttons(box, button_set, w, h);
    Label::create(box, text, w / 2, 20, align::centre, scheme().requester_text);
    if (const std::string url = icon_url(icon_kind); !url.empty())
        Picture::create(box, url, 10, h / 2 - 42, 32, 32, 0, kit::blend_alpha);

    int result = 0;
    const bool answered = run_modal([&] {
        // The loop does not stop at the first click: if two buttons report one in the same frame,
        // the later in polling order wins.
        for (const Answer& a : answers)
            if (a.button && a.button->clicked()) result = a.value;
        return result != 0;
    });
    box->free();
    // Esc or a close request ends the loop unanswered and yields the cancel value, even for a box
    // with only "Ok". A click in the same frame as Esc still counts.
    return answered ? result : answer::cancel;
}

}  // namespace orbel
