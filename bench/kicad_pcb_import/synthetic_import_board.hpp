#pragma once

// The synthetic board of the whole-import benchmarks: tiles of one fixture's footprints (without
// their 3D models and variable texts), tracks, vias and zones, each tile moved beside the last
// and given identities of its own, inside one rectangular outline; and the board plotter limits
// raised to such a board, which is beyond those of a command-line import. Needs
// TARN_FIXTURES_DIR.

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "cad/kicad_tobble/kicad-tobble-core/sexpr/projection.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/plotter_entry.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/tests/pcb/fixture_boards.hpp"

namespace kicad_import::bench {

constexpr std::string_view kTileFixture = "wfoc.kicad_pcb";
constexpr double kPitch = 120.0;  // mm between tiles; the fixture's items span less than this
constexpr int kColumns = 16;

inline bool is_tile_item(std::string_view head) {
  return head == "footprint" || head == "segment" || head == "arc" || head == "via" ||
         head == "zone";
}

struct TileParts {
  std::string header;  // "(kicad_pcb" and every form that is neither an item nor a group
  std::vector<std::string> items;
  std::vector<bool> footprint;
  double min_x = 1e300, min_y = 1e300;
};

inline void append_number(std::string& out, double value) {
  char buffer[32];
  const int n = std::snprintf(buffer, sizeof buffer, "%.6f", value);
  out.append(buffer, static_cast<std::size_t>(n));
}

// Calls `point(key_end, x_begin, x_end, y_begin, y_end, depth)` for each "(at", "(start", "(end",
// "(mid", "(center" and "(xy" form of the text, with its depth in the item (1 for the item's own).
template <class Point>
void each_point(std::string_view text, Point&& point) {
  static constexpr std::array<std::string_view, 6> kKeys = {"at ",  "start ",  "end ",
                                                            "mid ", "center ", "xy "};
  int depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      for (++i; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] == '\\') ++i;
      }
    } else if (c == ')') {
      --depth;
    } else if (c == '(') {
      ++depth;
      for (std::string_view key : kKeys) {
        if (text.substr(i + 1, key.size()) != key) continue;
        const std::size_t x = i + 1 + key.size();
        const std::size_t x_end = text.find(' ', x);
        const std::size_t y_end = text.find_first_of(" )", x_end + 1);
        point(x, x_end, x_end + 1, y_end, depth - 1);
        break;
      }
    }
  }
}

inline double number(std::string_view text) {
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// The text without the forms that begin with one of `heads`: a footprint's 3D models, whose files
// are not here, and its texts made of a variable, which stay unrealized; each would add a
// diagnostic per tile, and an import carries at most 4,096.
inline std::string without_forms(std::string_view text,
                                 std::initializer_list<std::string_view> heads) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const bool dropped = text[i] == '(' && std::any_of(heads.begin(), heads.end(), [&](auto head) {
                           return text.substr(i, head.size()) == head;
                         });
    if (!dropped) {
      // Copy a string whole, so that a parenthesis inside it is never taken for a form.
      if (text[i] == '"') {
        std::size_t end = i + 1;
        while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
        out.append(text.substr(i, end + 1 - i));
        i = end + 1;
      } else {
        out += text[i++];
      }
      continue;
    }
    int depth = 0;
    do {
      if (text[i] == '"') {
        for (++i; i < text.size() && text[i] != '"'; ++i) {
          if (text[i] == '\\') ++i;
        }
      } else if (text[i] == '(') {
        ++depth;
      } else if (text[i] == ')') {
        --depth;
      }
      ++i;
    } while (i < text.size() && depth > 0);
  }
  return out;
}

