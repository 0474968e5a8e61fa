// Inside the toolkit: the icons of list, combo and menu entries, one picture per url and size
// shared by every entry that shows it (a list of thousands of entries decodes its icon once).
#pragma once

#include <map>
#include <string>
#include <utility>

#include "kit/graphics.h"

namespace orbel {

class ItemIcons {
public:
    explicit ItemIcons(int size) : size_(size) {}
    // The picture stretched to the icon size; an empty url gives the default item icon.
    kit::ImageRef get(const std::string& url);
    void clear() { icons_.clear(); }

private:
    int size_;
    std::map<std::string, kit::ImageRef> icons_;
};

}  // namespace orbel
