#include "base/os_error.hpp"

#include <string.h>

namespace base {

std::string os_error_text(int errno_value) {
  char buffer[256];
  // The GNU form returns the message, which may or may not live in `buffer`.
  const char* message = strerror_r(errno_value, buffer, sizeof buffer);
  return std::string(message) + " (os error " + std::to_string(errno_value) + ")";
}

}  // namespace base
