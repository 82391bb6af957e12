#pragma once

#include <expected>
#include <string>
#include <utility>

namespace base {

// Errors are values: a fallible operation gives its result or one owned, human-readable message.
template <class T>
using Result = std::expected<T, std::string>;

using Status = std::expected<void, std::string>;

inline std::unexpected<std::string> fail(std::string message) {
  return std::unexpected<std::string>(std::move(message));
}

inline Status ok() { return {}; }

}  // namespace base

// Propagates the error of an expression yielding std::expected<void, E>.
#define TARN_TRY_STATUS(expr)                                      \
  do {                                                             \
    auto&& tarn_try_status_ = (expr);                              \
    if (!tarn_try_status_) {                                       \
      return std::unexpected(std::move(tarn_try_status_).error()); \
    }                                                              \
  } while (false)
