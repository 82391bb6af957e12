#include "base/json_write.hpp"

#include "base/json_text.hpp"

namespace base {

namespace {

void write_scalar(std::string& out, const JsonValue& value) {
  switch (value.kind()) {
    case JsonValue::Kind::null:
      out.append("null");
      break;
    case JsonValue::Kind::boolean:
      out.append(value.as_bool() ? "true" : "false");
      break;
    case JsonValue::Kind::number:
      out.append(value.number_text());
      break;
    case JsonValue::Kind::string:
      append_json_string(out, value.as_string());
      break;
    default:
      break;
  }
}

void write_compact(std::string& out, const JsonValue& value) {
  switch (value.kind()) {
    case JsonValue::Kind::array: {
      out.push_back('[');
      bool first = true;
      for (const auto& element : value.as_array()) {
        if (!first) out.push_back(',');
        first = false;
        write_compact(out, element);
      }
      out.push_back(']');
      break;
    }
    case JsonValue::Kind::object: {
      out.push_back('{');
      bool first = true;
      for (const auto& [name, member] : value.as_object()) {
        if (!first) out.push_back(',');
        first = false;
        append_json_string(out, name);
        out.push_back(':');
        write_compact(out, member);
      }
      out.push_back('}');
      break;
    }
    default:
      write_scalar(out, value);
  }
}

void new_line(std::string& out, std::size_t level) {
  out.push_back('\n');
  out.append(level * 2, ' ');
}

void write_indented(std::string& out, const JsonValue& value, std::size_t level) {
  switch (value.kind()) {
    case JsonValue::Kind::array: {
      const auto& elements = value.as_array();
      if (elements.empty()) {
        out.append("[]");
        break;
      }
      out.push_back('[');
      bool first = true;
      for (const auto& element : elements) {
        if (!first) out.push_back(',');
        first = false;
        new_line(out, level + 1);
        write_indented(out, element, level + 1);
      }
      new_line(out, level);
      out.push_back(']');
      break;
    }
    case JsonValue::Kind::object: {
      const auto& members = value.as_object();
      if (members.empty()) {
        out.append("{}");
        break;
      }
      out.push_back('{');
      bool first = true;
      for (const auto& [name, member] : members) {
        if (!first) out.push_back(',');
        first = false;
        new_line(out, level + 1);
        append_json_string(out, name);
        out.append(": ");
        write_indented(out, member, level + 1);
      }
      new_line(out, level);
      out.push_back('}');
      break;
    }
    default:
      write_scalar(out, value);
  }
}

}  // namespace

void write_json_compact(std::string& out, const JsonValue& value) { write_compact(out, value); }

std::string json_compact_text(const JsonValue& value) {
  std::string out;
  write_compact(out, value);
  return out;
}

void write_json_indented(std::string& out, const JsonValue& value) {
  write_indented(out, value, 0);
}

std::string json_indented_text(const JsonValue& value) {
  std::string out;
  write_indented(out, value, 0);
  return out;
}

}  // namespace base
