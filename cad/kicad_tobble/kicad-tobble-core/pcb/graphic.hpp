#pragma once

#include "cad/kicad_tobble/kicad-tobble-core/pcb/document.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/polygon_points.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/text_effects.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

// Board and footprint graphics, free board texts and dimensions.
namespace kicad::pcb_file {

using KicadGraphicKind = GraphicKind;
using KicadPolyElement = PolygonElement;

struct KicadPcbGraphic {
  GraphicKind kind = GraphicKind::Other;
  std::optional<geom::FloatPoint2D> at, start, mid, end, center;
  std::vector<PolygonElement> elements;
  std::vector<geom::FloatPoint2D> points;
  bool width_present = false;
  double width = 0;
  std::optional<std::string> stroke_type;
  std::optional<std::string> fill;
  std::optional<bool> border;
  std::optional<std::string> text;
  std::vector<std::string> unsupported_members;
  std::optional<std::string> layer;
  std::optional<std::vector<std::string>> layers;
  std::optional<PcbNetRef> net;
  std::optional<double> radius;
  std::optional<double> solder_mask_margin;
  bool locked = false;
  std::optional<std::string> uuid;
  sexpr::ByteSpan span;
  friend bool operator==(const KicadPcbGraphic&, const KicadPcbGraphic&) = default;
};

struct KicadEdgeCutsGraphic {
  std::uint8_t owner_tag = 0;
  std::uint64_t index = 0;
  KicadPcbGraphic graphic;
};

Read<KicadPcbGraphic> read_pcb_graphic_form(std::string_view source, const ProjectedForm& form,
                                            const PcbReadLimits& limits);
// The reader without the one-pass decoder of plain_items.hpp in front of it: the fallback
// for text the decoder leaves alone, and the reference it is tested against.
Read<KicadPcbGraphic> read_pcb_graphic_form_exact(std::string_view source,
                                                  const ProjectedForm& form,
                                                  const PcbReadLimits& limits);
// The graphic only when it lies on Edge.Cuts.
Read<std::optional<KicadEdgeCutsGraphic>> read_pcb_graphic_from_span(std::string_view source,
                                                                     const ProjectedForm& form,
                                                                     std::uint8_t owner_tag,
                                                                     std::uint64_t index,
                                                                     const PcbReadLimits& limits);
// A leading bare "locked" (before any child form) and strict locked child forms.
Read<bool> read_graphic_locked(std::string_view source, const ProjectedForm& form,
                               const Tokens& atoms, const Forms& children,
                               const PcbReadLimits& limits);

struct KicadBoardText {
  std::string text;
  Triple at{0, 0, 0};  // x, y, angle
  TypedTextEffects effects;
  std::string layer = "F.SilkS";
  bool knockout = false;
  bool hidden = false;
  bool locked = false;
  bool render_cache_present = false;
  sexpr::ByteSpan render_cache_span;
  std::optional<std::string> uuid;
  std::uint64_t source_index = 0;
  sexpr::ByteSpan span;
};

Read<KicadBoardText> read_board_text_form(std::string_view source, std::uint64_t source_index,
                                          const ProjectedForm& form, const PcbReadLimits& limits);

struct KicadDimensionFormat {
  std::string prefix;
  std::string suffix;
  std::int64_t units = 2;
  std::int64_t units_format = 1;
  std::int64_t precision = 4;
  std::optional<std::string> override_value;
  bool suppress_zeroes = false;
};

struct KicadDimensionStyle {
  double thickness = 0.2;
  double arrow_length = 1.27;
  std::optional<std::int64_t> text_position_mode;
  std::string arrow_direction = "outward";
  double extension_height = 0.58642;
  double extension_offset = 0;
  bool keep_text_aligned = true;
  std::optional<std::int64_t> text_frame;
};

struct KicadDimensionText {
  std::string text;
  double x = 0;
  double y = 0;
  std::string layer = "F.SilkS";
  bool locked = false;
  std::optional<std::string> uuid;
  sexpr::ByteSpan span;
};

struct KicadPcbDimension {
  std::vector<geom::FloatPoint2D> witness_points;
  std::string type = "aligned";
  std::string layer = "Cmts.User";
  double height = 0;
  std::optional<double> leader_length;
  std::optional<std::int64_t> orientation;
  KicadDimensionFormat format;
  KicadDimensionStyle style;
  std::optional<KicadDimensionText> text;
  bool locked = false;
  std::optional<std::string> uuid;
  sexpr::ByteSpan span;
};

Read<KicadPcbDimension> read_pcb_dimension_form(std::string_view source, const ProjectedForm& form,
                                                const PcbReadLimits& limits);
// Absent false; empty true; else "1", "true" or "yes" in any letter case.
Read<bool> read_child_lenient_flag(std::string_view source, const Forms& children,
                                   std::string_view head);

}  // namespace kicad::pcb_file
