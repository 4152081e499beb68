#pragma once
// The browsers the install script is told about.

#include <string>
#include <string_view>
#include <vector>

namespace zevra {

// Whether `program` is an executable file in one of the folders of
// `search_path` (a PATH value: folders separated by ':', an empty one meaning
// the working directory).
bool program_on_path(std::string_view program, std::string_view search_path);

// The browser ids for the install script: `chrome` first, then each optional
// browser whose program is on `search_path`.
std::vector<std::string> installed_browsers(std::string_view search_path);

// The same for the process's PATH.
std::vector<std::string> installed_browsers();

}  // namespace zevra
