#include "data_models/data_models/serialization/number_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

namespace serialization {

namespace {

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

std::optional<std::int64_t> int64_from_text(std::string_view text) {
  const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
  if (!all_digits(digits)) return std::nullopt;
  std::int64_t value = 0;
  const auto done = std::from_chars(text.data(), text.data() + text.size(), value);
  if (done.ec != std::errc() || done.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::uint64_t> uint64_from_text(std::string_view text) {
  if (!all_digits(text)) return std::nullopt;
  std::uint64_t value = 0;
  const auto done = std::from_chars(text.data(), text.data() + text.size(), value);
  if (done.ec != std::errc() || done.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<double> finite_double_from_text(std::string_view text) {
  double value = 0;
  const auto done = std::from_chars(text.data(), text.data() + text.size(), value);
  if (done.ec == std::errc() && done.ptr == text.data() + text.size()) {
    if (!std::isfinite(value)) return std::nullopt;
    return value;
  }
  if (done.ec != std::errc::result_out_of_range) return std::nullopt;
  // Out of range either way: the C conversion says whether the text underflows (a zero of its
  // sign) or overflows (an infinity).
  const std::string copy(text);
  const double converted = std::strtod(copy.c_str(), nullptr);
  if (!std::isfinite(converted)) return std::nullopt;
  return converted;
}

}  // namespace serialization
