/// @file
/// A scrolling list of text items, each with a 14 x 14 icon. A click (or dragging with the button
/// held) selects the item under the pointer; items whose text is "[]" are separator lines and
/// cannot be selected. It scrolls with a vertical and a horizontal scroll bar, four arrow buttons
/// and the mouse wheel over the list; the list clicked last also moves its selection with Up,
/// Down, Page Up, Page Down, Home and End. Only the visible rows are drawn, so long lists stay cheap.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kit/graphics.h"
#include "orbel/countdown.h"
#include "orbel/gadget.h"

namespace orbel {

class ImageButton;
class ItemIcons;
class Slider;

/// One row of a list box.
struct ListItem {
    std::string text;  ///< UTF-8
    kit::ImageRef icon;  ///< 14 x 14
    int separator = 0;   ///< the text is "[]"
    int selected = 0;  ///< 1 while selected
};

/// A scrolling list; read `selected_text` and `selected_index` after gui_frame. `width` and
/// `height` are those of the list area; the bars and arrows lie right of and below it.
class ListBox : public Gadget {
public:
    std::shared_ptr<Slider> h_bar;  ///< value: horizontal scroll in pixels
    std::shared_ptr<Slider> v_bar;  ///< value: number of the first visible row (from 1)
    /// @{
    /// The scroll arrows.
    std::shared_ptr<ImageButton> up_arrow, down_arrow, left_arrow, right_arrow;
    /// @}
    CountdownRef repeat_timer;  ///< paces held arrows
    std::string selected_text;  ///< text of the item selected last; "" when none was
    int selected_index = 0;  ///< from 1; set by select_index and by the mouse and keys
    int item_count = 0;  ///< the items in the list
    int widest_item = 0;  ///< width in pixels of the widest text, for the horizontal bar
    kit::ImageRef body_picture;  ///< the list area's background
    std::vector<ListItem> items;  ///< the items in list order; use the member functions to change them

    /// The width (at least 65) includes the vertical bar; rows (at least 5) sets the list's height.
    static std::shared_ptr<ListBox> create(const GadgetRef& parent, int x, int y, int width, int rows);

    /// An empty icon url gives the default item icon. Adding scrolls back to the first row.
    void add_item(const std::string& text, const std::string& icon_url = "");
    /// Selects every item (separators aside) whose text equals the text ignoring case and
    /// deselects the others; sets selected_text but not selected_index.
    void select_text(const std::string& text);
    /// Selects the n-th item (from 1) alone; a separator or a number off the list deselects all
    /// and leaves selected_text and selected_index as they were.
    void select_index(int n);
    /// Removes every item and scrolls back.
    void clear();
    /// Takes the selection marks away; selected_text and selected_index keep their values.
    void deselect_all();
    /// Removes the first item whose text equals the text ignoring case; 1 when one was removed.
    int remove_item(const std::string& text);
    /// Rows that fit in the list area.
    int visible_rows() const;

    int kind_code() const override { return kind::list_box; }
    void free() override;

protected:
    void run_frame(Gadget& container, int sx, int sy) override;

private:
    void size_scroll_bars();
    void take_mouse(int sx, int sy, int first, bool parent_enabled);
    void take_keys();
    void follow_arrows();
    void scroll_to(int index);
    void draw_items(int sx, int sy, int first);
    /// The nearest selectable item from `start` on in the direction (+1 or -1); 0 when none.
    int selectable_from(int start, int direction) const;

    std::shared_ptr<ItemIcons> icons_;
};

}  // namespace orbel
