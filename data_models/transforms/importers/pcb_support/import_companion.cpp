#include "data_models/transforms/importers/pcb_support/import_companion.hpp"

#include <array>
#include <charconv>
#include <functional>
#include <limits>
#include <span>
#include <utility>

#include "base/hex.hpp"
#include "base/json_parse.hpp"
#include "base/json_text.hpp"
#include "base/utf8.hpp"

namespace pcb::companion {

namespace {

using cache::BoundedCacheWriter;
using cache::CacheRefusal;

// ---- Writing --------------------------------------------------------------------------------

class CompanionWriter {
 public:
  explicit CompanionWriter(BoundedCacheWriter& out) : out_(out) {}

  base::Status raw(std::string_view text) { return out_.put(text); }
  base::Status name(std::string_view member, bool first) {
    scratch_.clear();
    if (!first) scratch_.push_back(',');
    base::append_json_string(scratch_, member);
    scratch_.push_back(':');
    return out_.put(scratch_);
  }
  base::Status text(std::string_view value) {
    scratch_.clear();
    base::append_json_string(scratch_, value);
    return out_.put(scratch_);
  }
  base::Status optional_text(const std::optional<std::string>& value) {
    return value ? text(*value) : out_.put("null");
  }
  base::Status uint(std::uint64_t value) {
    scratch_.clear();
    base::append_json_uint(scratch_, value);
    return out_.put(scratch_);
  }
  base::Status uuid(const base::UuidV7& value) { return text(value.format_lower_hyphenated()); }

  template <class T, class Element>
  base::Status list(const std::vector<T>& items, Element element) {
    TARN_TRY_STATUS(out_.put("["));
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i > 0) TARN_TRY_STATUS(out_.put(","));
      TARN_TRY_STATUS(element(items[i]));
    }
    return out_.put("]");
  }

  BoundedCacheWriter& sink() { return out_; }

 private:
  BoundedCacheWriter& out_;
  std::string scratch_;
};

base::Status write_layer(CompanionWriter& w, const LayerReceipt& r) {
  TARN_TRY_STATUS(w.raw("{"));
  TARN_TRY_STATUS(w.name("source_name", true));
  TARN_TRY_STATUS(w.text(r.source_name));
  TARN_TRY_STATUS(w.name("layer_ref", false));
  TARN_TRY_STATUS(w.uuid(r.layer_ref));
  return w.sink().end_object(false);
}

base::Status write_pad(CompanionWriter& w, const PadReceipt& r) {
  TARN_TRY_STATUS(w.raw("{"));
  TARN_TRY_STATUS(w.name("source_uuid", true));
  TARN_TRY_STATUS(w.optional_text(r.source_uuid));
  TARN_TRY_STATUS(w.name("component_ref", false));
  TARN_TRY_STATUS(w.uuid(r.component_ref));
  TARN_TRY_STATUS(w.name("member_ref", false));
  TARN_TRY_STATUS(w.uuid(r.member_ref));
  return w.sink().end_object(false);
}

base::Status write_via(CompanionWriter& w, const ViaReceipt& r) {
  TARN_TRY_STATUS(w.raw("{"));
  TARN_TRY_STATUS(w.name("source_index", true));
  TARN_TRY_STATUS(w.uint(r.source_index));
  TARN_TRY_STATUS(w.name("source_uuid", false));
  TARN_TRY_STATUS(w.optional_text(r.source_uuid));
  TARN_TRY_STATUS(w.name("source_start", false));
  TARN_TRY_STATUS(w.uint(r.source_start));
  TARN_TRY_STATUS(w.name("source_end", false));
  TARN_TRY_STATUS(w.uint(r.source_end));
  TARN_TRY_STATUS(w.name("member_ref", false));
  TARN_TRY_STATUS(w.uuid(r.member_ref));
  return w.sink().end_object(false);
}

