#pragma once

#include <string>

namespace base {

// The operating system's message for an errno value followed by " (os error N)", for example
// "No such file or directory (os error 2)".
std::string os_error_text(int errno_value);

}  // namespace base
