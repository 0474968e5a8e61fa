// The toolkit's animated mouse pointers.
#include "core/skin_files.h"
#include "orbel/draw_helpers.h"
#include "orbel/mouse_state.h"
#include "orbel/skin.h"

namespace orbel {
namespace {

// Cell size and frame count are handed to load_anim_image; frames must be at least 1, because
// draw_pointer takes the frame number modulo it.
struct PointerStrip {
    const char* url;
    int cell_width, cell_height, frames;
};

// [set 1 or 2][normal, help, busy]
constexpr PointerStrip pointer_strips[2][3] = {
    {{"incbin::./ORB_Graphics/Mouse01_Normal.png", 28, 30, 9},
     {"incbin::./ORB_Graphics/Mouse01_Help.png", 28, 30, 11},
     {"incbin::./ORB_Graphics/Mouse01_Busy.png", 32, 32, 6}},
    {{"incbin::./ORB_Graphics/Mouse02_Normal.png", 32, 32, 6},
     {"incbin::./ORB_Graphics/Mouse02_Help.png", 32, 32, 6},
     {"incbin::./ORB_Graphics/Mouse02_Busy.png", 32, 32, 6}},
};

// An unknown kind gives null, and draw_pointer then draws no pointer but still resets the drawing
// state.
MouseCursor* pointer_of_kind(int kind) {
    Pointers& p = pointers();
    if (kind == pointer::normal) return &p.normal;
    if (kind == pointer::help) return &p.help;
    if (kind == pointer::busy) return &p.busy;
    return nullptr;
}

}  // namespace

Pointers& pointers() {
    static Pointers all;
    return all;
}

MouseCursor MouseCursor::create(int kind, int pointer_set) {
    // A set number other than 2 falls back to the first set, just as a kind other than help or
    // busy falls back to the normal strip below.
    const auto& strips = pointer_strips[pointer_set == 2 ? 1 : 0];
    // Registers the whole set, not just the strip loaded here, so load_pointers registers each
    // strip three times.
    for (const PointerStrip& strip : strips) register_skin_file(strip.url);
    const PointerStrip& strip = strips[kind == pointer::help ? 1 : kind == pointer::busy ? 2 : 0];

    MouseCursor cursor;
    cursor.cell_width = strip.cell_width;
    cursor.cell_height = strip.cell_height;
    cursor.frame_count = strip.frames;
    cursor.image = kit::load_anim_image(strip.url, strip.cell_width, strip.cell_height, cursor.first_frame,
                                        cursor.frame_count, kit::image_masked);
    cursor.frame_timer = Countdown::create(cursor.frame_delay_ms);
    return cursor;
}

void load_pointers(int pointer_set) {
    // Calling this again replaces the three pointers in place, each with a new image and timer, so
    // a set can be changed while running.
    Pointers& p = pointers();
    p.normal = MouseCursor::create(pointer::normal, pointer_set);
    p.help = MouseCursor::create(pointer::help, pointer_set);
    p.busy = MouseCursor::create(pointer::busy, pointer_set);
}

void draw_pointer(int kind) {
    kit::set_blend(kit::blend_alpha);
    if (MouseCursor* p = pointer_of_kind(kind); p && p->frame_timer) {
        if (p->frame_timer->expired()) {
            // Advances at most one frame per draw, so a long pause does not skip frames. With 9
            // frames, frame 8 is followed by (8 + 1) % 9 = 0.
            p->frame = (p->frame + 1) % p->frame_count;
            p->frame_timer = Countdown::create(p->frame_delay_ms);
        }
        const ColorScheme& s = scheme();
        kit::set_alpha(0.5f);
        // The half-transparent black copy, 3 right and 1 down, is the shadow; it goes first so
        // that the pointer covers it.
        draw_image_tinted(p->image, MouseState::x + 3, MouseState::y + 1, s.black, p->frame, kit::blend_alpha);
        kit::set_alpha(0.9f);
        draw_image_tinted(p->image, MouseState::x, MouseState::y, s.white, p->frame, kit::blend_alpha);
    }
    // Runs even when no pointer was drawn, so that later drawing starts with masked blending and
    // full alpha.
    kit::set_blend(kit::blend_masked);
    kit::set_alpha(1.0f);
}

}  // namespace orbel
