/// @file
/// A row of equally wide tabs above a body; pressing a tab shows its page. Gadgets go onto a page
/// with place_on_tab, and their container's child pass shows only those of the current page.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kit/graphics.h"
#include "orbel/gadget.h"

namespace orbel {

/// A tab panel; read or set `current_page` between frames.
class TabPanel : public Gadget {
public:
    /// One page.
    struct TabPage {
        std::string title;  ///< the tab's text
        int page_number = 0;  ///< from 1
    };
    /// Tab pieces: left end, middle, right end.
    using Pieces = std::array<kit::ImageRef, 3>;

    /// @{
    /// The body and its border.
    kit::ImageRef body_picture, border_picture;
    /// @}
    /// @{
    /// The tab pieces of other pages and of the current one.
    Pieces normal_pieces, current_pieces;
    /// @}
    int tab_height = 0;  ///< the skin's tab height (24)
    float tab_middle_width = 0;  ///< width of a tab's stretched middle
    int page_count = 0;  ///< the pages
    int current_page = 1;  ///< the application may set it
    int tab_end_width = 0;  ///< the skin's end piece width (8)
    std::string current_title;  ///< title of the current page
    std::vector<TabPage> pages;  ///< the pages in tab order

    /// Page titles separated by "|"; the height includes the tab row.
    static std::shared_ptr<TabPanel> create(const GadgetRef& parent, const std::string& titles, int x, int y,
                                            int width, int height);
    int kind_code() const override { return kind::tab_panel; }
    int shown_page() const override { return current_page; }
    void free() override;
    /// Full width of one tab.
    int tab_width() const;

protected:
    void run_frame(Gadget& container, int sx, int sy) override;

private:
    void draw_tab(const TabPage& page, int tx, int sx, int sy);
};

/// 1-based number of the panel's first page with that title (compared in upper case); 0 for none.
int tab_page_index(const TabPanel& panel, std::string_view title);
/// Puts the gadget on a page of the panel: it shows only while that page is current, and its
/// position becomes relative to the panel's body.
void place_on_tab(Gadget& gadget, const std::shared_ptr<TabPanel>& panel, const std::string& page_title);

}  // namespace orbel
