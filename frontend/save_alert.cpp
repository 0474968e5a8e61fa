#include "frontend/save_alert.h"

#include "kit/input.h"
#include "orbel/message_box.h"
#include "orbel/toolkit.h"
#include "orbel/window.h"

namespace quorvane {

void alert_if_not_saved(const kit::SaveResult& result, const std::string& what, const std::string& kept) {
    if (result || kit::close_requested()) return;
    orbel::message_box("Not saved", what + "|" + result.error + "|" + kept, orbel::buttons::ok, orbel::icon::alert);
    // The menu takes the next click itself, as after the credits.
    if (orbel::toolkit().desktop) orbel::toolkit().desktop->activate();
}

}  // namespace quorvane
