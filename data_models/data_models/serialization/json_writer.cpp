#include "data_models/data_models/serialization/json_writer.hpp"

#include <charconv>
#include <cmath>

#include "base/json_text.hpp"

namespace serialization {

namespace {

constexpr std::string_view kNotFinite = "not a finite number";

// The 36 characters of the identity text at `out` (the text of UuidV7::format_lower_hyphenated,
// without an allocation per identity).
void format_uuid(const base::UuidV7& value, char* out) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::size_t pos = 0;
  for (std::size_t i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out[pos++] = '-';
    out[pos++] = kHex[value.bytes[i] >> 4];
    out[pos++] = kHex[value.bytes[i] & 15];
  }
}

}  // namespace

bool JsonWriter::integer(std::int64_t value) {
  char digits[24];
  auto done = std::to_chars(digits, digits + sizeof digits, value);
  return raw(std::string_view(digits, static_cast<std::size_t>(done.ptr - digits)));
}

bool JsonWriter::unsigned_integer(std::uint64_t value) {
  char digits[24];
  auto done = std::to_chars(digits, digits + sizeof digits, value);
  return raw(std::string_view(digits, static_cast<std::size_t>(done.ptr - digits)));
}

bool JsonWriter::number(double value) {
  if (!std::isfinite(value)) return refuse(kNotFinite);
  if (buffer_ != nullptr) {
    base::append_json_double(*buffer_, value);
    return appended();
  }
  scratch_.clear();
  base::append_json_double(scratch_, value);
  return raw(std::string_view(scratch_));
}

bool JsonWriter::string(std::string_view value) {
  if (buffer_ != nullptr) {
    base::append_json_string(*buffer_, value);
    return appended();
  }
  scratch_.clear();
  base::append_json_string(scratch_, value);
  return raw(std::string_view(scratch_));
}

bool JsonWriter::plain_string(std::string_view value) {
  if (buffer_ != nullptr) {
    buffer_->push_back('"');
    buffer_->append(value);
    buffer_->push_back('"');
    return appended();
  }
  return raw('"') && raw(value) && raw('"');
}

bool JsonWriter::uuid(const base::UuidV7& value) {
  char quoted[38];
  quoted[0] = '"';
  format_uuid(value, quoted + 1);
  quoted[37] = '"';
  return raw(std::string_view(quoted, sizeof quoted));
}

bool JsonWriter::refuse(std::string_view message) {
  if (!refused_) {
    refused_ = true;
    refusal_ = message;
  }
  return false;
}

void JsonWriter::locate(std::string_view member) {
  if (refused_) refusal_ = std::string(member) + ": " + refusal_;
}

void JsonWriter::locate_index(std::size_t index) {
  if (refused_) refusal_ = "[" + std::to_string(index) + "]: " + refusal_;
}

std::string_view JsonWriter::error() const {
  if (refused_) return refusal_;
  return sink_ != nullptr ? sink_->error() : std::string_view();
}

bool write_json_value(JsonWriter& w, const base::JsonValue& value) {
  switch (value.kind()) {
    case base::JsonValue::Kind::null:
      return w.null();
    case base::JsonValue::Kind::boolean:
      return w.boolean(value.as_bool());
    case base::JsonValue::Kind::number:
      return w.raw(value.number_text());
    case base::JsonValue::Kind::string:
      return w.string(value.as_string());
    case base::JsonValue::Kind::array: {
      if (!w.raw('[')) return false;
      bool first = true;
      for (const auto& element : value.as_array()) {
        if (!first && !w.raw(',')) return false;
        first = false;
        if (!write_json_value(w, element)) return false;
      }
      return w.raw(']');
    }
    case base::JsonValue::Kind::object: {
      if (!w.raw('{')) return false;
      ObjectWriter object(w);
      for (const auto& [key, member] : value.as_object()) {
        if (!object.member(key) || !write_json_value(w, member)) return false;
      }
      return w.raw('}');
    }
  }
  return false;
}

}  // namespace serialization
