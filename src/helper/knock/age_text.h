#pragma once

#include <string>

namespace zevra {

// A short age: "59s", "1m", "1h", "1h 30m". Negative and NaN count as 0;
// seconds are rounded to the nearest whole, halves away from zero.
std::string format_age(double seconds);

}  // namespace zevra
