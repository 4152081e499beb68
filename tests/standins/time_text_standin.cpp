// Stand-in for the time texts until the real ones land.
#include "state/time_text.h"

namespace zevra {

std::optional<Instant> parse_timestamp(std::string_view) { return std::nullopt; }

std::int64_t unix_millis(Instant instant) {
    return instant.seconds * 1000 + instant.nanos / 1'000'000;
}

}  // namespace zevra
