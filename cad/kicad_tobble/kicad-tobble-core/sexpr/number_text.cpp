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

constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

inline bool is_digit(char ch) { return ch >= '0' && ch <= '9'; }

// The value of a plain decimal text (digits, an optional fraction, an optional exponent)
// whose digits fit 2^53 and whose decimal exponent lies within 22: the integer of its digits
// and the power of ten are then exact doubles, so one multiplication or division rounds the
// value correctly, as the general conversion does. No value for any other text, which the
// general conversion then reads.
std::optional<double> exact_short_decimal(std::string_view text) {
  std::uint64_t digits = 0;
  int significant = 0;
  int exponent = 0;
  bool any = false;
  std::size_t i = 0;
  const auto take = [&](char ch) {
    any = true;
    if (digits == 0 && ch == '0') return true;  // leading zeros carry no significance
    if (++significant > 19) return false;
    digits = digits * 10 + static_cast<std::uint64_t>(ch - '0');
    return true;
  };
  for (; i < text.size() && is_digit(text[i]); ++i) {
    if (!take(text[i])) return std::nullopt;
  }
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && is_digit(text[i]); ++i) {
      if (!take(text[i])) return std::nullopt;
      --exponent;
    }
  }
  if (!any) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size()) return std::nullopt;
    int written = 0;
    for (; i < text.size() && is_digit(text[i]); ++i) {
      if (written > 1000) return std::nullopt;
      written = written * 10 + (text[i] - '0');
    }
    exponent += negative ? -written : written;
  }
  if (i != text.size() || digits > (std::uint64_t{1} << 53)) return std::nullopt;
  if (digits == 0) return 0.0;
  if (exponent < -22 || exponent > 22) return std::nullopt;
  const double value = static_cast<double>(digits);
  return exponent < 0 ? value / kExactPowersOfTen[-exponent] : value * kExactPowersOfTen[exponent];
}

}  // namespace

std::optional<double> parse_float_text(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
  if (const auto exact = exact_short_decimal(text)) return negative ? -*exact : *exact;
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