base::Status write_counts(CompanionWriter& w, const Counts& c) {
  const std::array<std::pair<std::string_view, std::uint64_t>, 9> members = {{
      {"routes", c.routes},
      {"vias", c.vias},
      {"pours", c.pours},
      {"pour_fragments", c.pour_fragments},
      {"graphics", c.graphics},
      {"texts", c.texts},
      {"text_fragments", c.text_fragments},
      {"models", c.models},
      {"model_resources", c.model_resources},
  }};
  TARN_TRY_STATUS(w.raw("{"));
  for (std::size_t i = 0; i < members.size(); ++i) {
    TARN_TRY_STATUS(w.name(members[i].first, i == 0));
    TARN_TRY_STATUS(w.uint(members[i].second));
  }
  return w.sink().end_object(false);
}

base::Status write_companion(CompanionWriter& w, const Companion& c) {
  TARN_TRY_STATUS(w.raw("{"));
  TARN_TRY_STATUS(w.name("version", true));
  TARN_TRY_STATUS(w.uint(c.version));
  TARN_TRY_STATUS(w.name("identity", false));
  TARN_TRY_STATUS(w.text(c.identity));
  TARN_TRY_STATUS(w.name("canonical_bytes", false));
  TARN_TRY_STATUS(w.uint(c.canonical_bytes));
  TARN_TRY_STATUS(w.name("canonical_sha256", false));
  TARN_TRY_STATUS(w.text(c.canonical_sha256));
  TARN_TRY_STATUS(w.name("options", false));
  TARN_TRY_STATUS(w.raw(import_options_json(c.options)));
  TARN_TRY_STATUS(w.name("layers", false));
  TARN_TRY_STATUS(w.list(c.layers, [&](const LayerReceipt& r) { return write_layer(w, r); }));
  TARN_TRY_STATUS(w.name("pads", false));
  TARN_TRY_STATUS(w.list(c.pads, [&](const PadReceipt& r) { return write_pad(w, r); }));
  TARN_TRY_STATUS(w.name("vias", false));
  TARN_TRY_STATUS(w.list(c.vias, [&](const ViaReceipt& r) { return write_via(w, r); }));
  TARN_TRY_STATUS(w.name("counts", false));
  TARN_TRY_STATUS(write_counts(w, c.counts));
  TARN_TRY_STATUS(w.name("limitations", false));
  TARN_TRY_STATUS(w.list(c.limitations, [&](const std::string& t) { return w.text(t); }));
  TARN_TRY_STATUS(w.name("diagnostics", false));
  TARN_TRY_STATUS(w.list(c.diagnostics, [&](const PcbImportDiagnostic& d) {
    return d.serialize([&](std::string_view piece) { return w.raw(piece); });
  }));
  return w.sink().end_object(false);
}

std::string backquoted(std::string_view name) { return "`" + std::string(name) + "`"; }

// "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string expected_names(std::span<const std::string_view> names) {
  if (names.size() == 1) return backquoted(names[0]);
  if (names.size() == 2) return backquoted(names[0]) + " or " + backquoted(names[1]);
  std::string text = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += ", ";
    text += backquoted(names[i]);
  }
  return text;
}

bool is_integer_text(std::string_view text) {
  return text.find_first_of(".eE") == std::string_view::npos;
}

// One record's member table: names in declaration order, which may be left out, and the
// expectation texts of its messages.
struct RecordShape {
  std::string_view expectation;  // "struct Companion"
  std::span<const std::string_view> names;
  std::uint64_t optional_mask = 0;  // bit i: member i may be absent
};

constexpr std::array<std::string_view, 2> kLayerNames = {"source_name", "layer_ref"};
constexpr std::array<std::string_view, 3> kPadNames = {"source_uuid", "component_ref",
                                                       "member_ref"};
constexpr std::array<std::string_view, 5> kViaNames = {"source_index", "source_uuid",
                                                       "source_start", "source_end", "member_ref"};
constexpr std::array<std::string_view, 9> kCountNames = {
    "routes", "vias",           "pours",  "pour_fragments", "graphics",
    "texts",  "text_fragments", "models", "model_resources"};
