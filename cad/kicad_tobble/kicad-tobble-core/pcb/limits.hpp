#pragma once

#include <cstdint>

namespace kicad {

// Bounds of one board read. Items of a form are its direct atoms and direct child forms; a
// per-family field bounds that family's list in the typed document. The `extra_limit_*`
// fields are carried, copied and narrowed like the others for readers outside the board
// file reader.
struct PcbReadLimits {
  std::uint64_t max_source_bytes = 536'870'912;
  std::uint64_t extra_limit_1 = 536'870'912;
  std::uint64_t max_depth = 512;
  std::uint64_t max_top_level_forms = 4'000'000;
  std::uint64_t max_form_items = 1'000'000;
  std::uint64_t max_setup_items = 16'384;
  std::uint64_t max_stackup_layers = 512;
  std::uint64_t extra_limit_2 = 4'096;
  std::uint64_t extra_limit_3 = 1'024;
  std::uint64_t max_layers = 256;
  std::uint64_t max_nets = 2'000'000;
  std::uint64_t max_board_properties = 100'000;
  std::uint64_t max_footprints = 1'000'000;
  std::uint64_t max_footprint_items = 1'000'000;
  std::uint64_t max_footprint_atoms = 256;
  std::uint64_t max_footprint_list_atoms = 256;
  std::uint64_t max_footprint_properties = 4'000'000;
  std::uint64_t max_footprint_graphics = 4'000'000;
  std::uint64_t max_footprint_texts = 4'000'000;
  std::uint64_t max_footprint_text_boxes = 4'000'000;
  std::uint64_t max_effects_items = 4'096;
  std::uint64_t max_font_items = 4'096;
  std::uint64_t max_justify_atoms = 1'024;
  std::uint64_t max_text_box_points = 1'000'000;
  std::uint64_t max_pad_atoms = 256;
  std::uint64_t max_pad_member_forms = 256;
  std::uint64_t max_chamfer_corners = 64;
  std::uint64_t max_pad_primitives = 1'000'000;
  std::uint64_t max_primitive_point_forms = 4'000'000;
  std::uint64_t max_primitive_points = 4'000'000;
  std::uint64_t max_via_atoms = 32;
  std::uint64_t max_via_padstack_forms = 4'096;
  std::uint64_t max_tenting_items = 256;
  std::uint64_t max_drill_feature_forms = 4'096;
  std::uint64_t max_teardrop_atoms = 256;
  std::uint64_t max_zone_layer_connections = 4'096;
  std::uint64_t max_model_members = 32;
  std::uint64_t max_pads = 4'000'000;
  std::uint64_t max_models = 1'000'000;
  std::uint64_t max_segments = 8'000'000;
  std::uint64_t max_vias = 4'000'000;
  std::uint64_t max_zones = 1'000'000;
  std::uint64_t max_zone_polygons = 1'000'000;
  std::uint64_t max_zone_points = 16'000'000;
  std::uint64_t max_zone_hatch_positions = 1'000'000;
  std::uint64_t max_arcs = 8'000'000;
  std::uint64_t max_graphics = 4'000'000;
  std::uint64_t max_graphic_points = 4'000'000;
  std::uint64_t max_dimensions = 1'000'000;
  std::uint64_t max_groups = 1'000'000;
  std::uint64_t max_generated = 1'000'000;
  std::uint64_t extra_limit_4 = 4'000'000;
  std::uint64_t extra_limit_5 = 4'000'000;
  std::uint64_t max_embedded_files = 100'000;
  std::uint64_t max_variants = 100'000;
  std::uint64_t max_images = 100'000;
  std::uint64_t extra_limit_6 = 1'000'000;
  std::uint64_t max_barcodes = 100'000;
  std::uint64_t max_tables = 100'000;
  std::uint64_t max_table_cells = 1'000'000;
  std::uint64_t extra_limit_7 = 1'000'000;

  friend bool operator==(const PcbReadLimits&, const PcbReadLimits&) = default;
};

// Every field the smaller of the two.
PcbReadLimits min_read_limits(const PcbReadLimits& a, const PcbReadLimits& b);

// The source families a board read is asked for, one bit each.
using PcbSourceFamilies = std::uint32_t;

namespace family {
inline constexpr unsigned kLayers = 0;
inline constexpr unsigned kSetup = 1;
inline constexpr unsigned kNets = 2;
inline constexpr unsigned kBoardProperties = 3;
inline constexpr unsigned kFootprints = 4;
inline constexpr unsigned kFootprintProperties = 5;
inline constexpr unsigned kFootprintGraphics = 6;
inline constexpr unsigned kFootprintTexts = 7;
inline constexpr unsigned kFootprintTextBoxes = 8;
inline constexpr unsigned kPads = 9;
inline constexpr unsigned kModels = 10;
inline constexpr unsigned kSegments = 11;
inline constexpr unsigned kVias = 12;
inline constexpr unsigned kZones = 13;
inline constexpr unsigned kArcs = 14;
inline constexpr unsigned kGraphics = 15;
inline constexpr unsigned kDimensions = 16;
inline constexpr unsigned kGroups = 17;
inline constexpr unsigned kGenerated = 18;
inline constexpr unsigned kEmbeddedFiles = 19;
inline constexpr unsigned kVariants = 20;
inline constexpr unsigned kImages = 21;
inline constexpr unsigned kBarcodes = 22;
inline constexpr unsigned kTables = 23;
inline constexpr unsigned kPadsAndVias = 24;
inline constexpr unsigned kFootprintTransforms = 25;
inline constexpr unsigned kNonCurveGraphics = 26;
inline constexpr unsigned kFootprintEmbeddedFiles = 27;

inline constexpr PcbSourceFamilies kAll = (1u << 28) - 1;

constexpr PcbSourceFamilies bit(unsigned family) { return PcbSourceFamilies{1} << family; }
constexpr bool has(PcbSourceFamilies set, unsigned family) { return (set & bit(family)) != 0; }
}  // namespace family

// The requested set with the implied families added; each rule looks at the request only.
PcbSourceFamilies widen_families(PcbSourceFamilies requested);

}  // namespace kicad
