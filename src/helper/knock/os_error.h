#pragma once
// Operating-system errors as the user reads them.

#include <string>

namespace zevra {

// The C library's description of `error_number`, then " (os error ", the
// number in decimal, and ")".
std::string os_error_text(int error_number);

// `os_error_text` of the calling thread's errno.
std::string last_os_error_text();

}  // namespace zevra