constexpr std::array<std::string_view, 11> kCompanionNames = {
    "version", "identity", "canonical_bytes", "canonical_sha256", "options",    "layers",
    "pads",    "vias",     "counts",          "limitations",      "diagnostics"};

constexpr std::array<std::string_view, 1> kOptionNames = {"profile"};

// ---- Reading --------------------------------------------------------------------------------

// A one-pass reader over the companion's bytes. It keeps only its position and the nesting
// depth; every failure is located where it is found.
class CompanionReader {
 public:
  explicit CompanionReader(std::string_view text) : text_(text) {}

  base::Result<Companion> read_document();

 private:
  // ---- position and failures

  std::unexpected<std::string> fail(std::string message) const {
    return fail_at(std::move(message), pos_);
  }
  std::unexpected<std::string> fail_at(std::string message, std::size_t at) const {
    std::size_t line = 1;
    std::size_t line_start = 0;
    const std::size_t end = std::min(at, text_.size());
    for (std::size_t i = 0; i < end; ++i) {
      if (text_[i] == '\n') {
        ++line;
        line_start = i + 1;
      }
    }
    const std::size_t column = end - line_start + (at < text_.size() ? 1 : 0);
    return std::unexpected(message + " at line " + std::to_string(line) + " column " +
                           std::to_string(column));
  }

