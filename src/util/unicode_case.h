#pragma once
// Unicode lower-case mapping of UTF-8 text.

#include <string>
#include <string_view>

namespace zevra {

// The text in the root locale's full Unicode lower-case mapping, context
// included: a capital sigma that ends a word becomes the final sigma, İ
// becomes i with a combining dot above. Bytes that are not valid UTF-8 stay
// as they are.
std::string to_lower_unicode(std::string_view text);

}  // namespace zevra
