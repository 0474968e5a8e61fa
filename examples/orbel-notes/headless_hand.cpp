/*
 * Queues a session as closures and runs one of them at each flipped frame. The public calls only
 * append to steps_, so a whole script can be laid down before the first frame. Gadgets and
 * positions are read when their step runs, after earlier steps have had their effect.
 */
#include "headless_hand.h"

#include <cstdio>
#include <cstdlib>

#include "kit/headless.h"

namespace notes {
namespace {

namespace hl = kit::headless;

// Searches depth first, testing a child before its own descendants; an empty text matches on kind
// alone.
orbel::GadgetRef find_below(const orbel::Gadget& container, int kind, const std::string& text) {
    for (const orbel::GadgetRef& child : const_cast<orbel::Gadget&>(container).children.snapshot()) {
        if (child->kind_code() == kind && (text.empty() || child->text == text)) return child;
        if (orbel::GadgetRef found = find_below(*child, kind, text)) return found;
    }
    return nullptr;
}

}  // namespace

orbel::GadgetRef find_in_top_window(int kind, const std::string& text) {
    const auto windows = orbel::toolkit().window_list.snapshot();
    return windows.empty() ? nullptr : find_below(*windows.back(), kind, text);
}

HeadlessHand::HeadlessHand() {
    // The callback holds this, so the destructor has to unhook it.
    hl::on_flip([this](int) {
        if (steps_.empty()) {
            // Counts idle frames over the whole run, since no step resets it; the 301st ends the
            // program.
            if (++idle_frames_ > 300) {
                std::fprintf(stderr, "orbel-notes: the script ran out while the program still runs\n");
                std::exit(1);
            }
            return;
        }
        // The step leaves the queue before it runs, so a flip or an append during it finds the
        // queue in order.
        const auto step = std::move(steps_.front());
        steps_.pop_front();
        step();
    });
}

HeadlessHand::~HeadlessHand() { hl::on_flip(nullptr); }

HeadlessHand& HeadlessHand::then(std::function<void()> step) {
    steps_.push_back(std::move(step));
    return *this;
}

HeadlessHand& HeadlessHand::wait(int frames) {
    for (int i = 0; i < frames; ++i) then([] {});
    return *this;
}

// Takes four frames: move, press, release and one empty step.
HeadlessHand& HeadlessHand::click(std::function<orbel::GadgetRef()> gadget) {
    then([gadget = std::move(gadget)] {
        const orbel::GadgetRef target = gadget();
        if (!target) {
            std::fprintf(stderr, "orbel-notes: the script found nothing to click\n");
            std::exit(1);
        }
        hl::move_pointer(target->screen_x + target->width / 2, target->screen_y + target->height / 2);
    });
    then([] { hl::press_button(1); });
    then([] { hl::release_button(1); });
    return wait(1);
}

// A bar menu's item n lies n lines below the bar's top.
HeadlessHand& HeadlessHand::choose(std::shared_ptr<orbel::Menu> menu, int item) {
    then([menu] {
        hl::move_pointer(menu->x + 10, orbel::fonts().line_height / 2);
        hl::press_button(1);
    });
    then([menu, item] {
        const int line = orbel::fonts().line_height;
        // Aims at the middle of the row: with lines of 16, item 2 gives 2 * 16 + 8 = 40.
        hl::move_pointer(menu->x + 10, item * line + line / 2);
    });
    then([] { hl::release_button(1); });
    return wait(1);
}

// The field reads what was typed at most every 90 ms: a few frames let it take it all.
HeadlessHand& HeadlessHand::type(const std::string& text) {
    then([text] { hl::type_text(text); });
    return wait(10);
}

}  // namespace notes