  void skip_whitespace() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                   text_[pos_] == '\n' || text_[pos_] == '\r')) {
      ++pos_;
    }
  }
  bool at_end() const { return pos_ >= text_.size(); }
  char peek() const { return text_[pos_]; }

  base::Status enter() {
    if (depth_ + 1 >= kNestingBudget) return fail("recursion limit exceeded");
    ++depth_;
    return base::ok();
  }
  void leave() { --depth_; }

  // ---- scalar tokens

  base::Result<std::uint32_t> read_hex4() {
    if (pos_ + 4 > text_.size()) {
      pos_ = text_.size();
      return fail("EOF while parsing a string");
    }
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const int digit = base::hex_digit_value(text_[pos_]);
      if (digit < 0) return fail("invalid escape");
      value = value * 16 + static_cast<std::uint32_t>(digit);
      ++pos_;
    }
    return value;
  }

  // The string at the cursor (which is at its opening quote), escapes decoded.
  base::Result<std::string> string_token() {
    ++pos_;
    std::string out;
    for (;;) {
      const std::size_t run = pos_;
      while (pos_ < text_.size() && text_[pos_] != '"' && text_[pos_] != '\\' &&
             static_cast<unsigned char>(text_[pos_]) >= 0x20) {
        ++pos_;
      }
      out.append(text_.substr(run, pos_ - run));
      if (at_end()) return fail("EOF while parsing a string");
      const char c = text_[pos_];
      if (c == '"') {
        ++pos_;
        return out;
      }
      if (c != '\\')
        return fail("control character (\\u0000-\\u001F) found while parsing a string");
      ++pos_;
      if (at_end()) return fail("EOF while parsing a string");
      const char e = text_[pos_++];
      switch (e) {
        case '"':
          out.push_back('"');
          break;
        case '\\':
          out.push_back('\\');
          break;
        case '/':
          out.push_back('/');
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
        case 'u': {
          auto first = read_hex4();
          if (!first) return std::unexpected(std::move(first).error());
          std::uint32_t cp = *first;
          if (cp >= 0xDC00 && cp <= 0xDFFF) return fail("lone leading surrogate in hex escape");
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (pos_ + 2 > text_.size() || text_[pos_] != '\\' || text_[pos_ + 1] != 'u') {
              return fail("unexpected end of hex escape");
            }
            pos_ += 2;
            auto second = read_hex4();
            if (!second) return std::unexpected(std::move(second).error());
            if (*second < 0xDC00 || *second > 0xDFFF) return fail("invalid unicode code point");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (*second - 0xDC00);
          }
          base::append_utf8(out, cp);
          break;
        }
        default:
          --pos_;
          return fail("invalid escape");
      }
    }
  }

  // The number at the cursor, as its text.
  base::Result<std::string_view> number_token() {
    const std::size_t start = pos_;
    const auto digits = [&] {
      const std::size_t from = pos_;
      while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
      return pos_ > from;
    };
    if (pos_ < text_.size() && text_[pos_] == '-') ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '0') {
      ++pos_;
    } else if (!digits()) {
      return fail("invalid number");
    }
    if (pos_ < text_.size() && text_[pos_] == '.') {
      ++pos_;
      if (!digits()) return fail("invalid number");
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      ++pos_;
      if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
      if (!digits()) return fail("invalid number");
    }
    return text_.substr(start, pos_ - start);
  }

  base::Status literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return fail("expected ident");
    pos_ += word.size();
    return base::ok();
  }

  // How the value at the cursor is named in a type error; the cursor does not move.
  std::string describe_here() {
    const std::size_t start = pos_;
    std::string out = "value";
    switch (peek()) {
      case '"': {
        auto text = string_token();
        out = text ? "string \"" + *text + "\"" : "string";
        break;
      }
      case '[':
        out = "sequence";
        break;
      case '{':
        out = "map";
        break;
      case 't':
        out = "boolean `true`";
        break;
      case 'f':
        out = "boolean `false`";
        break;
      case 'n':
        out = "null";
        break;
      default: {
        auto number = number_token();
        if (number) {
          out = (is_integer_text(*number) ? "integer `" : "floating point `") +
                std::string(*number) + "`";
        }
      }
    }
    pos_ = start;
    return out;
  }

  std::unexpected<std::string> invalid_type_here(std::string_view expected) {
    return fail("invalid type: " + describe_here() + ", expected " + std::string(expected));
  }

  // Moves past one whole value of any kind.
  base::Status skip_value() {
    skip_whitespace();
    if (at_end()) return fail("EOF while parsing a value");
    switch (peek()) {
      case '"': {
        auto text = string_token();
        if (!text) return std::unexpected(std::move(text).error());
        return base::ok();
      }
      case 't':
        return literal("true");
      case 'f':
        return literal("false");
      case 'n':
        return literal("null");
      case '[':
        return read_list_elements("a sequence", [&] { return skip_value(); });
      case '{': {
        TARN_TRY_STATUS(enter());
        ++pos_;
        skip_whitespace();
        if (!at_end() && peek() == '}') {
          ++pos_;
          leave();
          return base::ok();
        }
        for (;;) {
          skip_whitespace();
          if (at_end()) return fail("EOF while parsing an object");
          if (peek() != '"') return fail("key must be a string");
          auto key = string_token();
          if (!key) return std::unexpected(std::move(key).error());
          TARN_TRY_STATUS(colon());
          TARN_TRY_STATUS(skip_value());
          skip_whitespace();
          if (at_end()) return fail("EOF while parsing an object");
          if (peek() == '}') {
            ++pos_;
            leave();
            return base::ok();
          }
          if (peek() != ',') return fail("expected `,` or `}`");
          ++pos_;
          skip_whitespace();
          if (!at_end() && peek() == '}') return fail("trailing comma");
        }
      }
      default: {
        if (peek() == '-' || (peek() >= '0' && peek() <= '9')) {
          auto number = number_token();
          if (!number) return std::unexpected(std::move(number).error());
          return base::ok();
        }
        return fail("expected value");
      }
    }
  }

  base::Status colon() {
    skip_whitespace();
    if (at_end()) return fail("EOF while parsing an object");
    if (peek() != ':') return fail("expected `:`");
    ++pos_;
    skip_whitespace();
    return base::ok();
  }

  // ---- value readers

  template <class T>
  base::Result<T> read_unsigned(std::string_view type_name) {
    skip_whitespace();
    if (at_end()) return fail("EOF while parsing a value");
    const std::size_t start = pos_;
    if (peek() != '-' && (peek() < '0' || peek() > '9')) {
      if (peek() == 't' || peek() == 'f' || peek() == 'n' || peek() == '"' || peek() == '[' ||
          peek() == '{') {
        return invalid_type_here(type_name);
      }
      return fail("expected value");
    }
    auto number = number_token();
    if (!number) return std::unexpected(std::move(number).error());
    const std::string_view text = *number;
    if (!is_integer_text(text)) {
      return fail_at("invalid type: floating point `" + std::string(text) + "`, expected " +
                         std::string(type_name),
                     start);
    }
    T parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (text.starts_with('-') || error != std::errc() || end != text.data() + text.size()) {
      return fail_at(
          "invalid value: integer `" + std::string(text) + "`, expected " + std::string(type_name),
          start);
    }
    return parsed;
  }

  base::Result<std::string> read_string() {
    skip_whitespace();
    if (at_end()) return fail("EOF while parsing a value");
    if (peek() != '"') {
      if (peek() == '-' || (peek() >= '0' && peek() <= '9') || peek() == 't' || peek() == 'f' ||
          peek() == 'n' || peek() == '[' || peek() == '{') {
        return invalid_type_here("a string");
      }
      return fail("expected value");
    }
    return string_token();
  }

  base::Result<std::optional<std::string>> read_optional_string() {
    skip_whitespace();
    if (!at_end() && peek() == 'n') {
      TARN_TRY_STATUS(literal("null"));
      return std::optional<std::string>();
    }
    auto text = read_string();
    if (!text) return std::unexpected(std::move(text).error());
    return std::optional<std::string>(std::move(*text));
  }

  base::Result<base::UuidV7> read_uuid_v7() {
    skip_whitespace();
    if (at_end()) return fail("EOF while parsing a value");
    if (peek() != '"') return invalid_type_here("a lowercase hyphenated UUIDv7");
    const std::size_t start = pos_;
    auto text = string_token();
    if (!text) return std::unexpected(std::move(text).error());
    auto id = base::parse_uuid_v7(*text);
    if (!id) return fail_at(std::move(id).error(), start);
    return *id;
  }

  base::Result<ImportProfile> read_profile() {
    skip_whitespace();
    if (at_end()) return fail("EOF while parsing a value");
    const std::size_t start = pos_;
    std::string name;
    if (peek() == '"') {
      auto text = string_token();
      if (!text) return std::unexpected(std::move(text).error());
      name = std::move(*text);
    } else if (peek() == '{') {
      // An object with one member named by the profile and holding null.
      TARN_TRY_STATUS(enter());
      ++pos_;
      skip_whitespace();
      if (at_end() || peek() != '"') return fail("expected value");
      auto key = string_token();
      if (!key) return std::unexpected(std::move(key).error());
      TARN_TRY_STATUS(colon());
      if (at_end() || peek() != 'n') return fail("expected value");
      TARN_TRY_STATUS(literal("null"));
      skip_whitespace();
      if (at_end() || peek() != '}') return fail("expected value");
      ++pos_;
      leave();
      name = std::move(*key);
    } else {
      return fail("expected value");
    }
    auto profile = parse_import_profile(name);
    if (!profile) return fail_at(std::move(profile).error(), start);
    return *profile;
  }

  // "[" elements "]" with `element` reading each one at the cursor.
  template <class Element>
  base::Status read_list_elements(std::string_view expected, Element element) {
    skip_whitespace();
    if (at_end()) return fail("EOF while parsing a value");
    if (peek() != '[') {
      if (peek() == '"' || peek() == '{' || peek() == '-' || (peek() >= '0' && peek() <= '9') ||
          peek() == 't' || peek() == 'f' || peek() == 'n') {
        return invalid_type_here(expected);
      }
      return fail("expected value");
    }
    TARN_TRY_STATUS(enter());
    ++pos_;
    skip_whitespace();
    if (!at_end() && peek() == ']') {
      ++pos_;
      leave();
      return base::ok();
    }
    for (;;) {
      TARN_TRY_STATUS(element());
      skip_whitespace();
      if (at_end()) return fail("EOF while parsing a list");
      if (peek() == ']') {
        ++pos_;
        leave();
        return base::ok();
      }
      if (peek() != ',') return fail("expected `,` or `]`");
      ++pos_;
      skip_whitespace();
      if (!at_end() && peek() == ']') return fail("trailing comma");
    }
  }

  template <class T, class Element>
  base::Result<std::vector<T>> read_list(Element element) {
    std::vector<T> out;
    const base::Status read = read_list_elements("a sequence", [&]() -> base::Status {
      auto item = element();
      if (!item) return std::unexpected(std::move(item).error());
      out.push_back(std::move(*item));
      return base::ok();
    });
    if (!read) return std::unexpected(read.error());
    return out;
  }

  // One record in object or positional form; `member(i)` reads member i's value at the cursor.
  template <class Member>
  base::Status read_record(const RecordShape& shape, Member member) {
    skip_whitespace();
    if (at_end()) return fail("EOF while parsing a value");
    const std::size_t n = shape.names.size();
    if (peek() == '{') {
      TARN_TRY_STATUS(enter());
      ++pos_;
      std::uint64_t seen = 0;
      skip_whitespace();
      bool first = true;
      for (;;) {
        skip_whitespace();
        if (at_end()) return fail("EOF while parsing an object");
        if (peek() == '}' && first) break;
        if (peek() != '"') return fail("key must be a string");
        const std::size_t key_at = pos_;
        auto key = string_token();
        if (!key) return std::unexpected(std::move(key).error());
        std::size_t index = n;
        for (std::size_t i = 0; i < n; ++i) {
          if (shape.names[i] == *key) index = i;
        }
        if (index == n) {
          return fail_at(
              "unknown field " + backquoted(*key) + ", expected " + expected_names(shape.names),
              key_at);
        }
        if ((seen & (1ULL << index)) != 0)
          return fail_at("duplicate field " + backquoted(*key), key_at);
        seen |= 1ULL << index;
        TARN_TRY_STATUS(colon());
        TARN_TRY_STATUS(member(index));
        first = false;
        skip_whitespace();
        if (at_end()) return fail("EOF while parsing an object");
        if (peek() == '}') break;
        if (peek() != ',') return fail("expected `,` or `}`");
        ++pos_;
        skip_whitespace();
        if (!at_end() && peek() == '}') return fail("trailing comma");
      }
      for (std::size_t i = 0; i < n; ++i) {
        if ((seen & (1ULL << i)) == 0 && (shape.optional_mask & (1ULL << i)) == 0) {
          return fail("missing field " + backquoted(shape.names[i]));
        }
      }
      ++pos_;
      leave();
      return base::ok();
    }
    if (peek() == '[') {
      TARN_TRY_STATUS(enter());
      ++pos_;
      for (std::size_t i = 0; i < n; ++i) {
        skip_whitespace();
        if (at_end()) return fail("EOF while parsing a list");
        if (peek() == ']') {
          return fail("invalid length " + std::to_string(i) + ", expected " +
                      std::string(shape.expectation) + " with " + std::to_string(n) +
                      (n == 1 ? " element" : " elements"));
        }
        if (i > 0) {
          if (peek() != ',') return fail("expected `,` or `]`");
          ++pos_;
          skip_whitespace();
          if (!at_end() && peek() == ']') return fail("trailing comma");
        }
        TARN_TRY_STATUS(member(i));
      }
      skip_whitespace();
      if (at_end()) return fail("EOF while parsing a list");
      if (peek() == ',') {
        ++pos_;
        skip_whitespace();
        if (!at_end() && peek() == ']') return fail("trailing comma");
        return fail("trailing characters");
      }
      if (peek() != ']') return fail("expected `,` or `]`");
      ++pos_;
      leave();
      return base::ok();
    }
    if (peek() == '"' || peek() == '-' || (peek() >= '0' && peek() <= '9') || peek() == 't' ||
        peek() == 'f' || peek() == 'n') {
      return invalid_type_here(shape.expectation);
    }
    return fail("expected value");
  }

  // ---- records

  base::Result<LayerReceipt> read_layer() {
    LayerReceipt r;
    const base::Status read =
        read_record({"struct LayerReceipt", kLayerNames, 0}, [&](std::size_t i) {
          return i == 0 ? assign(r.source_name, read_string())
                        : assign(r.layer_ref, read_uuid_v7());
        });
    if (!read) return std::unexpected(read.error());
    return r;
  }

  base::Result<PadReceipt> read_pad() {
    PadReceipt r;
    const base::Status read =
        read_record({"struct PadReceipt", kPadNames, 0b1}, [&](std::size_t i) {
          if (i == 0) return assign(r.source_uuid, read_optional_string());
          return assign(i == 1 ? r.component_ref : r.member_ref, read_uuid_v7());
        });
    if (!read) return std::unexpected(read.error());
    return r;
  }

  base::Result<ViaReceipt> read_via() {
    ViaReceipt r;
    const base::Status read =
        read_record({"struct ViaReceipt", kViaNames, 0b10}, [&](std::size_t i) {
          switch (i) {
            case 0:
              return assign(r.source_index, read_unsigned<std::uint64_t>("u64"));
            case 1:
              return assign(r.source_uuid, read_optional_string());
            case 2:
              return assign(r.source_start, read_unsigned<std::uint64_t>("u64"));
            case 3:
              return assign(r.source_end, read_unsigned<std::uint64_t>("u64"));
            default:
              return assign(r.member_ref, read_uuid_v7());
          }
        });
    if (!read) return std::unexpected(read.error());
    return r;
  }

  base::Result<Counts> read_counts() {
    std::array<std::uint64_t, 9> v{};
    const base::Status read = read_record({"struct Counts", kCountNames, 0}, [&](std::size_t i) {
      return assign(v[i], read_unsigned<std::uint64_t>("u64"));
    });
    if (!read) return std::unexpected(read.error());
    return Counts{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]};
  }

  base::Result<ImportOptions> read_options() {
    ImportOptions options;
    const base::Status read =
        read_record({"struct ImportOptions", kOptionNames, 0},
                    [&](std::size_t) { return assign(options.profile, read_profile()); });
    if (!read) return std::unexpected(read.error());
    return options;
  }

  // A diagnostic element: its bytes are found here and read by the diagnostic reader.
  base::Result<PcbImportDiagnostic> read_diagnostic() {
    skip_whitespace();
    const std::size_t start = pos_;
    TARN_TRY_STATUS(skip_value());
    base::JsonParseLimits limits;
    limits.max_depth = kNestingBudget - 1 - depth_;
    auto value = base::parse_json(text_.substr(start, pos_ - start), limits);
    if (!value) return fail_at(std::move(value).error(), start);
    auto diagnostic = deserialize_import_diagnostic(*value);
    if (!diagnostic) return fail_at(std::move(diagnostic).error(), start);
    return std::move(*diagnostic);
  }

  template <class Target, class Read>
  static base::Status assign(Target& target, Read&& read) {
    if (!read) return std::unexpected(std::move(read).error());
    target = std::move(*read);
    return base::ok();
  }

  static constexpr std::size_t kNestingBudget = 128;

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t depth_ = 0;
};

