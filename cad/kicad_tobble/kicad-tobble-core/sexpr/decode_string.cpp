#include "cad/kicad_tobble/kicad-tobble-core/sexpr/decode_string.hpp"

#include <algorithm>

#include "base/hex.hpp"
#include "base/utf8.hpp"

namespace kicad::sexpr {
std::optional<std::string> decode_string_token(std::string_view token_text,
                                               std::uint64_t max_bytes) {
  const std::string_view body =
      token_text.size() >= 2 ? token_text.substr(1, token_text.size() - 2) : std::string_view{};
  std::string out;
  out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(max_bytes, body.size())));
  const std::size_t n = body.size();
  std::size_t i = 0;
  while (i < n) {
    const char ch = body[i];
    if (ch == '\r') {
      out.push_back('\n');
      i += (i + 1 < n && body[i + 1] == '\n') ? 2 : 1;
    } else if (ch != '\\') {
      // Copy the run of plain characters up to the next backslash or CR in one go.
      std::size_t run_end = i + 1;
      while (run_end < n && body[run_end] != '\\' && body[run_end] != '\r') ++run_end;
      const std::size_t room = out.size() <= max_bytes ? max_bytes - out.size() : 0;
      if (run_end - i > room) return std::nullopt;
      out.append(body, i, run_end - i);
      i = run_end;
    } else if (i + 1 == n) {
      out.push_back('\\');
      ++i;
    } else {
      const char c = body[i + 1];
      i += 2;
      switch (c) {
        case '"':
          out.push_back('"');
          break;
        case '\\':
          out.push_back('\\');
          break;
        case 'a':
          out.push_back('\a');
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
        case 'v':
          out.push_back('\v');
          break;
        case 'x': {
          unsigned value = 0;
          int digits = 0;
          while (digits < 2 && i < n && base::hex_digit_value(body[i]) >= 0) {
            value = value * 16 + static_cast<unsigned>(base::hex_digit_value(body[i]));
            ++i;
            ++digits;
          }
          if (digits == 0) {
            out.push_back('x');
          } else {
            base::append_utf8(out, value);
          }
          break;
        }
        case '0':
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7': {
          unsigned value = static_cast<unsigned>(c - '0');
          int digits = 1;
          while (digits < 3 && i < n && body[i] >= '0' && body[i] <= '7') {
            value = value * 8 + static_cast<unsigned>(body[i] - '0');
            ++i;
            ++digits;
          }
          if (value <= 0377) base::append_utf8(out, value);
          break;
        }
        case '\r':
          if (i < n && body[i] == '\n') ++i;
          out += "\\\n";
          break;
        case '\n':
          out += "\\\n";
          break;
        default:
          out.push_back('\\');
          out.push_back(c);
      }
    }
    if (out.size() > max_bytes) return std::nullopt;
  }
  return out;
}

}  // namespace kicad::sexpr
