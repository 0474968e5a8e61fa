// Inside the toolkit: the path steps of the file requesters. Paths use "/" on every system and a
// folder's path ends in "/".
#pragma once

#include <string>

#include "kit/stream.h"

namespace orbel {

using kit::with_slash;

inline std::string join_path(const std::string& folder, const std::string& name) {
    return with_slash(folder) + name;
}

// The folder one level up; a root ("/", "C:/") is its own parent.
inline std::string parent_folder(const std::string& folder) {
    const std::string path = with_slash(folder);
    const std::size_t cut = path.rfind('/', path.size() - 2);
    return cut == std::string::npos || path.size() < 2 ? path : path.substr(0, cut + 1);
}

// The folder an entry of `folder` leads to: ".." is taken by name, so the way back up also works
// from a folder that could not be entered.
inline std::string entry_path(const std::string& folder, const std::string& entry) {
    return entry == ".." ? parent_folder(folder) : with_slash(join_path(folder, entry));
}

}  // namespace orbel
