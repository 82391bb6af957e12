#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json_value.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/graphic.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/board_plotter_ir.hpp"
#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_json.hpp"
#include "data_models/transforms/importers/pcb_support/import_diagnostics.hpp"

// Board and footprint graphics (lines, rectangles, arcs, circles, polygons) as canonical geometry
// in integer nanometres with the Y axis up, the source evidence of those that carry more than their
// geometry, and the diagnostics of what the import leaves out of them. With the mirror flag (a
// footprint on the back side) every source X is negated and F./B. layer names swap.
namespace kicad_import::graphics {

// A stroked arc and its width.
struct ArcPiece {
  geom::GeomArc2D arc{};
  std::int64_t width_nm = 0;
};

// One piece of a graphic's canonical geometry: a filled area, a swept path or a stroked arc.
using GraphicGeometryItem = std::variant<geom::GeomArea2D, geom::GeomSweptPath2D, ArcPiece>;

// KiCad layer name to canonical local layer key, for the footprint being imported.
using LocalLayerMap = import_hashmap::TextKeyedMap<std::string>;

// The kind's name as messages print it ("Line", "Rect", "Arc", "Circle", "Poly", "Curve", "Text",
// "TextBox").
std::string_view kind_name(kicad::pcb::GraphicKind kind);
// "line", "rect", "arc", "circle" or "poly"; nothing for another kind.
std::optional<std::string_view> kind_source_name(kicad::pcb::GraphicKind kind);

// ---- Geometry --------------------------------------------------------------------------------

// The pieces of one graphic in production order. `plotted` is the board plotter's record of a
// patterned board stroke; `plain` chooses the plotter's shape arc for a non-copper arc.
ImportResult<std::vector<GraphicGeometryItem>> graphic_kind_geometry(
    const kicad::pcb::KicadPcbGraphic& graphic, bool mirror, const kicad::BoardGraphicPlot* plotted,
    bool plain);

ImportResult<bool> graphic_fill_from_source(const kicad::pcb::KicadPcbGraphic& graphic);
ImportResult<std::string_view> graphic_source_layer(const kicad::pcb::KicadPcbGraphic& graphic);

// A graphic drawn on a layer list is drawn on each listed layer: one single-layer copy per listed
// layer, in the list's order, each keeping the source item's identity texts. A copy keeps the net
// on copper layers only; on a mask layer the solder-mask margin widens the stroke by the margin on
// each side (the outline grown by the margin), elsewhere the margin does not apply. A list that
// names Edge.Cuts (outlines come from the profile) or no layer `importable` accepts is refused with
// "plural graphic layer selection is not mapped". Single-layer graphics are not handed here.
ImportResult<std::vector<kicad::pcb::KicadPcbGraphic>> graphic_per_listed_layer(
    const kicad::pcb::KicadPcbGraphic& graphic,
    const std::function<bool(std::string_view)>& importable);

// The record that a graphic on a layer list was imported as one graphic per listed layer, naming
// the source item ("kicad.pcb.gr_" or "kicad.pcb.fp_" and the kind as its source kind).
pcb::PcbImportDiagnostic layer_list_split_diagnostic(const kicad::pcb::KicadPcbGraphic& graphic,
                                                     bool footprint, std::string_view owner);

ImportResult<std::string> local_graphic_layer_key(std::string_view name, bool mirror,
                                                  const LocalLayerMap& layers);

// The one plotted record of a patterned board stroke (none for a plain stroke).
ImportResult<const kicad::BoardGraphicPlot*> patterned_graphic_plot_record(
    const kicad::pcb::KicadPcbGraphic& graphic, std::span<const kicad::BoardGraphicPlot> records);

ImportResult<std::vector<GraphicGeometryItem>> patterned_stroke_geometry(
    const kicad::pcb::KicadPcbGraphic& graphic, bool mirror,
    const kicad::BoardGraphicPlot* plotted);

// Whether the canonical geometry says all there is to say of the graphic.
bool is_plain_graphic(const kicad::pcb::KicadPcbGraphic& graphic);
// Only plain vertices forming a simple ring of at least three distinct points.
bool is_simple_source_polygon(const kicad::pcb::KicadPcbGraphic& graphic);

// A path of straight segments; consecutive repeats collapse, a closed path repeats its first point.
ImportResult<geom::GeomPath2D> path_from_points(std::vector<geom::KernelPoint> points, bool closed);
// The closed circle through its east point in four counter-clockwise quarters.
ImportResult<geom::GeomPath2D> circle_path(geom::KernelPoint centre, std::int64_t radius);

// ---- Source evidence -------------------------------------------------------------------------

enum class GraphicOwner { Board, Footprint };

struct GraphicSourceMaps {
  std::optional<pcb::JsonMap> metadata{};
  std::optional<pcb::JsonMap> native_ctx{};
  std::optional<pcb::JsonMap> passthrough{};
};

ImportResult<GraphicSourceMaps> import_graphic(const kicad::pcb::KicadPcbGraphic& graphic,
                                               std::span<const GraphicGeometryItem> items,
                                               std::uint64_t index,
                                               std::optional<std::uint64_t> footprint_index,
                                               GraphicOwner owner, bool mirror);

// One object per item: "kind", "value" (the geometry's JSON value) and, for an arc, "width_nm".
base::JsonArray canonical_geometry_json(std::span<const GraphicGeometryItem> items);
ImportResult<std::string> canonical_geometry_sha256(std::span<const GraphicGeometryItem> items);
KicadImportError area_fingerprint_error(const std::string& message);

// ---- Diagnostics and cosmetic polygon tests --------------------------------------------------

pcb::PcbImportDiagnostic graphic_import_diagnostic(const kicad::pcb::KicadPcbGraphic& graphic,
                                                   std::uint64_t index, std::string_view layer,
                                                   std::string_view code,
                                                   pcb::PcbImportOutcome outcome,
                                                   std::string_view message);

std::vector<pcb::PcbImportDiagnostic> copper_graphic_diagnostics(
    const kicad::pcb::KicadPcbGraphic& graphic, std::uint64_t index, std::string_view layer);

// A filled straight-edged polygon without material area: fewer than three distinct points or all on
// one line.
ImportResult<bool> is_degenerate_cosmetic_polygon(const kicad::pcb::KicadPcbGraphic& graphic,
                                                  bool mirror);

pcb::PcbImportDiagnostic degenerate_cosmetic_polygon_diagnostic(
    const kicad::pcb::KicadPcbGraphic& graphic, std::string_view source_kind,
    std::string_view owner, std::string_view layer);
// A circle drawn with no radius (a dot of its stroke) that the canonical circle cannot carry.
pcb::PcbImportDiagnostic degenerate_cosmetic_circle_diagnostic(
    const kicad::pcb::KicadPcbGraphic& graphic, std::string_view source_kind,
    std::string_view owner, std::string_view layer);
bool is_zero_radius_refusal(const KicadImportError& error);

pcb::PcbImportDiagnostic invalid_cosmetic_polygon_diagnostic(
    const kicad::pcb::KicadPcbGraphic& graphic, std::string_view source_kind,
    std::string_view owner, std::string_view layer);

// Whether a copper footprint polygon needs no source evidence.
ImportResult<bool> is_plain_simple_copper_polygon(const kicad::pcb::KicadPcbGraphic& graphic,
                                                  std::span<const GraphicGeometryItem> items);

// Whether an error of the geometry builder is the bridged-polygon builder's refusal of a
// boundary ("zone polygon geometry: ..." or "ambiguous zone bridge graph").
bool is_polygon_boundary_refusal(const KicadImportError& error);

}  // namespace kicad_import::graphics

namespace kicad_import::graphic_polygon {

// A closed millimetre polygon whose bridge edges join outlines and holes (already mirrored where
// needed) as canonical regions; the builder's refusal is invalid input with its own text.
ImportResult<std::vector<geom::GeomArea2D>> bridged_areas_from_points(
    std::span<const kicad::pcb::Point2> points);

}  // namespace kicad_import::graphic_polygon
