// The gallery's windows: every gadget kind of the toolkit, and what they report.
#pragma once

#include <memory>
#include <vector>

#include "gallery/input_page.h"
#include "gallery/lists_page.h"
#include "orbel/orbel.h"

namespace gallery {

class Gallery {
public:
    // Builds the windows on the started toolkit.
    Gallery();
    // Reads the gadgets after gui_frame; message boxes run from here.
    void poll();

private:
    struct BoxChoice {
        std::shared_ptr<orbel::Button> button;
        int button_set;
        int icon;
    };
    struct CursorChoice {
        std::shared_ptr<orbel::Button> button;
        int kind;
    };

    void build_buttons();
    void build_labels();
    void build_pictures();
    void build_message_boxes();
    void build_pointers();
    void report(const std::string& what);

    InputPage input_page_;
    std::shared_ptr<orbel::Button> open_input_page_;
    std::shared_ptr<orbel::Label> status_;
    std::shared_ptr<orbel::Button> plain_button_;
    std::shared_ptr<orbel::ImageButton> image_button_;
    std::shared_ptr<orbel::StripButton> strip_button_;
    std::shared_ptr<orbel::ColorButton> color_button_;
    std::shared_ptr<orbel::Label> answer_;
    std::vector<BoxChoice> box_choices_;
    std::vector<CursorChoice> cursor_choices_;
    std::shared_ptr<orbel::Button> pointer_set_button_;
    int pointer_set_ = 1;
    int clicks_ = 0;
    std::unique_ptr<ListsPage> lists_;
};

}  // namespace gallery
