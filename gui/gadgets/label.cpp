/*
 * Draws text line by line from an anchor point, with a label being a gadget of no size that calls
 * draw_text_block on its frame.
 */
#include "orbel/label.h"

#include "orbel/draw_helpers.h"
#include "orbel/skin.h"
#include "orbel/text_helpers.h"

namespace orbel {

std::shared_ptr<Label> Label::create(const GadgetRef& parent, std::string text, int x, int y, int align,
                                     RgbRef colour) {
    const std::shared_ptr<Label> label(new Label());
    const GadgetRef container = label->place(parent, x, y, 0, 0);
    label->text = std::move(text);
    label->align = align;
    label->color = std::move(colour);
    label->blend = kit::blend_alpha;
    attach(container, label);
    return label;
}

void Label::run_frame(Gadget&, int sx, int sy) {
    kit::set_blend(blend);
    draw_text_block(text, sx, sy, align, 0, color);
}

void draw_text_block(std::string_view text, int x, int y, int align, int width, const RgbRef& colour) {
    const Fonts& f = fonts();
    kit::set_font(f.text_font);
    int dy = 0;
    for_each_line(text, [&](std::string_view line) {
        int lx = x;
        // x is the middle of a centred line, while right alignment ends the line at x + width. A
        // label passes width 0, so with x 100 a 40-pixel line starts at 80 centred and at 60
        // right-aligned.
        if (align == align::centre) lx = x - kit::text_width(line) / 2;
        if (align == align::right) lx = x + width - kit::text_width(line);
        if (align >= align::left && align <= align::right)
            draw_text_tinted(line, lx, y + dy, colour, f.text_font, kit::blend_alpha);
        dy += f.line_height - 1;  // lines sit one pixel closer than the font's line height
    });
}

}  // namespace orbel
