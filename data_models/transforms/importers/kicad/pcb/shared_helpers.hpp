#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data_models/model_ops/geom/geom_types.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_iter.hpp"

// Small pure helpers several import stages share.
namespace kicad_import {

// True when every point lies on the line through `anchor` with direction (dx, dy):
// (p.y - y0) * dx == (p.x - x0) * dy, the differences widened to 128 bits and the products taken
// in wrapping 128-bit arithmetic. An empty run, and the direction (0, 0), answer true.
bool all_points_collinear(std::span<const geom::KernelPoint> points, geom::KernelPoint anchor,
                          __int128 dx, __int128 dy);

// The layer names of `table` (a map keyed by layer name) of at least three bytes that end in
// ".Cu", in the table's own iteration order.
template <class LayerTable>
std::vector<std::string> copper_layer_names(const LayerTable& table) {
  std::vector<std::string> names;
  for (const auto& [name, entry] : table) {
    const std::string_view text(name);
    if (text.ends_with(".Cu")) names.emplace_back(text);
  }
  return names;
}

// One line segment between two integer points.
struct LineSegment {
  geom::KernelPoint a;
  geom::KernelPoint b;
};

// Appends one two-point path with a single straight piece per segment, in order.
void segments_to_two_point_paths(std::span<const LineSegment> segments,
                                 std::vector<geom::GeomPath2D>& out);

// Footprint id to "unique:" and the id, for the leading run, the middle run when there is one,
// then the trailing run; `Record` carries a UUID `id`.
template <class Record>
void unique_footprint_keys(std::span<const Record> leading,
                           std::optional<std::span<const Record>> middle,
                           std::span<const Record> trailing,
                           import_hashmap::TextKeyedMap<std::string>& out) {
  const auto visit = [&out](std::span<const Record> run) {
    for (const Record& record : run) {
      out.insert_or_assign(record.id.format_lower_hyphenated(),
                           import_iter::unique_key_text(record.id));
    }
  };
  visit(leading);
  if (middle) visit(*middle);
  visit(trailing);
}

}  // namespace kicad_import
