#include "base/json_parse.hpp"

#include <simdjson.h>

#include <algorithm>
#include <memory>
#include <span>
#include <unordered_map>

#include "base/hex.hpp"
#include "base/utf8.hpp"

namespace base {

namespace {

constexpr std::string_view kMaxBytesMessage = "JSON text exceeds max_bytes";
// The usual reader wording, which the program's JSON documents name for too deep nesting.
constexpr std::string_view kMaxDepthMessage = "recursion limit exceeded";
constexpr std::string_view kMaxNodesMessage = "JSON value count exceeds max_nodes";

bool is_json_whitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Objects up to this size find repeated names by a linear scan; larger ones through a hash index.
constexpr std::size_t kLinearMemberScan = 16;

std::unexpected<JsonError> make_error(JsonErrorKind kind, std::string_view message,
                                      std::size_t line = 0, std::size_t column = 0) {
  return std::unexpected(JsonError{kind, std::string(message), line, column});
}

std::string duplicate_message(std::string_view name) {
  std::string message = "duplicate field `";
  message.append(name);
  message.push_back('`');
  return message;
}

// True when `text` is exactly one JSON number: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool is_json_number(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  if (i < n && text[i] == '-') ++i;
  if (i == n) return false;
  if (text[i] == '0') {
    ++i;
  } else if (text[i] >= '1' && text[i] <= '9') {
    while (i < n && is_digit(text[i])) ++i;
  } else {
    return false;
  }
  if (i < n && text[i] == '.') {
    ++i;
    if (i == n || !is_digit(text[i])) return false;
    while (i < n && is_digit(text[i])) ++i;
  }
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    if (i == n || !is_digit(text[i])) return false;
    while (i < n && is_digit(text[i])) ++i;
  }
  return i == n;
}

// Finds earlier members by name while an object is being built; stores the member's index.
struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const {
    return std::hash<std::string_view>{}(name);
  }
};

// Finds earlier members by name while an object is being built; answers the member's position.
class MemberIndex {
 public:
  // The position of a member named `name` among `members` (those built so far), or npos.
  std::size_t find(std::span<const JsonMember> members, std::string_view name) {
    if (members.size() <= kLinearMemberScan) {
      for (std::size_t i = 0; i < members.size(); ++i) {
        if (members[i].first == name) return i;
      }
      return npos;
    }
    if (!hashed_) {
      for (std::size_t i = 0; i < members.size(); ++i) names_.emplace(members[i].first, i);
      hashed_ = true;
    }
    const auto it = names_.find(name);
    return it == names_.end() ? npos : it->second;
  }
  // Records the member just appended to `members`.
  void added(std::span<const JsonMember> members) {
    if (hashed_) names_.emplace(members.back().first, members.size() - 1);
  }
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

 private:
  bool hashed_ = false;
  std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> names_;
};

// ---------------------------------------------------------------------------------------------
// The reference reader: one pass over the bytes, reporting the first fault in document order with
// its position. It reads scalar documents and locates the errors the fast path only detects.

class ReferenceReader {
 public:
  ReferenceReader(std::string_view text, const JsonParseLimits& limits)
      : text_(text), limits_(limits) {}

  std::expected<JsonValue, JsonError> run() {
    JsonValue value;
    if (!read_value(value, 0)) return std::unexpected(std::move(error_));
    skip_whitespace();
    if (pos_ < text_.size()) {
      peek_error("trailing characters");
      return std::unexpected(std::move(error_));
    }
    return value;
  }

 private:
  // An error found after consuming the character at which it was found.
  bool error_at(std::size_t index, std::string_view message,
                JsonErrorKind kind = JsonErrorKind::syntax) {
    error_.kind = kind;
    error_.message = std::string(message);
    error_.line =
        1 + static_cast<std::size_t>(std::count(text_.begin(), text_.begin() + index, '\n'));
    const std::size_t line_start = text_.substr(0, index).rfind('\n');
    error_.column = line_start == std::string_view::npos ? index : index - line_start - 1;
    return false;
  }
  bool error(std::string_view message, JsonErrorKind kind = JsonErrorKind::syntax) {
    return error_at(pos_, message, kind);
  }
  // An error found by looking at the next character: the position includes it.
  bool peek_error(std::string_view message, JsonErrorKind kind = JsonErrorKind::syntax) {
    return error_at(std::min(pos_ + 1, text_.size()), message, kind);
  }

