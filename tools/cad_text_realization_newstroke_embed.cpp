// Build-time generator: turns the Newstroke glyph table (one glyph string per line, code points
// 32 through 11263 in order) into a C++ source file holding the three read-only arrays that the
// stroke-text engine indexes directly. The program refuses a table of the wrong shape, so a
// damaged copy fails the build instead of producing wrong glyphs at run time.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kGlyphCount = 11232;

int fail(const std::string& message) {
  std::cerr << "cad_text_realization_newstroke_embed: " << message << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return fail("usage: cad_text_realization_newstroke_embed <glyphs.txt> <out.cpp>");
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) return fail(std::string("cannot open ") + argv[1]);
  std::ostringstream raw;
  raw << in.rdbuf();
  const std::string text = raw.str();

  std::vector<std::string> glyphs;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    glyphs.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  if (glyphs.size() != kGlyphCount) {
    return fail("expected " + std::to_string(kGlyphCount) + " glyph lines, found " +
                std::to_string(glyphs.size()));
  }

  std::string data;
  std::vector<std::uint32_t> offsets{0};
  std::vector<int> widths;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const std::string& g = glyphs[i];
    for (unsigned char c : g) {
      if (c < 0x20 || c > 0x7E) {
        return fail("glyph line " + std::to_string(i + 1) + " holds a non-printable byte");
      }
    }
    data += g;
    offsets.push_back(static_cast<std::uint32_t>(data.size()));
    const int width = g.size() >= 2 ? static_cast<int>(static_cast<unsigned char>(g[1])) -
                                          static_cast<int>(static_cast<unsigned char>(g[0]))
                                    : 0;
    if (width < 0 || width > 255) {
      return fail("glyph line " + std::to_string(i + 1) + " has a width outside one byte");
    }
    widths.push_back(width);
  }

  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  if (!out) return fail(std::string("cannot write ") + argv[2]);
  out << "// Generated at build time from the Newstroke glyph table; do not edit.\n";
  out << "#include \"cad/kicad_tobble/cad-text-realization/lib/newstroke_glyphs.hpp\"\n\n";
  out << "namespace text::cad_text_realization {\n\n";
  out << "const unsigned char newstroke_glyph_data[" << data.size() << "] = {";
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (i % 24 == 0) out << "\n ";
    out << ' ' << static_cast<int>(static_cast<unsigned char>(data[i])) << ',';
  }
  out << "\n};\n\n";
  out << "const std::uint32_t newstroke_glyph_offsets[" << offsets.size() << "] = {";
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    if (i % 12 == 0) out << "\n ";
    out << ' ' << offsets[i] << "u,";
  }
  out << "\n};\n\n";
  out << "const std::uint8_t newstroke_glyph_widths[" << widths.size() << "] = {";
  for (std::size_t i = 0; i < widths.size(); ++i) {
    if (i % 24 == 0) out << "\n ";
    out << ' ' << widths[i] << ',';
  }
  out << "\n};\n\n}  // namespace text::cad_text_realization\n";
  if (!out) return fail(std::string("cannot write ") + argv[2]);
  return 0;
}
