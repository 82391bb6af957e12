#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "base/result.hpp"

// Strings of a fixed shape: each type wraps an owned text and can only be made through a check
// against its pattern, so a value that exists is well formed and is written without a further
// check.
namespace pcb {

namespace key_detail {
enum class Shape { layer_key, padstack_layer_key, dotted_key, sha256 };
std::string_view pattern(Shape shape);
bool matches(Shape shape, std::string_view text);
std::string mismatch_message(Shape shape);
}  // namespace key_detail

template <key_detail::Shape S>
class PatternString {
 public:
  static base::Result<PatternString> check_pattern(std::string_view text) {
    if (!key_detail::matches(S, text)) return base::fail(key_detail::mismatch_message(S));
    return PatternString(std::string(text));
  }
  static std::string_view pattern() { return key_detail::pattern(S); }

  const std::string& text() const { return text_; }
  friend bool operator==(const PatternString&, const PatternString&) = default;
  friend auto operator<=>(const PatternString&, const PatternString&) = default;

 private:
  explicit PatternString(std::string text) : text_(std::move(text)) {}
  std::string text_;
};

// An exact layer selector of footprint-local records ("copper.top", "silkscreen.bottom" ...).
using PcbLayerKey = PatternString<key_detail::Shape::layer_key>;
// A layer selector of padstack recipes: every layer key and the copper groups "copper.all" and
// "copper.inner.all".
using PcbPadstackLayerKey = PatternString<key_detail::Shape::padstack_layer_key>;
// Dot-separated lower-case words and numbers ("drill.0", "slot.main_1").
using PcbDottedKey = PatternString<key_detail::Shape::dotted_key>;
// "sha256:" and 64 lower-case hexadecimal digits.
using PcbResourceHash = PatternString<key_detail::Shape::sha256>;

// The fingerprint has the same shape as a resource hash but is a type of its own.
class PcbRealizationInputFingerprint {
 public:
  static base::Result<PcbRealizationInputFingerprint> check_pattern(std::string_view text) {
    auto hash = PcbResourceHash::check_pattern(text);
    if (!hash) return base::fail(std::move(hash).error());
    return PcbRealizationInputFingerprint(std::string(text));
  }
  static std::string_view pattern() { return PcbResourceHash::pattern(); }
  // Its reader names a null it is given in words of its own.
  static constexpr std::string_view kNullFound = "unit value";
  const std::string& text() const { return text_; }
  friend bool operator==(const PcbRealizationInputFingerprint&,
                         const PcbRealizationInputFingerprint&) = default;

 private:
  explicit PcbRealizationInputFingerprint(std::string text) : text_(std::move(text)) {}
  std::string text_;
};

}  // namespace pcb