  void skip_whitespace() {
    while (pos_ < text_.size() && is_json_whitespace(text_[pos_])) ++pos_;
  }

  bool read_value(JsonValue& out, std::size_t depth) {
    skip_whitespace();
    if (pos_ == text_.size()) return peek_error("EOF while parsing a value");
    if (++nodes_ > limits_.max_nodes) return peek_error(kMaxNodesMessage, JsonErrorKind::max_nodes);
    switch (text_[pos_]) {
      case 'n':
        out = JsonValue();
        return read_literal("null");
      case 't':
        out = JsonValue::boolean(true);
        return read_literal("true");
      case 'f':
        out = JsonValue::boolean(false);
        return read_literal("false");
      case '"': {
        std::string text;
        if (!read_string(text)) return false;
        out = JsonValue::string(std::move(text));
        return true;
      }
      case '[':
        ++pos_;
        if (depth + 1 > limits_.max_depth)
          return peek_error(kMaxDepthMessage, JsonErrorKind::max_depth);
        return read_array(out, depth + 1);
      case '{':
        ++pos_;
        if (depth + 1 > limits_.max_depth)
          return peek_error(kMaxDepthMessage, JsonErrorKind::max_depth);
        return read_object(out, depth + 1);
      default:
        if (text_[pos_] == '-' || is_digit(text_[pos_])) return read_number(out);
        return peek_error("expected value");
    }
  }

  bool read_literal(std::string_view word) {
    ++pos_;
    for (std::size_t k = 1; k < word.size(); ++k) {
      if (pos_ == text_.size()) return error("EOF while parsing a value");
      if (text_[pos_++] != word[k]) return error("expected ident");
    }
    return true;
  }

  bool read_number(JsonValue& out) {
    const std::size_t start = pos_;
    const std::size_t n = text_.size();
    if (text_[pos_] == '-') ++pos_;
    if (pos_ == n) return error("EOF while parsing a value");
    const char first = text_[pos_++];
    if (first == '0') {
      if (pos_ < n && is_digit(text_[pos_])) return peek_error("invalid number");
    } else if (first >= '1' && first <= '9') {
      while (pos_ < n && is_digit(text_[pos_])) ++pos_;
    } else {
      return error("invalid number");
    }
    if (pos_ < n && text_[pos_] == '.') {
      ++pos_;
      if (pos_ == n) return peek_error("EOF while parsing a value");
      if (!is_digit(text_[pos_])) return peek_error("invalid number");
      while (pos_ < n && is_digit(text_[pos_])) ++pos_;
    }
    if (pos_ < n && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      ++pos_;
      if (pos_ < n && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
      if (pos_ == n) return error("EOF while parsing a value");
      if (!is_digit(text_[pos_++])) return error("invalid number");
      while (pos_ < n && is_digit(text_[pos_])) ++pos_;
    }
    out = JsonValue::number_text(std::string(text_.substr(start, pos_ - start)));
    return true;
  }

  bool read_hex4(char32_t& value) {
    if (pos_ + 4 > text_.size()) {
      pos_ = text_.size();
      return error("EOF while parsing a string");
    }
    value = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const int digit = hex_digit_value(text_[pos_ + k]);
      if (digit < 0) {
        pos_ += k + 1;
        return error("invalid escape");
      }
      value = value * 16 + static_cast<char32_t>(digit);
    }
    pos_ += 4;
    return true;
  }

