#include "util/unicode_case.h"

#include <limits>

#include <unicode/ucasemap.h>

namespace zevra {
namespace {

// The root locale's full lower-case mapping; opened once, then only read,
// which ICU allows from any number of threads at once.
const UCaseMap* root_lower_case() {
    static const UCaseMap* const map = [] {
        UErrorCode status = U_ZERO_ERROR;
        UCaseMap* opened = ucasemap_open("", 0, &status);
        return U_SUCCESS(status) ? opened : nullptr;
    }();
    return map;
}

}  // namespace

std::string to_lower_unicode(std::string_view text) {
    const UCaseMap* map = root_lower_case();
    if (!map || text.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max()))
        return std::string(text);
    std::string lowered(text.size(), '\0');
    const auto lower_into = [&](UErrorCode& status) {
        return ucasemap_utf8ToLower(map, lowered.data(), static_cast<int32_t>(lowered.size()),
                                    text.data(), static_cast<int32_t>(text.size()), &status);
    };
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = lower_into(status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {  // the lower-case form is longer
        lowered.resize(static_cast<std::size_t>(length));
        status = U_ZERO_ERROR;
        length = lower_into(status);
    }
    if (U_FAILURE(status)) return std::string(text);
    lowered.resize(static_cast<std::size_t>(length));
    return lowered;
}

}  // namespace zevra
