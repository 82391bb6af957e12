#pragma once

// Large synthetic KiCad boards for the benchmarks, built from the largest fixture board: its
// header forms (nets, layers, setup and the like) once, items repeated to the size wanted,
// then the forms that follow the items in the file (groups, the embedded fonts setting)
// once, in the place KiCad writes them. Needs TARN_FIXTURES_DIR.

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cad/kicad_tobble/kicad-tobble-core/sexpr/projection.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/tests/pcb/fixture_boards.hpp"

namespace kicad::bench {

// The largest fixture board's top-level forms, split into the header and the items.
struct FixtureParts {
  std::string header;                   // "(kicad_pcb" and the forms before the first item
  std::vector<std::string> footprints;  // each footprint form's text
  std::string items;                    // every item form (footprints included), in order
  std::vector<std::pair<std::string, std::string>> item_forms;  // each item's head and text
  std::string trailer;  // the other forms after the first item, and ")"
};

inline bool is_board_item(std::string_view head) {
  return head == "footprint" || head == "segment" || head == "via" || head == "arc" ||
         head == "zone" || head == "dimension" || head.starts_with("gr_");
}

inline const FixtureParts& largest_fixture_parts() {
  static const FixtureParts parts = [] {
    const auto& boards = pcb_file::testing::fixture_boards();
    const auto largest = std::max_element(
        boards.begin(), boards.end(),
        [](const auto& a, const auto& b) { return a.source.size() < b.source.size(); });
    const std::string& board = largest->source;
    sexpr::FormSelector selector;
    selector.min_depth = 1;
    selector.max_depth = 1;
    auto forms = sexpr::project_forms(board, selector, {~0ull, 512, ~0ull, 1 << 20});
    FixtureParts out;
    out.header = "(kicad_pcb\n";
    for (const auto& form : *forms) {
      const std::string_view head = form.head ? std::string_view(*form.head) : "";
      const std::string text = board.substr(form.span.start, form.span.end - form.span.start);
      const bool item = is_board_item(head);
      std::string& target = item ? out.items : out.items.empty() ? out.header : out.trailer;
      target += text;
      target += '\n';
      if (head == "footprint") out.footprints.push_back(text);
      if (item) out.item_forms.emplace_back(head, text);
    }
    out.trailer += ")\n";
    return out;
  }();
  return parts;
}

// All items of the fixture repeated up to at least `bytes`.
inline std::string replicated_board(std::size_t bytes) {
  const FixtureParts& parts = largest_fixture_parts();
  std::string out = parts.header;
  out.reserve(bytes + parts.items.size() + parts.trailer.size());
  while (out.size() < bytes) out += parts.items;
  out += parts.trailer;
  return out;
}

// The fixture's items whose head `keep` accepts, in their order, repeated up to at least
// `bytes`; the header and trailer as in replicated_board.
template <class Keep>
std::string replicated_board_of(std::size_t bytes, Keep&& keep) {
  const FixtureParts& parts = largest_fixture_parts();
  std::string kept;
  for (const auto& [head, text] : parts.item_forms) {
    if (!keep(std::string_view(head))) continue;
    kept += text;
    kept += '\n';
  }
  std::string out = parts.header;
  if (kept.empty()) return out + parts.trailer;
  out.reserve(bytes + kept.size() + parts.trailer.size());
  while (out.size() < bytes) out += kept;
  out += parts.trailer;
  return out;
}

// The footprint text with its Reference property's value replaced.
inline std::string with_reference(std::string footprint, std::string_view reference) {
  constexpr std::string_view kProperty = "(property \"Reference\" \"";
  const std::size_t at = footprint.find(kProperty);
  if (at == std::string::npos) return footprint;
  const std::size_t start = at + kProperty.size();
  const std::size_t end = footprint.find('"', start);
  footprint.replace(start, end - start, reference);
  return footprint;
}

// `footprints` footprints (the fixture's, in turn, each with a reference of its own,
// "FP<n>") and `segments` straight tracks on the front copper spread over the board, on the
// fixture's nets in turn.
inline std::string footprints_and_tracks_board(std::size_t footprints, std::size_t segments) {
  const FixtureParts& parts = largest_fixture_parts();
  std::string out = parts.header;
  for (std::size_t i = 0; i < footprints; ++i) {
    out += with_reference(parts.footprints[i % parts.footprints.size()], "FP" + std::to_string(i));
    out += '\n';
  }
  char line[256];
  for (std::size_t i = 0; i < segments; ++i) {
    const double x = static_cast<double>(i % 1000) * 0.5;
    const double y = static_cast<double>(i / 1000) * 0.5;
    std::snprintf(line, sizeof line,
                  "(segment (start %.3f %.3f) (end %.3f %.3f) (width 0.2) (layer \"F.Cu\") "
                  "(net %zu) (uuid \"%08zx-0000-4000-8000-000000000000\"))\n",
                  x, y, x + 0.4, y, 1 + i % 64, i);
    out += line;
  }
  out += parts.trailer;
  return out;
}

}  // namespace kicad::bench
