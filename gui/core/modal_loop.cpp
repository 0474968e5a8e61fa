#include "core/modal_loop.h"

#include "core/escape_key.h"
#include "kit/graphics.h"
#include "kit/input.h"
#include "orbel/gadget.h"
#include "orbel/toolkit.h"

namespace orbel {

bool run_modal(const std::function<bool()>& answered, bool draw_backdrop) {
    Toolkit& tk = toolkit();
    bool done = false, answer = false;
    forget_escape_presses();
    while (!done) {
        // A message box run from inside the loop gives activation back when it closes.
        tk.activation_enabled = 0;
        if (kit::close_requested()) {
            if (!tk.hooks.on_close_request) break;
            tk.hooks.on_close_request();
        }
        kit::clear_screen();
        if (draw_backdrop && tk.hooks.draw_backdrop) tk.hooks.draw_backdrop();
        gui_frame();
        answer = answered();
        // Read in every frame, so that no press made here reaches the application afterwards.
        const bool escaped = app_escape_hits() > 0;
        done = answer || escaped;
        if (tk.hooks.wait_for_frame) tk.hooks.wait_for_frame();
        kit::flip_frame();
    }
    tk.activation_enabled = 1;
    return answer;
}

}  // namespace orbel
