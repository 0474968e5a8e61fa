// A scripted hand for running the program headless: it clicks, drags and types as a user would,
// one step per frame, finding what to click from the gadgets themselves. Its steps run after each
// flip_frame, so they also reach the toolkit's own frame loops (message boxes, requesters).
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "orbel/orbel.h"

namespace notes {

class HeadlessHand {
public:
    // Starts acting on the frames; ends the program with an error if the script ever runs dry
    // while the program still runs (a step that did not do what it meant to).
    HeadlessHand();
    ~HeadlessHand();
    HeadlessHand(const HeadlessHand&) = delete;
    HeadlessHand& operator=(const HeadlessHand&) = delete;

    // Presses and releases the left button over the gadget, found when the step runs.
    HeadlessHand& click(std::function<orbel::GadgetRef()> gadget);
    // Chooses the item (1 the first) of a menu of the bar: press on the title, move, release.
    HeadlessHand& choose(std::shared_ptr<orbel::Menu> menu, int item);
    // Types the text (into the field being edited).
    HeadlessHand& type(const std::string& text);
    HeadlessHand& wait(int frames);

private:
    HeadlessHand& then(std::function<void()> step);

    std::deque<std::function<void()>> steps_;
    int idle_frames_ = 0;
};

// The topmost window's gadget of the kind, with the text when one is given.
orbel::GadgetRef find_in_top_window(int kind, const std::string& text = "");

}  // namespace notes