  bool read_unicode_escape(std::string& out) {
    char32_t unit = 0;
    if (!read_hex4(unit)) return false;
    if (unit >= 0xDC00 && unit <= 0xDFFF) return error("lone leading surrogate in hex escape");
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (pos_ == text_.size()) return error("EOF while parsing a string");
      if (text_[pos_++] != '\\') return error("unexpected end of hex escape");
      if (pos_ == text_.size()) return error("EOF while parsing a string");
      if (text_[pos_++] != 'u') return error("unexpected end of hex escape");
      char32_t low = 0;
      if (!read_hex4(low)) return false;
      if (low < 0xDC00 || low > 0xDFFF) return error("lone leading surrogate in hex escape");
      unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }
    append_utf8(out, unit);
    return true;
  }

  // Reads a string starting at its opening quote; `out` receives the decoded text.
  bool read_string(std::string& out) {
    ++pos_;
    bool non_ascii = false;
    const std::size_t n = text_.size();
    while (true) {
      std::size_t run = pos_;
      while (run < n) {
        const auto c = static_cast<unsigned char>(text_[run]);
        if (c == '"' || c == '\\' || c < 0x20) break;
        non_ascii |= c >= 0x80;
        ++run;
      }
      out.append(text_.data() + pos_, run - pos_);
      pos_ = run;
      if (pos_ == n) return error("EOF while parsing a string");
      const char c = text_[pos_++];
      if (c == '"') break;
      if (c != '\\')
        return error("control character (\\u0000-\\u001F) found while parsing a string");
      if (pos_ == n) return error("EOF while parsing a string");
      const char escape = text_[pos_++];
      switch (escape) {
        case '"':
        case '\\':
        case '/':
          out.push_back(escape);
          break;
        case 'b':
          out.push_back('\b');
          break;
        case 'f':
          out.push_back('\f');
          break;
        case 'n':
          out.push_back('\n');
          break;
        case 'r':
          out.push_back('\r');
          break;
        case 't':
          out.push_back('\t');
          break;
        case 'u':
          if (!read_unicode_escape(out)) return false;
          break;
        default:
          return error("invalid escape");
      }
    }
    if (non_ascii && !is_valid_utf8(out)) return error("invalid unicode code point");
    return true;
  }

  bool read_array(JsonValue& out, std::size_t depth) {
    JsonArray elements;
    bool first = true;
    while (true) {
      skip_whitespace();
      if (pos_ == text_.size()) return peek_error("EOF while parsing a list");
      if (text_[pos_] == ']') {
        ++pos_;
        out = JsonValue::array(std::move(elements));
        return true;
      }
      if (!first) {
        if (text_[pos_] != ',') return peek_error("expected `,` or `]`");
        ++pos_;
        skip_whitespace();
        if (pos_ < text_.size() && text_[pos_] == ']') return peek_error("trailing comma");
      }
      first = false;
      elements.emplace_back();
      if (!read_value(elements.back(), depth)) return false;
    }
  }

  bool read_object(JsonValue& out, std::size_t depth) {
    JsonObject members;
    MemberIndex index;
    bool first = true;
    while (true) {
      skip_whitespace();
      if (pos_ == text_.size()) return peek_error("EOF while parsing an object");
      if (text_[pos_] == '}') {
        ++pos_;
        out = JsonValue::object(std::move(members));
        return true;
      }
      if (!first) {
        if (text_[pos_] != ',') return peek_error("expected `,` or `}`");
        ++pos_;
        skip_whitespace();
        if (pos_ == text_.size()) return peek_error("EOF while parsing a value");
        if (text_[pos_] == '}') return peek_error("trailing comma");
      }
      first = false;
      if (text_[pos_] != '"') return peek_error("key must be a string");
      std::string name;
      if (!read_string(name)) return false;
      const std::size_t earlier = index.find(members, name);
      if (earlier != MemberIndex::npos &&
          limits_.duplicate_members == JsonDuplicateMembers::reject) {
        return error(duplicate_message(name), JsonErrorKind::duplicate_member);
      }
      skip_whitespace();
      if (pos_ == text_.size()) return peek_error("EOF while parsing an object");
      if (text_[pos_] != ':') return peek_error("expected `:`");
      ++pos_;
      JsonValue value;
      if (!read_value(value, depth)) return false;
      if (earlier != MemberIndex::npos) {
        members[earlier].second = std::move(value);
      } else {
        members.emplace_back(std::move(name), std::move(value));
        index.added(members);
      }
    }
  }

  std::string_view text_;
  const JsonParseLimits& limits_;
  std::size_t pos_ = 0;
  std::size_t nodes_ = 0;
  JsonError error_;
};

