// Answering the toolkit's message boxes in tests on the headless backend, where each runs its own
// frame loop until a button is clicked.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/headless.h"
#include "orbel/button.h"
#include "orbel/gadget.h"
#include "orbel/toolkit.h"
#include "orbel/window.h"

namespace test_support {

inline std::shared_ptr<orbel::Button> button_in(const orbel::Window& window, const std::string& caption) {
    for (const auto& child : window.children.snapshot())
        if (child->kind_code() == orbel::kind::button && child->text == caption)
            return std::static_pointer_cast<orbel::Button>(child);
    return nullptr;
}

// A flip handler (for kit::headless::on_flip) that answers every message box with this title with
// its "Ok" (pressed on one flip, released on the next) and adds the text of each to `seen`.
inline std::function<void(int)> message_box_answerer(const std::string& title, std::vector<std::string>& seen) {
    namespace hl = kit::headless;
    // A box stays in the list for the flip after its answer: the one answered last is not answered again.
    return [&seen, title, pressed = false, answered = std::weak_ptr<orbel::Window>()](int) mutable {
        const auto windows = orbel::toolkit().window_list.snapshot();
        const auto box = windows.empty() ? nullptr : windows.back();
        if (pressed) {
            hl::release_button(1);
            pressed = false;
            return;
        }
        if (!box || box->text != title || box->hidden || answered.lock() == box) return;
        answered = box;
        for (const auto& child : box->children.snapshot())
            if (child->kind_code() == orbel::kind::label && child->text != title) seen.push_back(child->text);  // not the title bar's
        const auto ok = button_in(*box, "Ok");
        ASSERT_TRUE(ok);
        hl::move_pointer(ok->screen_x + 5, ok->screen_y + 5);
        hl::press_button(1);
        pressed = true;
    };
}

}  // namespace test_support