inline const TileParts& tile_parts() {
  static const TileParts parts = [] {
    TileParts out;
    const auto& boards = kicad::pcb::testing::fixture_boards();
    std::string_view board;
    for (const auto& b : boards) {
      if (b.path.filename() == kTileFixture) board = b.source;
    }
    kicad::sexpr::FormSelector selector;
    selector.min_depth = 1;
    selector.max_depth = 1;
    auto forms = kicad::sexpr::project_forms(board, selector, {~0ull, 512, ~0ull, 1 << 20});
    out.header = "(kicad_pcb\n";
    for (const auto& form : *forms) {
      const std::string_view head = form.head ? std::string_view(*form.head) : "";
      const std::string_view text = board.substr(form.span.start, form.span.end - form.span.start);
      if (is_tile_item(head)) {
        out.items.push_back(head == "footprint"
                                ? without_forms(text, {"(model ", "(fp_text user \"${"})
                                : std::string(text));
        out.footprint.push_back(head == "footprint");
        each_point(text, [&](std::size_t x, std::size_t x_end, std::size_t y, std::size_t y_end,
                             int depth) {
          if (head == "footprint" && depth != 1) return;
          out.min_x = std::min(out.min_x, number(text.substr(x, x_end - x)));
          out.min_y = std::min(out.min_y, number(text.substr(y, y_end - y)));
        });
      } else if (head != "group" && !head.starts_with("gr_") && head != "dimension" &&
                 head != "generated") {
        out.header += text;
        out.header += '\n';
      }
    }
    return out;
  }();
  return parts;
}

// One tile's copy of an item: its points moved by (dx, dy) (a footprint's own placement only,
// since its members sit in its own frame) and each identity's fourth group begun with the tile.
inline void append_tile_item(std::string& out, std::string_view item, bool footprint, double dx,
                             double dy, int tile) {
  const std::size_t begin = out.size();
  std::size_t copied = 0;
  each_point(item,
             [&](std::size_t x, std::size_t x_end, std::size_t y, std::size_t y_end, int depth) {
               if (footprint && depth != 1) return;
               out.append(item.substr(copied, x - copied));
               append_number(out, number(item.substr(x, x_end - x)) + dx);
               out += ' ';
               append_number(out, number(item.substr(y, y_end - y)) + dy);
               copied = y_end;
             });
  out.append(item.substr(copied));
  char group[8];
  std::snprintf(group, sizeof group, "%04x", tile);
  for (std::size_t i = begin; i + 37 < out.size(); ++i) {
    if (out[i] != '"' || out[i + 37] != '"' || out[i + 9] != '-' || out[i + 14] != '-' ||
        out[i + 19] != '-' || out[i + 24] != '-') {
      continue;
    }
    out.replace(i + 25, 4, group);
    i += 37;
  }
  out += '\n';
}

// Tiles of the fixture's items, in rows of kColumns, up to at least `bytes`.
inline std::string synthetic_board(std::size_t bytes) {
  const TileParts& parts = tile_parts();
  std::string out = parts.header;
  out.reserve(bytes + bytes / 8);
  int tiles = 0;
  while (out.size() < bytes) {
    const double dx = kPitch * (tiles % kColumns);
    const double dy = kPitch * (tiles / kColumns);
    for (std::size_t i = 0; i < parts.items.size(); ++i) {
      append_tile_item(out, parts.items[i], parts.footprint[i], dx, dy, tiles);
    }
    ++tiles;
  }
  const int rows = (tiles + kColumns - 1) / kColumns;
  const int columns = std::min(tiles, kColumns);
  out += "(gr_rect (start ";
  append_number(out, parts.min_x - 5);
  out += ' ';
  append_number(out, parts.min_y - 5);
  out += ") (end ";
  append_number(out, parts.min_x - 5 + kPitch * columns);
  out += ' ';
  append_number(out, parts.min_y - 5 + kPitch * rows);
  out += ") (stroke (width 0.1) (type default)) (fill none) (layer \"Edge.Cuts\"))\n)\n";
  return out;
}

// The plotter limits raised to the board: source bytes, items and operations by its size.
inline kicad::BoardPlotterLimits plotter_limits_for(const std::string& board) {
  const std::uint64_t scale = board.size() / 1'000'000 + 1;
  kicad::BoardPlotterLimits limits;
  limits.max_source_bytes = board.size() + 1;
  limits.max_items *= scale;
  limits.max_operations *= scale;
  limits.max_points *= scale;
  limits.max_nodes *= scale;
  limits.max_input_points *= scale;
  limits.max_input_polygons *= scale;
  limits.max_cache_polygons *= scale;
  limits.max_cache_contours *= scale;
  limits.max_text_bytes *= scale;
  limits.max_metadata_bytes *= scale;
  return limits;
}

}  // namespace kicad_import::bench
