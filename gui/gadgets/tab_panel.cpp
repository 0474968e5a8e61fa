/*
 * Draws a row of tabs above a bordered body and tracks which page is open. create splits the
 * titles into pages, sizes the tabs to share the panel's width and loads pictures to fit those
 * sizes. run_frame tests each tab for a press and then draws it, and draw_tab also records the
 * open page's title. place_on_tab ties another gadget to a page by its title and moves it into the
 * body, so the panel must exist first.
 */
#include "orbel/tab_panel.h"

#include "kit/audio.h"
#include "orbel/draw_helpers.h"
#include "orbel/mouse_state.h"
#include "orbel/skin.h"
#include "orbel/text_helpers.h"
#include "orbel/toolkit.h"

namespace orbel {
namespace {

constexpr int border_height = 5;

// The order left, middle, right is what draw_tab indexes as 0, 1, 2. Only the middle is stretched;
// the ends keep their own size.
TabPanel::Pieces load_pieces(const char* look, int middle_width, int height) {
    const std::string suffix = std::string("_") + look;
    return {load_skin_image(skin_picture("Tab_left" + suffix)),
            load_stretched(skin_picture("Tab_middle" + suffix), middle_width, height),
            load_skin_image(skin_picture("Tab_right" + suffix))};
}

}  // namespace

std::shared_ptr<TabPanel> TabPanel::create(const GadgetRef& parent, const std::string& titles, int x, int y,
                                           int width, int height) {
    const std::shared_ptr<TabPanel> panel(new TabPanel());
    const GadgetRef container = panel->place(parent, x, y, width, height);
    panel->text = titles;
    panel->sound = kit::load_sound(click_sound_url, 0);
    // Pages count from 1, which leaves 0 free as the "no such page" result of tab_page_index.
    for_each_line(titles, [&](std::string_view title) {
        panel->pages.push_back({std::string(title), ++panel->page_count});
    });

    const kit::ImageRef left = load_skin_image(skin_picture("Tab_left_un"));
    panel->tab_height = kit::image_height(left);
    panel->tab_end_width = kit::image_width(left);
    // With 500 pixels, 4 tabs and ends 10 wide, each middle gets 500 / 4 - 20 = 105. An empty
    // title list divides by 1 instead of 0.
    const int middle = width / std::max(panel->page_count, 1) - 2 * panel->tab_end_width;
    // A middle narrower than one end falls back to 1 pixel, so a crowded row can run past the
    // panel's width.
    panel->tab_middle_width = middle < panel->tab_end_width ? 1.0f : float(middle);
    panel->normal_pieces = load_pieces("un", int(panel->tab_middle_width), panel->tab_height);
    panel->current_pieces = load_pieces("se", int(panel->tab_middle_width), panel->tab_height);

    const ColorScheme& s = scheme();
    const std::uint32_t light = Rgb::to_argb(s.tab_bevel_light), dark = Rgb::to_argb(s.tab_bevel_dark);
    panel->body_picture = make_bevel_image(skin_picture("Tab_Body"), width,
                                           height - panel->tab_height - border_height, light, dark, 1);
    panel->border_picture = make_bevel_image(skin_picture("Tab_Horizontal_Border"), width, border_height, light,
                                             dark, 1);
    panel->blend = kit::blend_alpha;
    attach(container, panel);
    return panel;
}

int TabPanel::tab_width() const { return int(tab_middle_width + 2 * tab_end_width); }

void TabPanel::run_frame(Gadget& container, int sx, int sy) {
    draw_image_tinted(body_picture, sx, sy + tab_height + border_height, color, 0, kit::blend_alpha);
    draw_image_tinted(border_picture, sx, sy + tab_height, color, 0, kit::blend_alpha);

    float tx = 0;
    for (const TabPage& page : pages) {
        // The press must lie inside the tab: dragging a press onto another tab does not switch.
        if (!container.disabled) {
            if (MouseState::over(sx + int(tx), sy, tab_width(), tab_height, true) && !disabled) {
                if (!mouse_taken_by_popup()) {
                    current_page = page.page_number;
                    play_click_once();
                }
            } else if (MouseState::left_released) {
                sound_played = 0;
            }
        }
        // This stands outside the disabled test, so the tabs stay visible in a disabled container.
        draw_tab(page, int(tx), sx, sy);
        tx += float(tab_width());
    }
}

void TabPanel::draw_tab(const TabPage& page, int tx, int sx, int sy) {
    kit::set_font(fonts().text_font);
    // The previous tab left the viewport on its title; without this reset the pictures of this tab
    // would be clipped to it.
    kit::set_viewport(0, 0, kit::screen_width(), kit::screen_height());
    const bool current = page.page_number == current_page;
    // The title is refreshed only while drawing, so after current_page changes it is stale until
    // the next run_frame.
    if (current) current_title = page.title;
    const Pieces& pieces = current ? current_pieces : normal_pieces;
    const int left = sx + tx;
    draw_image_tinted(pieces[0], left, sy, color, 0, blend);
    draw_image_tinted(pieces[1], left + tab_end_width, sy, color, 0, blend);
    draw_image_tinted(pieces[2], int(float(left + tab_end_width) + tab_middle_width), sy, color, 0, blend);

    // A title wider than its tab is clipped 3 pixels inside the tab's edges.
    kit::set_viewport(left + 3, sy, tab_width() - 6, tab_height);
    // Centres the title on the whole tab: left 100, ends 10, middle 105 and a text 45 wide give
    // 110 + 52.5 - 22.5 = 140.
    const int text_x = int(float(left + tab_end_width) + tab_middle_width / 2 - float(kit::text_width(page.title)) / 2);
    draw_text_tinted(page.title, text_x, sy + tab_height / 2 - kit::text_height(page.title) / 2, scheme().tab_text,
                     fonts().text_font, blend);
}

void TabPanel::free() {
    body_picture.reset();
    border_picture.reset();
    normal_pieces = {};
    current_pieces = {};
    pages.clear();
    Gadget::free();
}

int tab_page_index(const TabPanel& panel, std::string_view title) {
    for (const TabPanel::TabPage& page : panel.pages)
        if (equal_ignoring_case(page.title, title)) return page.page_number;
    // No page has number 0, so callers can tell a missing title from a real page. Among duplicate
    // titles the first one wins.
    return 0;
}

// The gadget's position is taken as relative to the page body and rewritten relative to the
// panel's container. Call it once per gadget, since a second call would add the offsets again.
void place_on_tab(Gadget& gadget, const std::shared_ptr<TabPanel>& panel, const std::string& page_title) {
    gadget.tab_owner = panel;
    gadget.tab_page_name = page_title;
    gadget.tab_page = tab_page_index(*panel, page_title);
    gadget.x += panel->x;
    gadget.y += panel->y + panel->tab_height + border_height;
}

}  // namespace orbel