// ---------------------------------------------------------------------------------------------
// The fast path on simdjson's On-Demand API. It only detects faults; the reference reader then
// names and locates them.

namespace od = simdjson::ondemand;

class TreeBuilder {
 public:
  explicit TreeBuilder(const JsonParseLimits& limits) : limits_(limits) {}

  bool build(od::value value, std::size_t depth, JsonValue& out) {
    if (++nodes_ > limits_.max_nodes) return false;
    od::json_type type;
    if (value.type().get(type)) return false;
    switch (type) {
      case od::json_type::array:
        return depth + 1 <= limits_.max_depth && build_array(value, depth + 1, out);
      case od::json_type::object:
        return depth + 1 <= limits_.max_depth && build_object(value, depth + 1, out);
      case od::json_type::number: {
        std::string_view raw = value.raw_json_token();
        while (!raw.empty() && is_json_whitespace(raw.back())) raw.remove_suffix(1);
        if (!is_json_number(raw)) return false;
        out = JsonValue::number_text(std::string(raw));
        return true;
      }
      case od::json_type::string: {
        std::string_view text;
        if (value.get_string().get(text)) return false;
        out = JsonValue::string(std::string(text));
        return true;
      }
      case od::json_type::boolean: {
        bool flag = false;
        if (value.get_bool().get(flag)) return false;
        out = JsonValue::boolean(flag);
        return true;
      }
      case od::json_type::null: {
        bool is_null = false;
        if (value.is_null().get(is_null) || !is_null) return false;
        out = JsonValue();
        return true;
      }
    }
    return false;
  }

 private:
  // Children are gathered on shared stacks and moved into a container of exact size when it
  // closes, so no container grows element by element.
  bool build_array(od::value value, std::size_t depth, JsonValue& out) {
    od::array array;
    if (value.get_array().get(array)) return false;
    const std::size_t base = elements_.size();
    for (auto element : array) {
      od::value element_value;
      if (element.get(element_value)) return false;
      JsonValue built;
      if (!build(element_value, depth, built)) return false;
      elements_.push_back(std::move(built));
    }
    const auto first = elements_.begin() + static_cast<std::ptrdiff_t>(base);
    out = JsonValue::array(
        JsonArray(std::make_move_iterator(first), std::make_move_iterator(elements_.end())));
    elements_.erase(first, elements_.end());
    return true;
  }

  bool build_object(od::value value, std::size_t depth, JsonValue& out) {
    od::object object;
    if (value.get_object().get(object)) return false;
    const std::size_t base = members_.size();
    MemberIndex index;
    for (auto field_result : object) {
      od::field field;
      if (std::move(field_result).get(field)) return false;
      std::string_view name;
      if (field.unescaped_key().get(name)) return false;
      const std::size_t earlier = index.find(open_members(base), name);
      if (earlier != MemberIndex::npos &&
          limits_.duplicate_members == JsonDuplicateMembers::reject) {
        return false;
      }
      JsonValue member_value;
      if (!build(field.value(), depth, member_value)) return false;
      if (earlier != MemberIndex::npos) {
        members_[base + earlier].second = std::move(member_value);
      } else {
        members_.emplace_back(std::string(name), std::move(member_value));
        index.added(open_members(base));
      }
    }
    const auto first = members_.begin() + static_cast<std::ptrdiff_t>(base);
    out = JsonValue::object(
        JsonObject(std::make_move_iterator(first), std::make_move_iterator(members_.end())));
    members_.erase(first, members_.end());
    return true;
  }

