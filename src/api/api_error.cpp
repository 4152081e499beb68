/*
 * Picks a refusal's sentence: the service's non-empty reason, else fixed wording.
 */
#include "api/api_error.h"

namespace zevra {

std::string refusal_text(const std::optional<std::string>& detail) {
    if (detail && !detail->empty()) return *detail;
    return "That was not accepted.";
}

}  // namespace zevra
