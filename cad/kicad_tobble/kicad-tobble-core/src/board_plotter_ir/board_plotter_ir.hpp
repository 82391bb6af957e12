#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>
#include "data_models/model_ops/geom/geom_types.hpp"

#include "cad/kicad_tobble/kicad-tobble-core/source_error.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/plotter_budget.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/plotter_ir/plot_ops.hpp"

// The board plotter IR: what the KiCad board import takes from the plotter besides its own
// mapping. Lengths are integer nanometres in the board file's frame (y down).
namespace kicad {

using PlotPolygon = std::vector<std::vector<geom::KernelPoint>>;

struct InstalledTextCache {
  std::string cache_text;
  std::vector<PlotPolygon> cache_polygons;
  friend bool operator==(const InstalledTextCache&, const InstalledTextCache&) = default;
};

// One drawn text with its style and, when the board file cached them, its glyph outlines.
struct TextPlotOp {
  std::string text;
  std::string color = "#000000";
  std::string face;
  std::vector<std::vector<geom::KernelPoint>> outlines;
  std::optional<InstalledTextCache> cache;
  double cache_angle = 0;
  bool cache_face_absent = false;
  bool knockout_applied = false;
  bool footprint_local = false;
  std::int64_t x_nm = 0;
  std::int64_t y_nm = 0;
  double angle = 0;
  std::int64_t width_nm = 0;
  std::int64_t height_nm = 0;
  std::int64_t thickness_nm = 0;
  bool italic = false;
  bool bold = false;
  bool multiline = false;
  bool mirror = false;
  bool face_absent = false;
  bool stroke_font_text = false;
  bool knockout = false;
  std::uint8_t h_justify = 1;
  std::uint8_t v_justify = 1;
  friend bool operator==(const TextPlotOp&, const TextPlotOp&) = default;
};

// Points and retained bytes of a text operation as the budget counts them.
std::uint64_t text_op_points(const TextPlotOp& op);
std::uint64_t text_op_retained_bytes(const TextPlotOp& op);

struct BoardTextPlot {
  std::string uuid;
  std::string layer;
  std::string text;
  std::vector<TextPlotOp> operations;
};

struct BoardGraphicPlot {
  std::string uuid;
  std::string layer;
  std::vector<FootprintPlotOp> operations;
  std::uint8_t kind = 0;  // 0 line, 1 arc
};

struct FootprintItemMeta {
  std::optional<std::uint64_t> sub_index;
  std::string footprint_reference;
  std::string footprint_uuid;
  std::string parent_uuid;
  std::string footprint_library_link;
  std::string item_kind;
  std::string source_form;
  std::optional<std::string> layer;
  std::optional<std::string> layer_class;
  std::string source_role;
  std::optional<std::string> property_name;
  std::optional<std::string> text_kind;
  std::optional<std::string> aux_name;
  std::uint64_t ordinal = 0;
  std::string identity;
  std::string owner;
  std::string source_form_copy;
  std::string label;
};

struct FootprintPlotItem {
  FootprintItemMeta meta;
  TextPlotOp text;
};

struct FootprintPlotEntry {
  std::string uuid;
  std::string library_link;
  std::string reference;
  std::string value;
  std::string layer;
  std::string descr;
  std::string tags;
  std::vector<std::string> attributes;
  std::vector<FootprintPlotItem> items;
  std::int64_t x_nm = 0;
  std::int64_t y_nm = 0;
  double rotation_deg = 0;
  bool locked = false;
};

// One item of a pass; the payload of a text or graphic item may be absent.
struct PlottedItem {
  std::variant<std::optional<BoardGraphicPlot>, std::optional<BoardTextPlot>, FootprintPlotEntry>
      value;
};

struct PadLayerSet {
  std::optional<std::string> pad_uuid;
  std::optional<std::vector<std::string>> layers;
  std::uint64_t footprint_index = 0;
  std::uint64_t source_span_start = 0;
  std::uint64_t source_span_end = 0;
  bool covered_by_hole = false;
};

struct ViaLayerSet {
  std::vector<std::string> layers;
  std::optional<std::string> via_uuid;
  std::uint64_t source_span_start = 0;
  std::uint64_t source_span_end = 0;
};

struct BoardPlotterIr {
  std::vector<PadLayerSet> pad_layer_sets;
  std::vector<ViaLayerSet> via_layer_sets;
  std::vector<PlottedItem> footprints;
  std::vector<BoardTextPlot> board_texts;
  std::vector<BoardGraphicPlot> board_graphics;
  std::vector<KicadSourceError> issues;
  // Borrowed from the typed document; the document's source must outlive the IR.
  std::string_view source_text;
};

// The import trusts an IR only when it was made from byte-equal source text.
bool ir_matches_source(const BoardPlotterIr& ir, std::string_view document_source);

}  // namespace kicad
