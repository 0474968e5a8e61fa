/// @file
/// A box showing the chosen entry of a list (icon and text) with a drop-down symbol. A click opens
/// the list of all entries below it, drawn above every window; releasing the left button over an
/// entry chooses it. While a list is open no other gadget reacts to the mouse (popup_open).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kit/graphics.h"
#include "orbel/gadget.h"

namespace orbel {

/// The item_state of a ComboItem.
namespace combo_item_state {
/// @{
/// Plain, under the pointer in the open list, the chosen entry.
inline constexpr int normal = 0, under_pointer = 1, chosen = 2;
/// @}
}

class ItemIcons;

/// One entry of a combo box.
struct ComboItem {
    std::string text;  ///< UTF-8
    kit::ImageRef icon;  ///< 15 x 15
    int item_state = combo_item_state::normal;  ///< one of combo_item_state
};

/// A drop-down chooser. Read `selected_text` after gui_frame; it changes in the frame a choice
/// is released. `state` is 1 while its list is open.
class ComboBox : public Gadget {
public:
    int item_count = 0;  ///< the entries in the list
    std::string selected_text;  ///< the chosen entry's text; "" before any choice
    kit::ImageRef selected_icon;  ///< the chosen entry's icon
    /// @{
    /// The drop-down symbol and the box, closed and open.
    kit::ImageRef symbol_normal, symbol_open, body_normal, body_open;
    /// @}
    /// @{
    kit::ImageRef bar_normal, bar_highlight;  ///< row background of the open list and its highlight
    /// @}
    std::vector<ComboItem> items;  ///< the entries in list order; use the member functions to change them

    /// The total width includes the drop-down symbol, which is as wide as the box is high.
    static std::shared_ptr<ComboBox> create(const GadgetRef& parent, int x, int y, int total_width);
    /// An empty icon url gives the default item icon.
    void add_item(const std::string& text, const std::string& icon_url = "");
    /// Removes every entry; the box then shows none.
    void clear();
    /// Every entry with the text (compared ignoring case) becomes the chosen one; with
    /// deselect_first the others are unmarked first. A text that matches nothing changes nothing.
    void select_text(const std::string& text, int deselect_first);
    /// The n-th entry (from 1) gets the state and every other one 0; state 2 also makes it the
    /// chosen one.
    void set_item_state(int n, int item_state);
    /// Every entry back to the normal state; selected_text keeps its value.
    void deselect_all();
    int kind_code() const override { return kind::combo_box; }
    void free() override;

protected:
    void run_frame(Gadget& container, int sx, int sy) override;

private:
    void open_list(int sx, int sy);
    void draw_closed(int sx, int sy);

    std::shared_ptr<ItemIcons> icons_;
};

/// Closes every open list.
void close_all_popups();
/// Height of the box's open list.
int popup_height(const ComboBox& box);
/// Draws the open list above every window and takes the choice; called by gui_frame.
void draw_combo_popup();

}  // namespace orbel
