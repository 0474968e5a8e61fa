// The gadget base and the routines that walk a gadget's children.
#include "orbel/gadget.h"

#include "kit/audio.h"
#include "orbel/draw_helpers.h"
#include "orbel/toolkit.h"
#include "orbel/window.h"

namespace orbel {
namespace {

// True when place_on_tab gave the gadget a tab owner, even one that no longer exists.
bool placed_on_tab(const Gadget& gadget) {
    // An expired weak_ptr still differs in owner order from an empty one. That tells an owner that
    // is gone from one that was never set, which lock() alone cannot do.
    const std::weak_ptr<Gadget> none;
    return gadget.tab_owner.owner_before(none) || none.owner_before(gadget.tab_owner);
}

// A child on a tab page shows only while its panel shows that page (and the window is open);
// it follows the panel's disabled flag unless it is a panel itself.
void apply_tab_page(Gadget& child, const Gadget& container) {
    // A null owner here means either no tab or a dead owner; both leave the child's flags alone,
    // and update_children removes the child in the second case.
    const GadgetRef owner = child.tab_owner.lock();
    if (!owner) return;
    const bool shown = !owner->hidden && child.tab_page == owner->shown_page() && !container.is_minimised();
    child.hidden = shown ? 0 : 1;
    if (child.kind_code() != kind::tab_panel) child.disabled = owner->disabled;
}

bool shows_tooltip(const Gadget& gadget) {
    const int code = gadget.kind_code();
    return code == kind::button || code == kind::image_button || code == kind::strip_button;
}

// The inherited flags reach every child kind; spinners keep their own disabled flag, alpha and colour.
template <class Apply>
void for_each_inheriting_child(GadgetList& children, bool spinners_too, Apply&& apply) {
    children.for_each([&](const GadgetRef& child) {
        if (!child->is_child_kind()) return;
        if (!spinners_too && child->kind_code() == kind::spinner) return;
        apply(*child);
    });
}

}  // namespace

Gadget::Gadget() : handle(next_handle()), color(Rgb::create(255, 255, 255)) {}

void Gadget::set_tint(int r, int g, int b) {
    // Writes into the existing Rgb instead of replacing it, so gadgets that share one reference
    // through set_children_color change together. After free() there is no colour and the call
    // does nothing.
    if (color) *color = *Rgb::create(r, g, b);
}

void Gadget::update(Gadget& container) {
    const int sx = container.screen_x + x;
    const int sy = container.screen_y + y;
    if (hidden) {
        while_hidden();
    } else {
        // Only the drawing is dimmed, the field keeps its value: a disabled gadget with alpha 0.8
        // draws at 0.4. Children inherit 0.8 and halve it themselves when disabled.
        kit::set_alpha(disabled ? alpha / 2 : alpha);
        run_frame(container, sx, sy);
    }
    // run_frame gets the new position as arguments while screen_x and screen_y still hold the
    // previous one. They must be stored before finish_update, because the children place
    // themselves from them.
    screen_x = sx;
    screen_y = sy;
    finish_update();
}

void Gadget::finish_update() {
    // The children run before the flags are handed down, so a container's changed flag reaches
    // them for their next update. set_children_hidden also overwrites what apply_tab_page chose,
    // which is why update_children applies the tab page again before each child's update.
    update_children(children, *this);
    set_children_hidden(children, hidden);
    set_children_disabled(children, disabled);
    set_children_alpha(children, alpha);
    reset_draw_state();
}

bool Gadget::input_allowed(const Gadget& container) const {
    // The container's flag is tested directly because set_children_disabled copies it only after
    // the children have run, and leaves spinners out.
    return !container.disabled && !mouse_taken_by_popup() && !disabled;
}

void Gadget::play_click_once() {
    if (!sound || sound_played || !toolkit().gui_sound) return;
    kit::play_sound(sound);
    sound_played = 1;
}

void Gadget::free() {
    sound.reset();
    color.reset();
    // Only marks the gadget as gone; its parent's list drops it when update_children next meets
    // the mark.
    freed = 1;
    free_children(children);
}

void attach(const GadgetRef& parent, const GadgetRef& child) {
    if (parent) parent->add_child(child);
}

GadgetRef Gadget::place(const GadgetRef& container, int x_in_container, int y_in_container, int place_width,
                        int place_height) {
    // Without a container the gadget goes on the desktop. This records the parent but adds nothing
    // to its child list; attach does that, and can be given the returned reference.
    const GadgetRef chosen = container ? container : toolkit().desktop;
    parent = chosen;
    x = x_in_container;
    y = y_in_container;
    width = place_width;
    height = place_height;
    return chosen;
}

void update_children(GadgetList& children, Gadget& container) {
    children.for_each([&](const GadgetRef& child) {
        apply_tab_page(*child, container);
        if (!child->is_child_kind()) return;
        const GadgetRef owner = child->tab_owner.lock();
        const bool owner_gone = placed_on_tab(*child) && (!owner || owner->freed);
        if (owner_gone || child->freed) {
            // Removes from the list being walked, so GadgetList::for_each has to tolerate removal
            // during the walk; free_children relies on the same.
            children.remove(child.get());
            return;
        }
        child->update(container);
    });

    Toolkit& tk = toolkit();
    // A second pass, after the children have been updated, keeps a later sibling from being drawn
    // over a tooltip.
    children.for_each([&](const GadgetRef& child) {
        if (!shows_tooltip(*child) || !child->tooltip_timer) return;
        if (child->state != button_state::hover || child->tooltip.empty()) return;
        if (child->tooltip_timer->expired()) {
            draw_tooltip(child->tooltip, 0.0025f);
        } else {
            // This alpha is shared by the whole toolkit. A hovered button whose timer is still
            // running zeroes it, so no value left by an earlier tooltip carries over.
            tk.tooltip_alpha = 0.0f;
        }
    });
}

void free_children(GadgetList& children) {
    children.for_each([&](const GadgetRef& child) {
        if (!child->is_child_kind()) return;
        child->free();
        children.remove(child.get());
    });
}

void set_children_hidden(GadgetList& children, int flag) {
    // Spinners are included here, unlike for the other inherited values, since they would
    // otherwise stay visible in a hidden container.
    for_each_inheriting_child(children, true, [&](Gadget& child) { child.hidden = flag; });
}

void set_children_disabled(GadgetList& children, int flag) {
    for_each_inheriting_child(children, false, [&](Gadget& child) { child.disabled = flag; });
}

void set_children_alpha(GadgetList& children, float alpha) {
    for_each_inheriting_child(children, false, [&](Gadget& child) { child.alpha = alpha; });
}

void set_children_color(GadgetList& children, const RgbRef& colour) {
    for_each_inheriting_child(children, false, [&](Gadget& child) { child.color = colour; });
}

}  // namespace orbel
