#include "base/unicode_case.hpp"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/stringpiece.h>

#include <cstdint>

namespace base {
namespace {

// ICU takes 32-bit lengths; longer text is cut into pieces of at most this many bytes.
constexpr std::size_t kPieceBytes = std::size_t{1} << 30;

// The end of the piece that starts at `start`: never inside a UTF-8 sequence (continuation bytes
// are stepped back over, at most three).
std::size_t piece_end(std::string_view text, std::size_t start) {
  if (text.size() - start <= kPieceBytes) return text.size();
  std::size_t end = start + kPieceBytes;
  for (int k = 0; k < 3 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80; ++k) --end;
  return end;
}

enum class Direction { kUpper, kLower };

std::string map_case(std::string_view text, Direction direction) {
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = piece_end(text, start);
    const std::size_t mark = out.size();
    const icu::StringPiece piece(text.data() + start, static_cast<int32_t>(end - start));
    icu::StringByteSink<std::string> sink(&out, static_cast<int32_t>(end - start));
    UErrorCode status = U_ZERO_ERROR;
    if (direction == Direction::kUpper) {
      icu::CaseMap::utf8ToUpper("", 0, piece, sink, nullptr, status);
    } else {
      icu::CaseMap::utf8ToLower("", 0, piece, sink, nullptr, status);
    }
    // ICU fails here only on memory exhaustion; keep the piece unmapped rather than lose it.
    if (U_FAILURE(status)) {
      out.resize(mark);
      out.append(text.substr(start, end - start));
    }
    start = end;
  }
  return out;
}

}  // namespace

std::string utf8_to_upper_full(std::string_view text) { return map_case(text, Direction::kUpper); }

std::string utf8_to_lower_full(std::string_view text) { return map_case(text, Direction::kLower); }

}  // namespace base