base::Result<Companion> CompanionReader::read_document() {
  Companion c;
  const base::Status read =
      read_record({"struct Companion", kCompanionNames, 0}, [&](std::size_t i) -> base::Status {
        switch (i) {
          case 0:
            return assign(c.version, read_unsigned<std::uint32_t>("u32"));
          case 1:
            return assign(c.identity, read_string());
          case 2:
            return assign(c.canonical_bytes, read_unsigned<std::uint64_t>("u64"));
          case 3:
            return assign(c.canonical_sha256, read_string());
          case 4:
            return assign(c.options, read_options());
          case 5:
            return assign(c.layers, read_list<LayerReceipt>([&] { return read_layer(); }));
          case 6:
            return assign(c.pads, read_list<PadReceipt>([&] { return read_pad(); }));
          case 7:
            return assign(c.vias, read_list<ViaReceipt>([&] { return read_via(); }));
          case 8:
            return assign(c.counts, read_counts());
          case 9:
            return assign(c.limitations, read_list<std::string>([&] { return read_string(); }));
          default:
            return assign(c.diagnostics,
                          read_list<PcbImportDiagnostic>([&] { return read_diagnostic(); }));
        }
      });
  if (!read) return std::unexpected(read.error());
  skip_whitespace();
  if (!at_end()) return fail("trailing characters");
  return c;
}
}  // namespace

