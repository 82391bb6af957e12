#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json_value.hpp"
#include "base/result.hpp"

// The members of a tagged union's variant are judged as buffered content: the union first takes
// its tag out and classes every number of the other members (at any depth) by its text, and the
// variant's readers then see those classes instead of the document's plain numbers. An integer
// member refuses 1.5 as a floating point value and 1.50 (a number kept as text) as a map, a signed
// member refuses an unsigned integer beyond its range by value, a free-form member gets its
// numbers back in their classed spelling, and an integer beyond 64 bits fails the whole union.
//
// The content is never copied out of the document value: the variant is read in place, with the
// road below telling the shared readers which rules apply. The road is per thread and set only by
// the scopes here, for the length of one read.
namespace serialization {

enum class Road : std::uint8_t {
  document,  // a value of the document outside any union variant
  buffered,  // inside a tagged union's variant
  trial,     // inside a variant, while an untagged union tries its alternatives
};

Road current_road();

// Sets the road for its lifetime and restores the one before.
class RoadScope {
 public:
  explicit RoadScope(Road road);
  ~RoadScope();
  RoadScope(const RoadScope&) = delete;
  RoadScope& operator=(const RoadScope&) = delete;

 private:
  Road saved_;
};

// The class that buffered content gives a number, by its decimal text.
struct NumberClass {
  enum class Kind : std::uint8_t {
    unsigned_integer,  // digits only, up to 2^64 - 1
    signed_integer,    // a minus sign and digits, down to -2^63 ("-0" is 0)
    wide_unsigned,     // digits only, 2^64 up to 2^128 - 1: refused
    wide_signed,       // a minus sign and digits, -2^127 up to -2^63 - 1: refused
    floating,          // its text is the double's shortest or plain decimal text
    text,              // kept as written (1.50, 1e5, 1e400, integers beyond 128 bits)
  };
  Kind kind = Kind::text;
  std::uint64_t unsigned_value = 0;
  std::int64_t signed_value = 0;
  double double_value = 0;
};

NumberClass classify_number(std::string_view text);

// Whether buffered content refuses the number as an integer beyond 64 bits.
bool is_wide_integer(std::string_view text);

// The fewest significant digits that read back as `value`: plain notation from 0.00001 up to
// below 10^16 (a whole value with ".0"), scientific with a signed exponent otherwise.
std::string shortest_double_text(double value);

// How buffered content names a found number: "integer `5`", "floating point `1.5`", or "map" for
// a number kept as text.
std::string describe_number(std::string_view text);

// How the current road names a found value in a message.
std::string describe_found(const base::JsonValue& value);

// The refusal of an integer beyond 64 bits in buffered content, with its expectation.
std::string wide_integer_refusal(std::string_view text, std::string_view expected);

// Converting a member of a union into buffered content fails only for an integer beyond 64 bits,
// at any depth: the refusal ("... as u128, expected any value"), or nothing.
std::optional<std::string> wide_integer_in(const base::JsonValue& value);

// A free-form value as buffered content gives it back: numbers in their classed spelling (an
// integer in plain decimal, a double in its shortest text, text unchanged), everything else as it
// was. Fails as wide_integer_in does.
base::Result<base::JsonValue> rebuild_json_value(const base::JsonValue& value);

}  // namespace serialization
