// Inside the toolkit: registering one embedded skin file for its "incbin::" url.
#pragma once

#include <string_view>

namespace orbel {

void register_skin_file(std::string_view url);

}  // namespace orbel