bool is_lowercase_sha256(std::string_view text) {
  if (text.size() != 64) return false;
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::expected<std::string, CacheRefusal> Companion::serialize() const {
  BoundedCacheWriter out(cache::kCompanionByteBound);
  CompanionWriter writer(out);
  const base::Status written = write_companion(writer, *this);
  if (!written) return std::unexpected(cache::refusal_after_failed_write(out, written.error()));
  return out.take_bytes();
}

base::Result<Companion> Companion::deserialize(std::string_view bytes) {
  if (!base::is_valid_utf8(bytes))
    return base::fail("invalid unicode code point at line 1 column 1");
  return CompanionReader(bytes).read_document();
}

base::Status validate_companion(const Companion& c) {
  if (c.version != kCompanionVersion) return base::fail("unsupported companion version");
  if (!is_lowercase_sha256(c.identity) || !is_lowercase_sha256(c.canonical_sha256)) {
    return base::fail("identity is not a lowercase SHA256");
  }
  if (c.canonical_bytes < 1 || c.canonical_bytes > cache::kBoardPayloadByteBound) {
    return base::fail("canonical payload exceeds cache bounds");
  }
  if (c.layers.size() > kMaxReceipts || c.pads.size() > kMaxReceipts ||
      c.vias.size() > kMaxReceipts) {
    return base::fail("companion relationship count exceeds cache bounds");
  }
  if (c.limitations.size() > kMaxLimitations) {
    return base::fail("companion limitations exceed cache bounds");
  }
  for (const std::string& text : c.limitations) {
    if (text.size() > kMaxLimitationBytes) {
      return base::fail("companion limitations exceed cache bounds");
    }
  }
  if (c.diagnostics.size() > kMaxDiagnostics) {
    return base::fail("companion diagnostic count exceeds cache bounds");
  }
  const Counts& n = c.counts;
  for (const std::uint64_t count : {n.routes, n.vias, n.pours, n.pour_fragments, n.graphics,
                                    n.texts, n.text_fragments, n.models, n.model_resources}) {
    if (count > kMaxCount) return base::fail("companion census exceeds cache bounds");
  }
  for (const LayerReceipt& r : c.layers) {
    if (r.source_name.empty() || r.source_name.size() > kMaxSourceTextBytes) {
      return base::fail("invalid Source layer name");
    }
  }
  for (const PadReceipt& r : c.pads) {
    if (r.source_uuid && r.source_uuid->size() > kMaxSourceTextBytes) {
      return base::fail("Source pad identity exceeds cache bound");
    }
  }
  for (const ViaReceipt& r : c.vias) {
    if (r.source_index >= kMaxSourceViaIndex || r.source_end < r.source_start ||
        (r.source_uuid && r.source_uuid->size() > kMaxSourceTextBytes)) {
      return base::fail("invalid Source via locator");
    }
  }
  auto normal = normalize_import_diagnostics(c.diagnostics);
  if (!normal) return base::fail(std::move(normal).error());
  if (*normal != c.diagnostics) return base::fail("companion diagnostics are not normalized");
  return base::ok();
}

}  // namespace pcb::companion
