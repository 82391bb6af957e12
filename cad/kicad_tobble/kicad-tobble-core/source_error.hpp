#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kicad {

// A position in KiCad source text. Lines end at LF, CR or CR LF; columns count Unicode
// characters since the start of the line.
struct SourceLocation {
  std::uint64_t offset = 0;
  std::uint64_t line = 1;
  std::uint64_t column = 1;

  friend bool operator==(const SourceLocation&, const SourceLocation&) = default;
};

// Stage codes of KicadSourceError.
namespace source_stage {
inline constexpr std::uint8_t kLexer = 0;
inline constexpr std::uint8_t kStructure = 1;
inline constexpr std::uint8_t kSemantic = 2;
}  // namespace source_stage

// Kind codes of KicadSourceError.
namespace source_kind {
inline constexpr std::uint8_t kUnterminatedString = 1;
inline constexpr std::uint8_t kNoExpression = 2;
inline constexpr std::uint8_t kMissingOpen = 3;
inline constexpr std::uint8_t kUnbalancedOpen = 4;
inline constexpr std::uint8_t kUnbalancedClose = 5;
inline constexpr std::uint8_t kLeftoverGarbage = 6;
inline constexpr std::uint8_t kInvalidValue = 7;
inline constexpr std::uint8_t kIntegerRange = 8;
inline constexpr std::uint8_t kLimit = 9;
inline constexpr std::uint8_t kMissingFamilies = 10;
inline constexpr std::uint8_t kInvalidSelector = 12;
inline constexpr std::uint8_t kSpanMismatch = 13;
}  // namespace source_kind

// The located error of every KiCad reader.
struct KicadSourceError {
  std::optional<SourceLocation> location;
  std::string message;
  std::optional<std::string> snippet;
  std::uint8_t stage = 0;
  std::uint8_t kind = 0;

  // Message, then " at line L, column C (byte O)" when located, then " near "<snippet>"".
  std::string to_string() const;

  KicadSourceError with_snippet(std::string_view text) &&;

  friend bool operator==(const KicadSourceError&, const KicadSourceError&) = default;
};

KicadSourceError make_source_error(std::string message, std::optional<SourceLocation> location,
                                   std::uint8_t stage, std::uint8_t kind,
                                   std::optional<std::string> snippet = std::nullopt);

// Writes `text` as a double-quoted string with backslash escapes for quote, backslash and
// control characters.
std::string quote_snippet(std::string_view text);

}  // namespace kicad
