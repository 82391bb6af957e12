#include "platform/os_error.hpp"

#include <cstring>

namespace platform {

std::string os_error_text(int code) {
  char buffer[256];
  // GNU strerror_r returns a pointer to the text, which may or may not be `buffer`.
  const char* text = ::strerror_r(code, buffer, sizeof buffer);
  std::string result = text != nullptr ? text : "Unknown error";
  result += " (os error ";
  result += std::to_string(code);
  result += ')';
  return result;
}

}  // namespace platform
