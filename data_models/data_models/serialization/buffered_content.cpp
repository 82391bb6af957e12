#include "data_models/data_models/serialization/buffered_content.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <utility>

#include "data_models/data_models/serialization/number_text.hpp"
#include "data_models/data_models/serialization/read_errors.hpp"

namespace serialization {

namespace {

thread_local Road t_road = Road::document;

using Wide = unsigned __int128;

// The value of a run of digits when it stays below 2^128.
std::optional<Wide> wide_from_digits(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  Wide value = 0;
  constexpr Wide kMax = ~Wide{0};
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    const unsigned digit = static_cast<unsigned>(c - '0');
    if (value > (kMax - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// The shortest digits of a finite, non-zero double and the decimal exponent of the first one.
void shortest_digits(double magnitude, std::string& digits, int& exponent) {
  char buffer[64];
  const auto done =
      std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
  const std::string_view text(buffer, static_cast<std::size_t>(done.ptr - buffer));
  const std::size_t e = text.find('e');
  digits.clear();
  for (char c : text.substr(0, e)) {
    if (c != '.') digits.push_back(c);
  }
  std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(),
                  exponent);
}

// The digits written out in full, without an exponent; a whole value has no decimal point.
std::string plain_text(bool negative, const std::string& digits, int exponent) {
  std::string out = negative ? "-" : "";
  const int count = static_cast<int>(digits.size());
  if (exponent < 0) {
    out.append("0.");
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out.append(digits);
  } else if (exponent >= count - 1) {
    out.append(digits);
    out.append(static_cast<std::size_t>(exponent - (count - 1)), '0');
  } else {
    out.append(digits, 0, static_cast<std::size_t>(exponent + 1));
    out.push_back('.');
    out.append(digits, static_cast<std::size_t>(exponent + 1));
  }
  return out;
}

std::string shortest_text(double value, const std::string& digits, int exponent) {
  const double magnitude = std::fabs(value);
  std::string out = std::signbit(value) ? "-" : "";
  if (magnitude >= 1e-5 && magnitude < 1e16) {
    out = plain_text(std::signbit(value), digits, exponent);
    if (exponent >= static_cast<int>(digits.size()) - 1) out.append(".0");
    return out;
  }
  out.push_back(digits[0]);
  if (digits.size() > 1) {
    out.push_back('.');
    out.append(digits, 1);
  }
  out.push_back('e');
  out.push_back(exponent < 0 ? '-' : '+');
  out.append(std::to_string(exponent < 0 ? -exponent : exponent));
  return out;
}

bool integer_form(std::string_view text) {
  const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
  if (digits.empty()) return false;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::string wide_found(std::string_view text) {
  std::string out = "integer `";
  out.append(text);
  out.append(text.starts_with('-') ? "` as i128" : "` as u128");
  return out;
}

}  // namespace

Road current_road() { return t_road; }

RoadScope::RoadScope(Road road) : saved_(t_road) { t_road = road; }
RoadScope::~RoadScope() { t_road = saved_; }

NumberClass classify_number(std::string_view text) {
  NumberClass out;
  if (integer_form(text)) {
    const bool negative = text.starts_with('-');
    if (auto wide = wide_from_digits(negative ? text.substr(1) : text)) {
      if (!negative) {
        if (*wide <= std::numeric_limits<std::uint64_t>::max()) {
          out.kind = NumberClass::Kind::unsigned_integer;
          out.unsigned_value = static_cast<std::uint64_t>(*wide);
        } else {
          out.kind = NumberClass::Kind::wide_unsigned;
        }
        return out;
      }
      constexpr Wide kSigned64 = Wide{1} << 63;
      constexpr Wide kSigned128 = Wide{1} << 127;
      if (*wide <= kSigned64) {
        out.kind = NumberClass::Kind::signed_integer;
        out.signed_value = *wide == kSigned64 ? std::numeric_limits<std::int64_t>::min()
                                              : -static_cast<std::int64_t>(*wide);
        return out;
      }
      if (*wide <= kSigned128) {
        out.kind = NumberClass::Kind::wide_signed;
        return out;
      }
    }
  }
  const auto value = finite_double_from_text(text);
  if (value && *value != 0) {
    std::string digits;
    int exponent = 0;
    shortest_digits(std::fabs(*value), digits, exponent);
    if (text == shortest_text(*value, digits, exponent) ||
        text == plain_text(std::signbit(*value), digits, exponent)) {
      out.kind = NumberClass::Kind::floating;
      out.double_value = *value;
    }
  } else if (value && (text == "0.0" || text == "-0.0")) {
    out.kind = NumberClass::Kind::floating;
    out.double_value = *value;
  }
  return out;
}

std::string shortest_double_text(double value) {
  if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
  std::string digits;
  int exponent = 0;
  shortest_digits(std::fabs(value), digits, exponent);
  return shortest_text(value, digits, exponent);
}

std::string describe_number(std::string_view text) {
  const NumberClass number = classify_number(text);
  switch (number.kind) {
    case NumberClass::Kind::unsigned_integer:
      return "integer `" + std::to_string(number.unsigned_value) + "`";
    case NumberClass::Kind::signed_integer:
      return "integer `" + std::to_string(number.signed_value) + "`";
    case NumberClass::Kind::wide_unsigned:
    case NumberClass::Kind::wide_signed:
      return wide_found(text);
    case NumberClass::Kind::floating:
      return "floating point `" + shortest_double_text(number.double_value) + "`";
    case NumberClass::Kind::text:
      break;
  }
  return "map";
}

std::string describe_found(const base::JsonValue& value) {
  if (t_road != Road::document && value.is_number()) return describe_number(value.number_text());
  return describe_value(value);
}

std::string wide_integer_refusal(std::string_view text, std::string_view expected) {
  return invalid_type(wide_found(text), expected);
}

bool is_wide_integer(std::string_view text) {
  // Only a long run of digits can lie beyond 64 bits.
  constexpr std::size_t kShortest64BitOverflow = 19;
  if (text.size() < kShortest64BitOverflow || !integer_form(text)) return false;
  const NumberClass::Kind kind = classify_number(text).kind;
  return kind == NumberClass::Kind::wide_unsigned || kind == NumberClass::Kind::wide_signed;
}

std::optional<std::string> wide_integer_in(const base::JsonValue& value) {
  switch (value.kind()) {
    case base::JsonValue::Kind::number:
      if (is_wide_integer(value.number_text())) {
        return wide_integer_refusal(value.number_text(), "any value");
      }
      return std::nullopt;
    case base::JsonValue::Kind::array:
      for (const base::JsonValue& element : value.as_array()) {
        if (auto refusal = wide_integer_in(element)) return refusal;
      }
      return std::nullopt;
    case base::JsonValue::Kind::object:
      for (const auto& [name, member] : value.as_object()) {
        if (auto refusal = wide_integer_in(member)) return refusal;
      }
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

base::Result<base::JsonValue> rebuild_json_value(const base::JsonValue& value) {
  switch (value.kind()) {
    case base::JsonValue::Kind::number: {
      const std::string_view text = value.number_text();
      const NumberClass number = classify_number(text);
      switch (number.kind) {
        case NumberClass::Kind::unsigned_integer:
          return base::JsonValue::unsigned_integer(number.unsigned_value);
        case NumberClass::Kind::signed_integer:
          return base::JsonValue::integer(number.signed_value);
        case NumberClass::Kind::wide_unsigned:
        case NumberClass::Kind::wide_signed:
          return base::fail(wide_integer_refusal(text, "any value"));
        case NumberClass::Kind::floating:
          return base::JsonValue::number_text(shortest_double_text(number.double_value));
        case NumberClass::Kind::text:
          break;
      }
      return value;
    }
    case base::JsonValue::Kind::array: {
      base::JsonArray elements;
      elements.reserve(value.as_array().size());
      for (const base::JsonValue& element : value.as_array()) {
        auto rebuilt = rebuild_json_value(element);
        if (!rebuilt) return rebuilt;
        elements.push_back(std::move(*rebuilt));
      }
      return base::JsonValue::array(std::move(elements));
    }
    case base::JsonValue::Kind::object: {
      base::JsonObject members;
      members.reserve(value.as_object().size());
      for (const auto& [name, member] : value.as_object()) {
        auto rebuilt = rebuild_json_value(member);
        if (!rebuilt) return rebuilt;
        members.emplace_back(name, std::move(*rebuilt));
      }
      return base::JsonValue::object(std::move(members));
    }
    default:
      return value;
  }
}

}  // namespace serialization
