#pragma once
// An operating-system error as the app shows it: the C library's description
// of the error number, then " (os error N)".

#include <string>
#include <system_error>

namespace zevra {

std::string os_error_text(int error_number);

// `os_error_text` of the calling thread's errno.
std::string last_os_error_text();

// The same for an error code of the operating system (its value is the error
// number).
std::string os_error_text(const std::error_code& error);

}  // namespace zevra
