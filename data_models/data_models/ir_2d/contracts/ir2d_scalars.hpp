#pragma once

// The checked texts and numbers of the IR 2D scene: keys and other non-empty texts, version-7
// object identities, base64 image data and opacities. A value of a checked text exists only after
// its check has passed and holds the checked text unchanged; its refusal is the check's message.

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "base/json_value.hpp"
#include "base/result.hpp"

namespace serialization {
class JsonWriter;
}

namespace ir2d {

// A text of at least one character (Unicode scalar values, not bytes). `Tag` keeps the kinds of
// non-empty text apart: a key is not an object type token.
template <class Tag>
class NonemptyText {
 public:
  // The value holding `text`, or "shorter than 1 characters".
  static base::Result<NonemptyText> try_from(std::string text) {
    if (text.empty()) return base::fail("shorter than 1 characters");
    return NonemptyText(std::move(text));
  }
  // The same check under the name the engine's checked strings use.
  static base::Result<NonemptyText> check_pattern(std::string_view text) {
    return try_from(std::string(text));
  }
  const std::string& text() const { return text_; }
  friend bool operator==(const NonemptyText&, const NonemptyText&) = default;
  friend auto operator<=>(const NonemptyText&, const NonemptyText&) = default;

 private:
  explicit NonemptyText(std::string text) : text_(std::move(text)) {}
  std::string text_;
};

struct KeyTag {};
struct ObjectTypeTokenTag {};

// Keys of scenes, paint layers, image assets, nodes and anchors; also the code-mark payload and
// the generator version of a realization, which share the check.
using Ir2DKey = NonemptyText<KeyTag>;
using Ir2DObjectTypeToken = NonemptyText<ObjectTypeTokenTag>;

// A lower-case hyphenated identifier of version 7 and variant 8, 9, a or b, kept as text.
class Ir2DUuidV7 {
 public:
  static constexpr std::string_view kPattern =
      "^[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$";
  static base::Result<Ir2DUuidV7> try_from(std::string_view text);
  static base::Result<Ir2DUuidV7> check_pattern(std::string_view text) { return try_from(text); }
  const std::string& text() const { return text_; }
  friend bool operator==(const Ir2DUuidV7&, const Ir2DUuidV7&) = default;

 private:
  explicit Ir2DUuidV7(std::string text) : text_(std::move(text)) {}
  std::string text_;
};

// Image bytes as base64 text of the standard alphabet with canonical padding; only its form is
// checked here, never its content.
class Ir2DBase64 {
 public:
  static constexpr std::string_view kPattern =
      "^(?:[A-Za-z0-9+/]{4})*(?:[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)?$";
  static base::Result<Ir2DBase64> try_from(std::string_view text);
  static base::Result<Ir2DBase64> check_pattern(std::string_view text) { return try_from(text); }
  const std::string& text() const { return text_; }
  friend bool operator==(const Ir2DBase64&, const Ir2DBase64&) = default;

 private:
  explicit Ir2DBase64(std::string text) : text_(std::move(text)) {}
  std::string text_;
};

// The base64 check under the name the documentation writers call.
inline base::Result<Ir2DBase64> validate_image_data_base64(std::string_view text) {
  return Ir2DBase64::try_from(text);
}

// An opacity from 0 to 1, both included (negative zero passes).
struct Ir2DOpacity {
  double value = 1.0;
  // The opacity, or "value must be finite and between zero and one".
  static base::Result<Ir2DOpacity> try_from(double value);
  friend bool operator==(const Ir2DOpacity&, const Ir2DOpacity&) = default;
};

base::Result<Ir2DOpacity> serial_read_custom(std::type_identity<Ir2DOpacity>,
                                             const base::JsonValue& value);
bool serial_write_custom(serialization::JsonWriter& writer, const Ir2DOpacity& value);

// The number of characters of UTF-8 text: every byte that does not continue a character.
std::size_t count_characters(std::string_view text);

}  // namespace ir2d