  std::span<const JsonMember> open_members(std::size_t base) const {
    return std::span<const JsonMember>(members_).subspan(base);
  }

  std::vector<JsonValue> elements_;
  std::vector<JsonMember> members_;
  const JsonParseLimits& limits_;
  std::size_t nodes_ = 0;
};

// Parser buffers are kept per thread for documents up to this size; larger ones get a parser of
// their own so that one big document does not pin its buffers for the thread's lifetime.
constexpr std::size_t kReusedParserMaxBytes = 1u << 20;

std::unique_ptr<od::parser> make_parser() {
  auto parser = std::make_unique<od::parser>();
  if (parser->allocate(4096, kJsonMaxSupportedDepth + 1) != simdjson::SUCCESS) return nullptr;
  return parser;
}

// Builds the tree through simdjson; false when simdjson or a check refuses the text.
bool fast_parse(od::parser& parser, const simdjson::padded_string& padded,
                const JsonParseLimits& limits, JsonValue& out) {
  od::document document;
  if (parser.iterate(padded).get(document)) return false;
  od::value root;
  if (document.get_value().get(root)) return false;
  TreeBuilder builder(limits);
  if (!builder.build(root, 0, out)) return false;
  // Anything but whitespace after the value leaves a token unread.
  const char* location = nullptr;
  return document.current_location().get(location) == simdjson::OUT_OF_BOUNDS;
}

bool starts_with_container(std::string_view bytes) {
  for (char c : bytes) {
    if (is_json_whitespace(c)) continue;
    return c == '[' || c == '{';
  }
  return false;
}

}  // namespace

std::string json_error_to_text(const JsonError& error) {
  if (error.line == 0) return error.message;
  return error.message + " at line " + std::to_string(error.line) + " column " +
         std::to_string(error.column);
}

std::expected<JsonValue, JsonError> parse_json_document_reference(std::string_view bytes,
                                                                  const JsonParseLimits& limits) {
  if (bytes.size() > limits.max_bytes)
    return make_error(JsonErrorKind::max_bytes, kMaxBytesMessage);
  if (limits.max_depth > kJsonMaxSupportedDepth) {
    return make_error(
        JsonErrorKind::unsupported_limit,
        "JSON max_depth above " + std::to_string(kJsonMaxSupportedDepth) + " is not supported");
  }
  return ReferenceReader(bytes, limits).run();
}

std::expected<JsonValue, JsonError> parse_json_document(std::string_view bytes,
                                                        const JsonParseLimits& limits) {
  if (bytes.size() > limits.max_bytes)
    return make_error(JsonErrorKind::max_bytes, kMaxBytesMessage);
  if (limits.max_depth > kJsonMaxSupportedDepth)
    return parse_json_document_reference(bytes, limits);
  // Scalar documents are tiny; the reference reader handles them and their trailing text.
  if (!starts_with_container(bytes)) return parse_json_document_reference(bytes, limits);

  const simdjson::padded_string padded(bytes);
  JsonValue value;
  bool ok = false;
  if (bytes.size() <= kReusedParserMaxBytes) {
    thread_local std::unique_ptr<od::parser> reused = make_parser();
    if (reused) ok = fast_parse(*reused, padded, limits, value);
  } else if (auto parser = make_parser()) {
    ok = fast_parse(*parser, padded, limits, value);
  }
  if (ok) return value;

  auto located = parse_json_document_reference(bytes, limits);
  if (!located) return located;
  // The reference reader accepted what simdjson refused (for example a parser resource failure);
  // its tree is built under the same rules and limits, so it stands.
  return located;
}

Result<JsonValue> parse_json(std::string_view bytes, const JsonParseLimits& limits) {
  auto parsed = parse_json_document(bytes, limits);
  if (!parsed) return fail(json_error_to_text(parsed.error()));
  return std::move(*parsed);
}

}  // namespace base
