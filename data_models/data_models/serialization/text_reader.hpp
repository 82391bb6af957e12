#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json_value.hpp"

// The direct road of the reader: a cursor over JSON text that the record readers pull values
// from, without building a document value first. It keeps no index and copies nothing it is not
// asked for, so a large board is read at the speed of its text and in the memory of its records.
//
// The road is a fast path only. It reads the forms the writer writes (records as objects with
// members in any order, enumerations and literals as strings, white space anywhere) and answers
// "no" to anything else: a syntax error, a record given as an array, an enumeration given as an
// object, a member given twice, a string escape it does not decode, nesting deeper than
// kMaxDepth. The caller then reads the same text on the exact road (parse into a document value,
// then read), which accepts every form and names every fault. So the cursor must never accept a
// text that the JSON parser would refuse, and never read a value other than the exact road would.
namespace serialization {

class TextReader {
 public:
  // Objects and arrays open at once beyond which the cursor gives up; the exact road's parser
  // allows more.
  static constexpr int kMaxDepth = 100;

  explicit TextReader(std::string_view text)
      : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

  // The next character after white space, or '\0' at the end of the text.
  char peek() {
    skip_whitespace();
    return p_ < end_ ? *p_ : '\0';
  }
  // How far the cursor is into the text, in bytes.
  std::size_t offset() const { return static_cast<std::size_t>(p_ - begin_); }
  // Only white space is left.
  bool at_end() {
    skip_whitespace();
    return p_ == end_;
  }

  bool read_null();
  bool read_bool(bool& value);
  // A number token, checked against the JSON grammar; its text as written.
  bool read_number(std::string_view& token);
  // A number written as an integer within the signed 64-bit range ("-0" is 0); anything else is
  // left to the exact road.
  bool read_int64(std::int64_t& value);
  // A point pair: an array of exactly two such integers.
  bool read_int64_pair(std::int64_t& x, std::int64_t& y);
  // A string's decoded text. It stays valid until the next string is read: a text without
  // escapes is a view of the input, one with escapes lives in the cursor's scratch buffer.
  bool read_string(std::string_view& text);
  // Any value as a document value: numbers keep their text, a name repeated in an object keeps
  // its first place and its last value (as the JSON parser builds it).
  bool read_json_value(base::JsonValue& out);
  // Passes over one value, checking it as it goes.
  bool skip_value();

  enum class Step : std::uint8_t { item, end, fault };

  // Opens an object ('{'); then next_member gives each member's name, with the cursor on its
  // value, until the closing '}'.
  bool begin_object();
  Step next_member(bool first, std::string_view& name);
  // When the next member is named exactly `name` (written without escapes), takes its name and
  // answers yes with the cursor on its value; otherwise the cursor does not move.
  bool match_member(bool first, std::string_view name);
  // When the next value is the string `text` written without escapes, takes it and answers yes;
  // otherwise the cursor does not move.
  bool match_string(std::string_view text);
  // When the next value is an object whose only member is `name` holding the string `text`, both
  // written without escapes, takes it and answers yes; otherwise the cursor does not move.
  bool match_tag_only_object(std::string_view name, std::string_view text);
  // Opens an array ('['); then next_element puts the cursor on each element until ']'.
  bool begin_array();
  Step next_element(bool first);

  // Looks into the object that starts at the cursor for the member `name` holding a string and
  // gives its text (valid as read_string says); the cursor does not move. Nothing when the value
  // there is not an object, has no such member, or the member is not a string.
  std::optional<std::string_view> find_string_member(std::string_view name);

  // The name of the first member of the object that starts at the cursor (valid as read_string
  // says); the cursor does not move. Nothing when the value there is not an object or the object
  // is empty.
  std::optional<std::string_view> first_member_name();

  // While an array is being read, with the cursor after an element: how many elements follow,
  // counted from the structure without moving the cursor (the elements are checked when they are
  // read). Nothing when the array does not close.
  std::optional<std::size_t> remaining_elements();

  // The `size` bytes between two quotes at the cursor, without moving it: the text of a string
  // when it holds no escape (the caller checks that). take_plain_string then passes over it.
  std::optional<std::string_view> peek_plain_string(std::size_t size);
  void take_plain_string(std::size_t size);

 private:
  void skip_whitespace() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }
  bool consume(char c) {
    skip_whitespace();
    if (p_ == end_ || *p_ != c) return false;
    ++p_;
    return true;
  }
  bool open() { return ++depth_ <= kMaxDepth; }
  bool decode_escaped(const char* start, std::string_view& text);
  bool read_json_object(base::JsonValue& out);
  bool read_json_array(base::JsonValue& out);

  const char* begin_;
  const char* p_;
  const char* end_;
  int depth_ = 0;
  std::string scratch_;
};

}  // namespace serialization
