#include "data_models/data_models/pcb/contracts/canonical_json.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include "base/json_text.hpp"
#include "base/sha256.hpp"
#include "data_models/data_models/serialization/json_writer.hpp"
#include "data_models/model_ops/geom/geom_json.hpp"

namespace pcb {

namespace {

// The UTF-16 code units of a UTF-8 text; sorting member names by these puts a character beyond
// U+FFFF (a surrogate pair) before U+E000..U+FFFF, as the canonical form asks.
std::u16string utf16_units(std::string_view utf8) {
  std::u16string units;
  units.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    unsigned char lead = static_cast<unsigned char>(utf8[i]);
    char32_t cp = lead;
    std::size_t extra = 0;
    if (lead >= 0xF0) {
      cp = lead & 0x07;
      extra = 3;
    } else if (lead >= 0xE0) {
      cp = lead & 0x0F;
      extra = 2;
    } else if (lead >= 0xC0) {
      cp = lead & 0x1F;
      extra = 1;
    }
    for (std::size_t k = 1; k <= extra && i + k < utf8.size(); ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    i += extra + 1;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      units.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(cp));
    }
  }
  return units;
}

// The power of ten of the first significant digit of a JSON number text (0 for zero).
long decimal_exponent(std::string_view text) {
  std::size_t e_at = text.find_first_of("eE");
  std::string_view mantissa = text.substr(0, e_at);
  long exponent = 0;
  if (e_at != std::string_view::npos) {
    std::string_view tail = text.substr(e_at + 1);
    if (!tail.empty() && tail.front() == '+') tail.remove_prefix(1);
    long parsed = 0;
    auto done = std::from_chars(tail.data(), tail.data() + tail.size(), parsed);
    // An exponent too long to hold is beyond every double either way.
    exponent = done.ec == std::errc() ? parsed : (tail.starts_with('-') ? -100000 : 100000);
  }
  std::size_t point = mantissa.find('.');
  std::size_t int_digits = point == std::string_view::npos ? mantissa.size() : point;
  std::size_t first = mantissa.find_first_of("123456789");
  if (first == std::string_view::npos) return 0;
  long position = first < int_digits ? static_cast<long>(int_digits - first) - 1
                                     : -static_cast<long>(first - int_digits);
  return position + exponent;
}

// The double nearest to a JSON number text; none when the text lies beyond the range of a double.
std::optional<double> nearest_double(std::string_view text) {
  double number = 0;
  auto done = std::from_chars(text.data(), text.data() + text.size(), number);
  if (done.ec == std::errc::result_out_of_range) {
    std::string_view digits = text.front() == '-' ? text.substr(1) : text;
    if (decimal_exponent(digits) > 0) return std::nullopt;
    return 0.0;  // below the smallest double: rounds to zero
  }
  if (done.ec != std::errc() || done.ptr != text.data() + text.size() || std::isinf(number)) {
    return std::nullopt;
  }
  return number;
}

// Optional minus, then 0 or a nonzero digit followed by at most fourteen digits.
bool is_short_integer(std::string_view text) {
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  if (text.empty() || text.size() > 15) return false;
  if (text.front() == '0') return text.size() == 1;
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

struct Member {
  std::u16string sort_key;
  std::string key_text;
  std::string value_text;
};

base::Status write_canonical(std::string& out, const base::JsonValue& value) {
  using Kind = base::JsonValue::Kind;
  switch (value.kind()) {
    case Kind::null:
      out.append("null");
      return base::ok();
    case Kind::boolean:
      out.append(value.as_bool() ? "true" : "false");
      return base::ok();
    case Kind::number: {
      // Coordinates are most of what is written: an integer of at most fifteen digits is exact
      // as a double and its shortest form is its own digits.
      if (const std::string_view text = value.number_text(); is_short_integer(text)) {
        out.append(text == "-0" ? std::string_view("0") : text);
        return base::ok();
      }
      auto number = nearest_double(value.number_text());
      if (!number) return base::fail("invalid float value");
      out.append(ecmascript_number_text(*number));
      return base::ok();
    }
    case Kind::string:
      base::append_json_string(out, value.as_string());
      return base::ok();
    case Kind::array: {
      out.push_back('[');
      bool first = true;
      for (const auto& element : value.as_array()) {
        if (!first) out.push_back(',');
        first = false;
        TARN_TRY_STATUS(write_canonical(out, element));
      }
      out.push_back(']');
      return base::ok();
    }
    case Kind::object: {
      std::vector<Member> members;
      members.reserve(value.as_object().size());
      for (const auto& [name, member_value] : value.as_object()) {
        Member member{utf16_units(name), {}, {}};
        base::append_json_string(member.key_text, name);
        TARN_TRY_STATUS(write_canonical(member.value_text, member_value));
        members.push_back(std::move(member));
      }
      std::stable_sort(members.begin(), members.end(),
                       [](const Member& a, const Member& b) { return a.sort_key < b.sort_key; });
      out.push_back('{');
      bool first = true;
      for (std::size_t i = 0; i < members.size(); ++i) {
        // A repeated name keeps only its last value.
        if (i + 1 < members.size() && members[i + 1].sort_key == members[i].sort_key) continue;
        if (!first) out.push_back(',');
        first = false;
        out.append(members[i].key_text);
        out.push_back(':');
        out.append(members[i].value_text);
      }
      out.push_back('}');
      return base::ok();
    }
  }
  return base::ok();
}

}  // namespace

std::string ecmascript_number_text(double value) {
  std::string out;
  if (!base::append_ecmascript_number(out, value)) out = "null";
  return out;
}

base::Result<std::string> canonical_json_text(const base::JsonValue& value) {
  std::string out;
  out.reserve(128);
  TARN_TRY_STATUS(write_canonical(out, value));
  return out;
}

base::Result<std::string> canonical_json_digest(const base::JsonValue& value) {
  auto text = canonical_json_text(value);
  if (!text) return base::fail(std::move(text).error());
  return base::sha256_hex(*text);
}

namespace json_compact_writer {

void write_area_list(std::string& out, std::span<const geom::GeomArea2D* const> areas) {
  serialization::ByteBufferSink sink(out);
  serialization::JsonWriter writer(sink);
  out.push_back('[');
  bool first = true;
  for (const geom::GeomArea2D* area : areas) {
    if (!first) out.push_back(',');
    first = false;
    serialization::write_value(writer, *area);
  }
  out.push_back(']');
}

void write_byte_list(std::string& out, std::string_view bytes) {
  out.push_back('[');
  bool first = true;
  for (char byte : bytes) {
    if (!first) out.push_back(',');
    first = false;
    out.append(std::to_string(static_cast<unsigned>(static_cast<unsigned char>(byte))));
  }
  out.push_back(']');
}

}  // namespace json_compact_writer

}  // namespace pcb
