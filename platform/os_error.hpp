#pragma once

#include <string>

#include "base/os_error.hpp"

namespace platform {

// A failed system call, carried as its errno value.
struct OsError {
  int code = 0;
};

// The system's message for `code` followed by " (os error N)", e.g.
// "No such file or directory (os error 2)".
inline std::string os_error_text(int code) { return base::os_error_text(code); }

inline std::string os_error_text(OsError error) { return base::os_error_text(error.code); }

}  // namespace platform
