/*
 * Draws a titled frame around a group of gadgets. The border is painted once, at creation, on the
 * screen itself and grabbed back as a masked picture; run_frame then draws only that picture and
 * the title. A later change of text or size therefore does not alter the border or its gap.
 */
#include "orbel/group_box.h"

#include "orbel/draw_helpers.h"
#include "orbel/skin.h"

namespace orbel {
namespace {

void line(int x1, int y1, int x2, int y2) {
    kit::draw_line(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2));
}

}  // namespace

std::shared_ptr<GroupBox> GroupBox::create(const GadgetRef& parent, std::string title, int x, int y, int width,
                                           int height) {
    const std::shared_ptr<GroupBox> box(new GroupBox());
    box->parent = parent;
    box->x = x;
    box->y = y;
    box->width = width;
    box->height = height;
    box->text = std::move(title);
    box->frame_picture = make_group_frame(x, y, width, height, box->text);
    box->blend = kit::blend_alpha;
    attach(parent, box);
    return box;
}

kit::ImageRef make_group_frame(int x, int y, int w, int h, std::string_view title) {
    kit::set_font(fonts().text_font);
    const int th = kit::text_height(title);
    const int tw = kit::text_width(title);
    // Whatever was already drawn on the screen is lost here, so a group box should not be created
    // halfway through drawing a frame.
    kit::clear_screen();
    // The mask makes black transparent: the area behind the lines is black whatever colour the
    // application clears its screen with.
    const ColorScheme& s = scheme();
    kit::set_blend(kit::blend_solid);
    Rgb::apply(s.black);
    kit::draw_rect(static_cast<float>(x), static_cast<float>(y - th / 2), static_cast<float>(w + 2),
                   static_cast<float>(h + th / 2 + 3));
    Rgb::apply(s.group_line_light);
    line(x, y, x + 12, y);
    // The top line leaves a gap for the title: with x 10, w 100 and a title 40 wide, it runs from
    // 10 to 22 and from 66 to 110.
    line(x + 16 + tw, y, x + w, y);
    if (tw > w) line(x + w - 10, y, x + w, y);  // a title wider than the box still leaves the corner
    line(x, y, x, y + h);
    Rgb::apply(s.group_line_dark);
    line(x, y + h, x + w, y + h);
    line(x + w, y, x + w, y + h);
    return grab_area(x, y - th / 2, w + 1, h + th / 2 + 2, true);
}

void GroupBox::run_frame(Gadget&, int sx, int sy) {
    // The picture begins half a text height above the top line, which puts that line level with
    // the middle of the title drawn at sy.
    draw_image_tinted(frame_picture, sx, sy, color, 0, blend);
    draw_text_tinted(text, sx + 15, sy, scheme().group_text, fonts().text_font, blend);
}

void GroupBox::free() {
    frame_picture.reset();
    Gadget::free();
}

}  // namespace orbel
