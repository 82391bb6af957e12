#include "cad/kicad_tobble/kicad-tobble-core/sexpr/number_text.hpp"

#include <charconv>
#include <limits>
#include <system_error>

namespace kicad::sexpr {

std::optional<std::int64_t> parse_integer_text(std::string_view text) {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

namespace {

// Decimal exponent of the first non-zero digit (the value lies in [10^e, 10^(e+1))), used
// only to tell overflow from underflow; nullopt for a zero mantissa.
std::optional<long long> decimal_magnitude(std::string_view text) {
  bool seen_point = false;
  std::size_t i = 0;
  long long whole_digits = 0;
  for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
    if (text[i] == '.') {
      seen_point = true;
    } else if (!seen_point) {
      ++whole_digits;
    }
  }
  std::optional<long long> first_nonzero;
  long long index = 0;  // digit index counted from the first digit
  for (std::size_t j = 0; j < i; ++j) {
    if (text[j] == '.') continue;
    if (text[j] != '0') {
      first_nonzero = whole_digits - 1 - index;
      break;
    }
    ++index;
  }
  if (!first_nonzero) return std::nullopt;
  long long exponent = 0;
  if (i < text.size()) {
    std::string_view digits = text.substr(i + 1);
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
      negative = digits.front() == '-';
      digits.remove_prefix(1);
    }
    for (const char ch : digits) {
      exponent = std::min<long long>(exponent * 10 + (ch - '0'), 1'000'000'000LL);
    }
    if (negative) exponent = -exponent;
  }
  return *first_nonzero + exponent;
}

}  // namespace

std::optional<double> parse_float_text(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
  double value = 0.0;
  const auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (end != text.data() + text.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    const auto magnitude = decimal_magnitude(text);
    value = (magnitude && *magnitude > 0) ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (ec != std::errc{}) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

}  // namespace kicad::sexpr
