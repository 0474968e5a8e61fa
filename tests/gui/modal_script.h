// Drives a modal requester from inside its own frame loop: each queued step runs after one flip,
// in order. A requester still open when the steps have run out (plus a grace of frames) ends the
// test instead of hanging it.
#pragma once

#include <deque>
#include <functional>
#include <stdexcept>
#include <utility>

#include "gui_fixture.h"

namespace orbel_test {

class ModalScript {
public:
    ModalScript() {
        hl::on_flip([this](int) {
            if (steps_.empty()) {
                if (++idle_ > 50) throw std::runtime_error("the requester was never answered");
                return;
            }
            auto step = std::move(steps_.front());
            steps_.pop_front();
            step();
        });
    }
    ~ModalScript() { hl::on_flip(nullptr); }
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    // A step of its own frame.
    ModalScript& then(std::function<void()> step) {
        steps_.push_back(std::move(step));
        return *this;
    }
    ModalScript& wait(int frames = 1) {
        for (int i = 0; i < frames; ++i) then([] {});
        return *this;
    }
    // Press in one frame and release in the next, at a point found when the press happens.
    ModalScript& click(std::function<std::pair<int, int>()> where) {
        then([where = std::move(where)] {
            const auto [x, y] = where();
            hl::move_pointer(x, y);
            hl::press_button(1);
        });
        return then([] { hl::release_button(1); }).wait();
    }
    // Press, drag to a second point over a frame, and release there.
    ModalScript& drag(std::function<std::pair<int, int>()> from, std::function<std::pair<int, int>()> to) {
        then([from = std::move(from)] {
            const auto [x, y] = from();
            hl::move_pointer(x, y);
            hl::press_button(1);
        });
        then([to = std::move(to)] {
            const auto [x, y] = to();
            hl::move_pointer(x, y);
        });
        return then([] { hl::release_button(1); }).wait();
    }

private:
    std::deque<std::function<void()>> steps_;
    int idle_ = 0;
};

// The gadgets of the window on top (the requester, or a box it opened), by kind and caption.
template <class Kind>
std::shared_ptr<Kind> find_gadget(const std::string& caption = "", int nth = 0) {
    const auto window = orbel::toolkit().window_list.snapshot().back();
    for (const auto& child : window->children.snapshot()) {
        auto gadget = std::dynamic_pointer_cast<Kind>(child);
        if (gadget && (caption.empty() || gadget->text == caption) && nth-- == 0) return gadget;
    }
    throw std::runtime_error("no such gadget: " + caption);
}

// A point inside a gadget, `dx`, `dy` from its top-left corner.
template <class Kind>
std::function<std::pair<int, int>()> inside(const std::string& caption = "", int dx = 5, int dy = 5, int nth = 0) {
    return [=] {
        const auto gadget = find_gadget<Kind>(caption, nth);
        return std::pair{gadget->screen_x + dx, gadget->screen_y + dy};
    };
}

// The middle of the row showing `text` in the nth list box of the window on top (the first rows shown).
inline std::function<std::pair<int, int>()> list_row(const std::string& text, int nth = 0) {
    return [=] {
        const auto list = find_gadget<orbel::ListBox>("", nth);
        const int line = orbel::fonts().line_height;
        for (std::size_t i = 0; i < list->items.size(); ++i)
            if (list->items[i].text == text)
                return std::pair{list->screen_x + 30, list->screen_y + static_cast<int>(i) * line + line / 2};
        throw std::runtime_error("no row " + text);
    };
}

// Chooses the entry of the nth combo box of the window on top: opens its list, then clicks the entry.
inline void choose_in_combo(ModalScript& script, const std::string& text, int nth = 0) {
    script.click(inside<orbel::ComboBox>("", 5, 5, nth)).click([=] {
        const auto combo = find_gadget<orbel::ComboBox>("", nth);
        const int line = orbel::fonts().line_height;
        const int popup_y = combo->screen_y + combo->height + 1;
        for (std::size_t i = 0; i < combo->items.size(); ++i)
            if (combo->items[i].text == text)
                return std::pair{combo->screen_x + 30, popup_y + static_cast<int>(i) * line + line / 2};
        throw std::runtime_error("no entry " + text);
    });
}

}  // namespace orbel_test
