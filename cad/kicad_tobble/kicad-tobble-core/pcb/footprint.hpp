#pragma once

#include "cad/kicad_tobble/kicad-tobble-core/pcb/document.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/scalars.hpp"

// The footprint form's own settings, its property pairs, its schematic link and its 3D
// models.
namespace kicad::pcb_file {

struct PadGroup {
  std::vector<std::string> pads;
  std::optional<std::string> text;
  sexpr::ByteSpan span;
  friend bool operator==(const PadGroup&, const PadGroup&) = default;
};

struct TypedFootprint {
  std::string library_link;
  std::optional<double> at_x;
  std::optional<double> at_y;
  std::optional<double> at_angle;
  std::optional<double> solder_mask_margin;
  std::optional<double> solder_paste_margin;
  std::optional<double> solder_paste_margin_ratio;
  std::optional<double> clearance;
  std::optional<std::int64_t> zone_connect;
  std::optional<double> thermal_width;
  std::optional<double> thermal_gap;
  std::string descr;
  std::string tags;
  std::vector<std::string> attr;
  std::vector<std::string> component_classes;
  std::vector<std::string> private_layers;
  std::vector<PadGroup> net_tie_pad_groups;
  std::vector<PadGroup> jumper_pad_groups;
  std::optional<std::string> reference;
  std::optional<std::string> value;
  std::optional<std::string> layer;
  std::optional<std::string> path;
  std::optional<std::string> sheetname;
  std::optional<std::string> sheetfile;
  std::optional<std::string> uuid;
  std::uint64_t property_count = 0;
  std::uint64_t graphic_count = 0;
  std::uint64_t text_count = 0;
  std::uint64_t text_box_count = 0;
  std::uint64_t pad_count = 0;
  std::uint64_t model_count = 0;
  std::uint64_t embedded_file_count = 0;
  sexpr::ByteSpan span;
  bool locked = false;
  bool embedded_fonts = false;
  std::optional<bool> duplicate_pad_numbers_are_jumpers;
  friend bool operator==(const TypedFootprint&, const TypedFootprint&) = default;
};

struct FootprintPropertyPair {
  std::string name;
  std::string value;
  sexpr::ByteSpan span;
  sexpr::ByteSpan value_span;
};

struct FootprintSheetAttrs {
  std::string layer = "F.Cu";
  std::optional<std::string> path;
  std::optional<std::string> sheetname;
  std::optional<std::string> sheetfile;
  std::optional<std::string> uuid;
  std::uint64_t footprint_index = 0;
  double x = 0;
  double y = 0;
  double angle = 0;
  sexpr::ByteSpan span;
  bool locked = false;
  friend bool operator==(const FootprintSheetAttrs&, const FootprintSheetAttrs&) = default;
};

Read<TypedFootprint> read_footprint_form(std::string_view source, const PcbFootprintEntry& entry,
                                         const PcbReadLimits& limits);
Read<FootprintPropertyPair> read_footprint_property_pair(std::string_view source,
                                                         const ProjectedForm& property,
                                                         std::uint64_t atom_limit);
Read<FootprintSheetAttrs> read_footprint_sheet_attrs(std::string_view source,
                                                     const ProjectedForm& footprint,
                                                     std::uint64_t footprint_index,
                                                     const PcbReadLimits& limits);
// The reader without the one-pass decoder of plain_items.hpp in front of it: the fallback
// for text the decoder leaves alone, and the reference it is tested against.
Read<TypedFootprint> read_footprint_form_exact(std::string_view source,
                                               const PcbFootprintEntry& entry,
                                               const PcbReadLimits& limits);
Read<FootprintSheetAttrs> read_footprint_sheet_attrs_exact(std::string_view source,
                                                           const ProjectedForm& footprint,
                                                           std::uint64_t footprint_index,
                                                           const PcbReadLimits& limits);

struct KicadFootprintModel {
  std::uint64_t footprint_index = 0;
  std::string path;
  Triple offset{0, 0, 0};
  Triple scale{1, 1, 1};
  Triple rotate{0, 0, 0};
  std::optional<double> opacity;
  std::optional<bool> hide;
  sexpr::ByteSpan span;
};

// The older "at" offset is in inches and is converted to millimetres; a form mixing it with
// "offset", or declaring hide twice, is refused.
Read<KicadFootprintModel> read_footprint_model_form(std::string_view source,
                                                    const PcbFootprintChildEntry& model,
                                                    const PcbReadLimits& limits);

}  // namespace kicad::pcb_file
