// Inside the toolkit: filling the file requesters' list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "orbel/file_requester.h"

namespace orbel {

// list_directory without the change of the working directory, for callers that made it already.
std::vector<FolderEntry> fill_folder_list(const std::string& folder, ListBox& list, std::string_view filter,
                                          bool folders_only);

}  // namespace orbel
