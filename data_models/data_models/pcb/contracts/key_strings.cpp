#include "data_models/data_models/pcb/contracts/key_strings.hpp"

#include <algorithm>
#include <initializer_list>

namespace pcb::key_detail {

namespace {

// The pattern texts are carried for the messages only; checking is done by the hand-written
// matchers below, each one linear pass without recursion, so a key of any length is safe.
constexpr std::string_view kLayerKey =
    R"(^(copper\.(top|bottom|inner\.[1-9][0-9]*)|(soldermask|solderpaste|silkscreen|adhesive)\.(top|bottom)|(fabrication|assembly)\.(top|bottom)|(documentation|mechanical)\.[a-z0-9_]+(\.[a-z0-9_]+)*(\.(top|bottom))?|drill(\.[a-z0-9_]+(\.[a-z0-9_]+)*)?|board_outline|other\.[a-z0-9_]+(\.[a-z0-9_]+)*)$)";
constexpr std::string_view kPadstackLayerKey =
    R"(^(copper\.(top|bottom|all|inner\.(all|[1-9][0-9]*))|(soldermask|solderpaste|silkscreen|adhesive)\.(top|bottom)|(fabrication|assembly)\.(top|bottom)|(documentation|mechanical)\.[a-z0-9_]+(\.[a-z0-9_]+)*(\.(top|bottom))?|drill(\.[a-z0-9_]+(\.[a-z0-9_]+)*)?|board_outline|other\.[a-z0-9_]+(\.[a-z0-9_]+)*)$)";
constexpr std::string_view kDottedKey = R"(^[a-z][a-z0-9_]*(?:\.(?:[a-z][a-z0-9_]*|[0-9]+))*$)";
constexpr std::string_view kSha256 = R"(^sha256:[0-9a-f]{64}$)";

bool is_lower(char ch) { return ch >= 'a' && ch <= 'z'; }
bool is_digit(char ch) { return ch >= '0' && ch <= '9'; }
bool is_name_char(char ch) { return is_lower(ch) || is_digit(ch) || ch == '_'; }
bool is_hex_digit(char ch) { return is_digit(ch) || (ch >= 'a' && ch <= 'f'); }

bool all_of(std::string_view text, bool (*test)(char)) {
  return std::all_of(text.begin(), text.end(), test);
}

// A lower-case letter followed by letters, digits and "_".
bool is_word(std::string_view text) {
  return !text.empty() && is_lower(text.front()) && all_of(text, is_name_char);
}

// One or more dot-separated names, each one or more of a-z, 0-9 and "_". A trailing
// ".top"/".bottom" is itself such a name, so it needs no case of its own.
bool is_names(std::string_view text) {
  bool empty_name = true;
  for (const char ch : text) {
    if (ch == '.') {
      if (empty_name) return false;
      empty_name = true;
    } else if (is_name_char(ch)) {
      empty_name = false;
    } else {
      return false;
    }
  }
  return !empty_name;
}

bool is_side(std::string_view text) { return text == "top" || text == "bottom"; }

// A decimal number without leading zero, at least 1.
bool is_positive_number(std::string_view text) {
  return !text.empty() && text.front() != '0' && all_of(text, is_digit);
}

bool is_one_of(std::string_view text, std::initializer_list<std::string_view> options) {
  return std::find(options.begin(), options.end(), text) != options.end();
}

// `copper_groups` adds the padstack selectors "copper.all" and "copper.inner.all".
bool is_layer_key(std::string_view text, bool copper_groups) {
  const std::size_t dot = text.find('.');
  if (dot == std::string_view::npos) return text == "drill" || text == "board_outline";
  const std::string_view head = text.substr(0, dot);
  const std::string_view rest = text.substr(dot + 1);
  if (head == "copper") {
    if (is_side(rest) || (copper_groups && rest == "all")) return true;
    if (!rest.starts_with("inner.")) return false;
    const std::string_view inner = rest.substr(6);
    return is_positive_number(inner) || (copper_groups && inner == "all");
  }
  if (is_one_of(head, {"soldermask", "solderpaste", "silkscreen", "adhesive", "fabrication",
                       "assembly"})) {
    return is_side(rest);
  }
  if (is_one_of(head, {"documentation", "mechanical", "drill", "other"})) return is_names(rest);
  return false;
}

// A word, then any number of dot-separated words or runs of digits.
bool is_dotted_key(std::string_view text) {
  std::size_t start = 0;
  for (bool first = true;; first = false) {
    const std::size_t dot = text.find('.', start);
    const std::string_view segment =
        text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    const bool digits = !first && !segment.empty() && all_of(segment, is_digit);
    if (!digits && !is_word(segment)) return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

bool is_sha256(std::string_view text) {
  constexpr std::string_view kPrefix = "sha256:";
  return text.size() == kPrefix.size() + 64 && text.starts_with(kPrefix) &&
         all_of(text.substr(kPrefix.size()), is_hex_digit);
}

}  // namespace

std::string_view pattern(Shape shape) {
  switch (shape) {
    case Shape::layer_key:
      return kLayerKey;
    case Shape::padstack_layer_key:
      return kPadstackLayerKey;
    case Shape::dotted_key:
      return kDottedKey;
    case Shape::sha256:
      break;
  }
  return kSha256;
}

bool matches(Shape shape, std::string_view text) {
  switch (shape) {
    case Shape::layer_key:
      return is_layer_key(text, false);
    case Shape::padstack_layer_key:
      return is_layer_key(text, true);
    case Shape::dotted_key:
      return is_dotted_key(text);
    case Shape::sha256:
      break;
  }
  return is_sha256(text);
}

std::string mismatch_message(Shape shape) {
  std::string message = "doesn't match pattern \"";
  message.append(pattern(shape));
  message.push_back('"');
  return message;
}

}  // namespace pcb::key_detail
