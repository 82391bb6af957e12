#include "data_models/data_models/serialization/read_errors.hpp"

#include <cstdint>

#include "data_models/data_models/serialization/buffered_content.hpp"

namespace serialization {

namespace {

// The code point at `text[i]` of valid UTF-8 and its length; a stray byte stands for itself.
char32_t decode_at(std::string_view text, std::size_t i, std::size_t& length) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    length = 1;
    return lead;
  }
  std::size_t count = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (i + count > text.size() || count == 1) {
    length = 1;
    return lead;
  }
  char32_t code = lead & (0x7F >> count);
  for (std::size_t k = 1; k < count; ++k) code = (code << 6) | (byte(k) & 0x3F);
  length = count;
  return code;
}

// Characters written as an escape because they would not show: controls, format and separator
// characters, private use and the non-characters.
bool prints(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
  if (c == 0xAD || (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
      (c >= 0x2060 && c <= 0x2064) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB)) {
    return false;
  }
  if ((c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000) return false;
  if ((c & 0xFFFE) == 0xFFFE) return false;
  return true;
}

void append_hex_escape(std::string& out, char32_t c) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.append("\\u{");
  bool started = false;
  for (int shift = 20; shift >= 0; shift -= 4) {
    const unsigned digit = (c >> shift) & 0xF;
    if (digit == 0 && !started && shift != 0) continue;
    started = true;
    out.push_back(kHex[digit]);
  }
  out.push_back('}');
}

}  // namespace

std::string describe_string(std::string_view text) {
  std::string out = "string \"";
  out.reserve(text.size() + 10);
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 1;
    const char32_t c = decode_at(text, i, length);
    switch (c) {
      case '"':
        out.append("\\\"");
        break;
      case '\\':
        out.append("\\\\");
        break;
      case '\n':
        out.append("\\n");
        break;
      case '\r':
        out.append("\\r");
        break;
      case '\t':
        out.append("\\t");
        break;
      case '\0':
        out.append("\\0");
        break;
      default:
        if (prints(c)) {
          out.append(text.substr(i, length));
        } else {
          append_hex_escape(out, c);
        }
    }
    i += length;
  }
  out.push_back('"');
  return out;
}

std::string describe_value(const base::JsonValue& value) {
  switch (value.kind()) {
    case base::JsonValue::Kind::null:
      return "null";
    case base::JsonValue::Kind::boolean:
      return value.as_bool() ? "boolean `true`" : "boolean `false`";
    case base::JsonValue::Kind::number:
      return "number";
    case base::JsonValue::Kind::string:
      return describe_string(value.as_string());
    case base::JsonValue::Kind::array:
      return "sequence";
    case base::JsonValue::Kind::object:
      return "map";
  }
  return "map";
}

std::string invalid_type(std::string_view found, std::string_view expected) {
  std::string out = "invalid type: ";
  out.append(found);
  out.append(", expected ");
  out.append(expected);
  return out;
}

std::string invalid_type(const base::JsonValue& value, std::string_view expected) {
  return invalid_type(describe_found(value), expected);
}

std::string invalid_value(std::string_view found, std::string_view expected) {
  std::string out = "invalid value: ";
  out.append(found);
  out.append(", expected ");
  out.append(expected);
  return out;
}

std::string invalid_length(std::size_t length, std::string_view expected) {
  std::string out = "invalid length ";
  out.append(std::to_string(length));
  out.append(", expected ");
  out.append(expected);
  return out;
}

std::string surplus_elements(std::size_t total, std::size_t count) {
  std::string expected = std::to_string(count);
  expected.append(count == 1 ? " element in sequence" : " elements in sequence");
  return invalid_length(total, expected);
}

std::string struct_with_elements(std::string_view name, std::size_t count) {
  std::string out = "struct ";
  out.append(name);
  out.append(" with ");
  out.append(std::to_string(count));
  out.append(count == 1 ? " element" : " elements");
  return out;
}

std::string name_list(std::span<const std::string_view> names) {
  std::string out;
  const auto quoted = [&](std::string_view name) {
    out.push_back('`');
    out.append(name);
    out.push_back('`');
  };
  if (names.size() == 1) {
    quoted(names[0]);
  } else if (names.size() == 2) {
    quoted(names[0]);
    out.append(" or ");
    quoted(names[1]);
  } else if (!names.empty()) {
    out.append("one of ");
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (i != 0) out.append(", ");
      quoted(names[i]);
    }
  }
  return out;
}

namespace {

std::string unknown(std::string_view what, std::string_view name,
                    std::span<const std::string_view> names, std::string_view none) {
  std::string out(what);
  out.append(" `");
  out.append(name);
  out.push_back('`');
  if (names.empty()) {
    out.append(none);
  } else {
    out.append(", expected ");
    out.append(name_list(names));
  }
  return out;
}

std::string quoted_name(std::string_view what, std::string_view name) {
  std::string out(what);
  out.append(" `");
  out.append(name);
  out.push_back('`');
  return out;
}

}  // namespace

std::string unknown_field(std::string_view name, std::span<const std::string_view> names) {
  return unknown("unknown field", name, names, ", there are no fields");
}

std::string unknown_variant(std::string_view name, std::span<const std::string_view> names) {
  return unknown("unknown variant", name, names, ", there are no variants");
}

std::string missing_field(std::string_view name) { return quoted_name("missing field", name); }

std::string duplicate_field(std::string_view name) { return quoted_name("duplicate field", name); }

std::string no_variant_matched(std::string_view union_name) {
  std::string out = "data did not match any variant of untagged enum ";
  out.append(union_name);
  return out;
}

}  // namespace serialization
