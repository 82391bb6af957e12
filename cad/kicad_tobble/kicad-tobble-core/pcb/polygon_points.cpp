#include "cad/kicad_tobble/kicad-tobble-core/pcb/polygon_points.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

#include "cad/kicad_tobble/kicad-tobble-core/pcb/form_scan.hpp"

namespace kicad::pcb_file {
namespace {

constexpr std::string_view kPointsLimit = "PCB graphic points exceed max_graphic_points";

}  // namespace

Read<std::vector<PolygonElement>> read_polygon_points(std::string_view source,
                                                      const ProjectedForm& pts,
                                                      const PcbReadLimits& limits) {
  std::vector<PolygonElement> out;
  // A list of plain points, the common shape, is read in one pass.
  if (auto text = check_form_span(pts, source)) {
    if (auto plain = scan::plain_points(*text, limits.max_graphic_points, limits,
                                        source.size() - pts.span.start)) {
      out.reserve(plain->size());
      for (const geom::FloatPoint2D& point : *plain) out.emplace_back(point);
      return out;
    }
  }
  auto children = read_child_forms(source, pts, limits.max_graphic_points, limits);
  if (!children) {
    KicadSourceError error = std::move(children).error();
    if (error.kind == source_kind::kLimit) {
      return std::unexpected(make_source_error(std::string(kPointsLimit), error.location,
                                               source_stage::kStructure, source_kind::kLimit));
    }
    return std::unexpected(std::move(error));
  }
  out.reserve(children->size());
  std::uint64_t count = 0;
  for (const ProjectedForm& child : *children) {
    const bool is_xy = child.head && *child.head == "xy";
    const bool is_arc = child.head && *child.head == "arc";
    if (!is_xy && !is_arc) {
      return std::unexpected(form_error("Expected polygon xy or arc element", child.start));
    }
    const std::uint64_t step = is_xy ? 1 : 3;
    count = count > kNoBound - step ? kNoBound : count + step;
    if (count > limits.max_graphic_points) {
      return std::unexpected(form_error(kPointsLimit, child.start, source_kind::kLimit));
    }
    if (is_xy) {
      PCB_TRY(nested, read_child_forms(source, child, 1, limits));
      if (!nested.empty()) {
        return std::unexpected(
            form_error("Polygon xy must be a leaf coordinate pair", child.start));
      }
      PCB_TRY(atoms, read_form_atoms(source, child, 3));
      if (atoms.size() != 2) {
        return std::unexpected(
            form_error("Polygon xy requires exactly two coordinates", child.start));
      }
      PCB_TRY(x, read_finite_number_atom(atoms[0], child));
      PCB_TRY(y, read_finite_number_atom(atoms[1], child));
      out.emplace_back(geom::FloatPoint2D{x, y});
      continue;
    }
    PCB_TRY(parts, read_child_forms(source, child, limits.max_form_items, limits));
    PCB_TRY(start, required_child_coordinate(source, parts, "start", child));
    PCB_TRY(mid, required_child_coordinate(source, parts, "mid", child));
    PCB_TRY(end, required_child_coordinate(source, parts, "end", child));
    out.emplace_back(PolygonArc{start, mid, end});
  }
  return out;
}

}  // namespace kicad::pcb_file
