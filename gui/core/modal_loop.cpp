#include "core/modal_loop.h"

#include "kit/graphics.h"
#include "kit/input.h"
#include "orbel/gadget.h"
#include "orbel/toolkit.h"

namespace orbel {

void run_modal(const std::function<bool()>& answered, bool draw_backdrop) {
    Toolkit& tk = toolkit();
    bool done = false;
    while (!done) {
        // A message box run from inside the loop gives activation back when it closes.
        tk.activation_enabled = 0;
        if (tk.hooks.on_close_request && kit::close_requested()) tk.hooks.on_close_request();
        kit::clear_screen();
        if (draw_backdrop && tk.hooks.draw_backdrop) tk.hooks.draw_backdrop();
        gui_frame();
        done = answered();
        if (tk.hooks.wait_for_frame) tk.hooks.wait_for_frame();
        kit::flip_frame();
    }
    tk.activation_enabled = 1;
}

}  // namespace orbel
