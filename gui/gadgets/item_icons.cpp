/*
 * Hands out entry icons from a map, building a picture only while its url's slot is still empty.
 */
#include "gadgets/item_icons.h"

#include "orbel/draw_helpers.h"
#include "orbel/skin.h"

namespace orbel {

kit::ImageRef ItemIcons::get(const std::string& url) {
    const std::string& source = url.empty() ? default_item_icon_url() : url;
    kit::ImageRef& icon = icons_[source];
    if (!icon) icon = make_bevel_image(source, size_, size_, 0, 0, 0);
    return icon;
}

}  // namespace orbel
