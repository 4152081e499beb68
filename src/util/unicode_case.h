#pragma once
// Unicode lower-case mapping of UTF-8 text.

#include <string>
#include <string_view>

namespace zevra {

// Each code point replaced by its Unicode lower-case mapping (İ becomes i
// with a combining dot above). Bytes that are not valid UTF-8 stay as they are.
std::string to_lower_unicode(std::string_view text);

}  // namespace zevra
