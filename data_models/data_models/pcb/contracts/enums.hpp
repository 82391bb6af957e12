#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "data_models/data_models/pcb/contracts/json_writer.hpp"

// Every enumeration of the board contract. Each value is written as the bare JSON string of its
// text; the texts stand in declaration order, first value first.
namespace pcb {

using json::enum_text;
using json::EnumTexts;

enum class PcbLayerKind : std::uint8_t {
  copper,
  signal,
  plane,
  dielectric,
  soldermask,
  silkscreen,
  solderpaste,
  overlay,
  mechanical,
  drill,
  boardOutline,
  route,
  assembly,
  document,
  other
};
template <>
struct json::EnumTexts<PcbLayerKind> {
  static constexpr std::array<std::string_view, 15> texts{
      "copper",        "signal",      "plane",    "dielectric", "soldermask",
      "silkscreen",    "solderpaste", "overlay",  "mechanical", "drill",
      "board_outline", "route",       "assembly", "document",   "other"};
};

enum class PcbLayerFamily : std::uint8_t {
  copper,
  soldermask,
  silkscreen,
  solderpaste,
  adhesive,
  fabrication,
  assembly,
  mechanical,
  documentation,
  drill,
  boardOutline,
  other
};
template <>
struct json::EnumTexts<PcbLayerFamily> {
  static constexpr std::array<std::string_view, 12> texts{
      "copper",   "soldermask", "silkscreen",    "solderpaste", "adhesive",      "fabrication",
      "assembly", "mechanical", "documentation", "drill",       "board_outline", "other"};
};

enum class PcbLayerSide : std::uint8_t { top, bottom, internal, both, none, other };
template <>
struct json::EnumTexts<PcbLayerSide> {
  static constexpr std::array<std::string_view, 6> texts{"top",  "bottom", "internal",
                                                         "both", "none",   "other"};
};

enum class PcbLayerPairRole : std::uint8_t {
  copper,
  soldermask,
  solderpaste,
  silkscreen,
  assembly,
  fabrication
};
template <>
struct json::EnumTexts<PcbLayerPairRole> {
  static constexpr std::array<std::string_view, 6> texts{"copper",     "soldermask", "solderpaste",
                                                         "silkscreen", "assembly",   "fabrication"};
};

enum class PcbMaterialKind : std::uint8_t {
  copper,
  dielectric,
  soldermask,
  solderpaste,
  silkscreen,
  coverlay,
  adhesive,
  stiffener,
  other
};
template <>
struct json::EnumTexts<PcbMaterialKind> {
  static constexpr std::array<std::string_view, 9> texts{"copper",      "dielectric", "soldermask",
                                                         "solderpaste", "silkscreen", "coverlay",
                                                         "adhesive",    "stiffener",  "other"};
};

enum class PcbBoardTechnology : std::uint8_t {
  rigid,
  rigidFlex,
  flex,
  hdi,
  embeddedComponent,
  other,
  unspecified
};
template <>
struct json::EnumTexts<PcbBoardTechnology> {
  static constexpr std::array<std::string_view, 7> texts{
      "rigid", "rigid_flex", "flex", "hdi", "embedded_component", "other", "unknown"};
};

enum class PcbSurfaceSide : std::uint8_t { top, bottom, both };
template <>
struct json::EnumTexts<PcbSurfaceSide> {
  static constexpr std::array<std::string_view, 3> texts{"top", "bottom", "both"};
};

enum class PcbSurfaceMode : std::uint8_t { tented, opening, manual, rules };
template <>
struct json::EnumTexts<PcbSurfaceMode> {
  static constexpr std::array<std::string_view, 4> texts{"tented", "opening", "manual",
                                                         "derived_from_rules"};
};

enum class PcbHolePlating : std::uint8_t { plated, nonPlated, unspecified };
template <>
struct json::EnumTexts<PcbHolePlating> {
  static constexpr std::array<std::string_view, 3> texts{"plated", "non_plated", "unknown"};
};

enum class PcbHoleProcess : std::uint8_t { mechanical, laser, milled, unspecified };
template <>
struct json::EnumTexts<PcbHoleProcess> {
  static constexpr std::array<std::string_view, 4> texts{"mechanical", "laser", "milled",
                                                         "unknown"};
};

enum class PcbHoleOperationKind : std::uint8_t {
  backdrill,
  counterbore,
  countersink,
  counterhole,
  other
};
template <>
struct json::EnumTexts<PcbHoleOperationKind> {
  static constexpr std::array<std::string_view, 5> texts{"backdrill", "counterbore", "countersink",
                                                         "counterhole", "other"};
};

enum class PcbHoleReferenceMode : std::uint8_t { start, mustNotCut, stub, other };
template <>
struct json::EnumTexts<PcbHoleReferenceMode> {
  static constexpr std::array<std::string_view, 4> texts{"start_layer", "must_not_cut_layer",
                                                         "max_stub_length", "other"};
};

enum class PcbViaSpanCategory : std::uint8_t {
  through,
  blind,
  buried,
  stackedMicro,
  skipMicro,
  backdrill,
  other
};
template <>
struct json::EnumTexts<PcbViaSpanCategory> {
  static constexpr std::array<std::string_view, 7> texts{
      "through", "blind", "buried", "stacked_micro", "skip_micro", "backdrill", "other"};
};

enum class PcbIpc4761ViaClassification : std::uint8_t {
  none,
  ia,
  ib,
  iia,
  iib,
  iiia,
  iiib,
  iva,
  ivb,
  v,
  via,
  vib,
  vii,
  custom,
  unknownClassification
};
template <>
struct json::EnumTexts<PcbIpc4761ViaClassification> {
  static constexpr std::array<std::string_view, 15> texts{
      "none",       "type_i_a",   "type_i_b",  "type_ii_a", "type_ii_b",
      "type_iii_a", "type_iii_b", "type_iv_a", "type_iv_b", "type_v",
      "type_vi_a",  "type_vi_b",  "type_vii",  "custom",    "unknown"};
};

enum class PcbViaTreatmentMaterial : std::uint8_t {
  unspecified,
  nonconductiveEpoxy,
  conductiveEpoxy,
  copper,
  solderMask,
  resin,
  other,
  unknownMaterial
};
template <>
struct json::EnumTexts<PcbViaTreatmentMaterial> {
  static constexpr std::array<std::string_view, 8> texts{"unspecified",
                                                         "non_conductive_epoxy",
                                                         "conductive_epoxy",
                                                         "copper",
                                                         "solder_mask",
                                                         "resin",
                                                         "other",
                                                         "unknown"};
};

enum class PcbViaTreatmentSource : std::uint8_t {
  unspecified,
  eda,
  manual,
  rule,
  vendor,
  synthetic,
  other,
  unknownSource
};
template <>
struct json::EnumTexts<PcbViaTreatmentSource> {
  static constexpr std::array<std::string_view, 8> texts{
      "unspecified",        "eda",       "manual", "rule_override",
      "vendor_instruction", "synthetic", "other",  "unknown"};
};

enum class PcbRuleQueryLanguage : std::uint8_t { altium, kicad, generic, other };
template <>
struct json::EnumTexts<PcbRuleQueryLanguage> {
  static constexpr std::array<std::string_view, 4> texts{"altium_expression", "kicad_custom_rules",
                                                         "generic", "other"};
};

enum class PcbRuleScopeKind : std::uint8_t { globalScope, singleObject, twoObject, other };
template <>
struct json::EnumTexts<PcbRuleScopeKind> {
  static constexpr std::array<std::string_view, 4> texts{"global", "single_object", "two_object",
                                                         "other"};
};

enum class PcbNetClassKind : std::uint8_t { net, differentialPair, mixed, unspecified };
template <>
struct json::EnumTexts<PcbNetClassKind> {
  static constexpr std::array<std::string_view, 4> texts{"net", "differential_pair", "mixed",
                                                         "unknown"};
};

enum class PcbKeepoutTarget : std::uint8_t {
  path,
  arc,
  region,
  pour,
  via,
  pad,
  smdPad,
  throughPad,
  component
};
template <>
struct json::EnumTexts<PcbKeepoutTarget> {
  static constexpr std::array<std::string_view, 9> texts{
      "pcb.copper_path", "pcb.copper_arc", "pcb.copper_region",    "pcb.copper_pour", "pcb.via",
      "pcb.pad",         "pcb.pad.smd",    "pcb.pad.through_hole", "pcb.component"};
};

enum class PcbComponentKind : std::uint8_t {
  standard,
  mechanical,
  graphical,
  netTie,
  jumper,
  other,
  unspecified
};
template <>
struct json::EnumTexts<PcbComponentKind> {
  static constexpr std::array<std::string_view, 7> texts{
      "standard", "mechanical", "graphical", "net_tie", "jumper", "other", "unknown"};
};

enum class PcbComponentFieldKind : std::uint8_t { refdes, comment, value };
template <>
struct json::EnumTexts<PcbComponentFieldKind> {
  static constexpr std::array<std::string_view, 3> texts{"refdes", "comment", "value"};
};

enum class PcbFieldVisibility : std::uint8_t { visible, hidden };
template <>
struct json::EnumTexts<PcbFieldVisibility> {
  static constexpr std::array<std::string_view, 2> texts{"visible", "hidden"};
};

enum class PcbLocalFieldKind : std::uint8_t { designator, comment, value };
template <>
struct json::EnumTexts<PcbLocalFieldKind> {
  static constexpr std::array<std::string_view, 3> texts{"designator", "comment", "value"};
};

enum class PcbComponentGeometryScope : std::uint8_t { footprintPrimary, boardAndFootprint };
template <>
struct json::EnumTexts<PcbComponentGeometryScope> {
  static constexpr std::array<std::string_view, 2> texts{"footprint_primary",
                                                         "board_and_footprint"};
};

enum class PcbTextFrameAnchor : std::uint8_t {
  topLeft,
  topCenter,
  topRight,
  centerLeft,
  centerCenter,
  centerRight,
  bottomLeft,
  bottomCenter,
  bottomRight
};
template <>
struct json::EnumTexts<PcbTextFrameAnchor> {
  static constexpr std::array<std::string_view, 9> texts{
      "top_left",     "top_center",  "top_right",     "center_left", "center_center",
      "center_right", "bottom_left", "bottom_center", "bottom_right"};
};

enum class PcbDimensionKind : std::uint8_t { linear, angular, radial, diameter };
template <>
struct json::EnumTexts<PcbDimensionKind> {
  static constexpr std::array<std::string_view, 4> texts{"linear", "angular", "radial", "diameter"};
};

enum class PcbDimensionObjectKind : std::uint8_t { dimension, drawing };
template <>
struct json::EnumTexts<PcbDimensionObjectKind> {
  static constexpr std::array<std::string_view, 2> texts{"dimension", "drawing"};
};

enum class PcbObjectGroupKind : std::uint8_t { user, source, managedSource, other };
template <>
struct json::EnumTexts<PcbObjectGroupKind> {
  static constexpr std::array<std::string_view, 4> texts{"user_group", "source_group",
                                                         "source_managed_group", "other"};
};

enum class PcbRealizationFrame : std::uint8_t { board, footprint, ownerLocal };
template <>
struct json::EnumTexts<PcbRealizationFrame> {
  static constexpr std::array<std::string_view, 3> texts{"board", "footprint", "owner_local"};
};

enum class PcbRealizationPurpose : std::uint8_t {
  geometry,
  glyph,
  textFill,
  textStroke,
  codeSymbol,
  codeCaption,
  pour,
  sourceCache,
  overlay
};
template <>
struct json::EnumTexts<PcbRealizationPurpose> {
  static constexpr std::array<std::string_view, 9> texts{
      "derived_geometry",    "text_glyph",          "text_support_fill",
      "text_support_stroke", "code_mark_symbol",    "code_mark_caption",
      "polygon_pour_fill",   "source_render_cache", "review_overlay"};
};

enum class PcbReferenceLineRole : std::uint8_t { placement, datum, grid, drill, source, review };
template <>
struct json::EnumTexts<PcbReferenceLineRole> {
  static constexpr std::array<std::string_view, 6> texts{
      "placement_axis", "datum_axis", "grid_axis", "drill_axis", "source_guide", "review_guide"};
};

enum class PcbReferencePointRole : std::uint8_t {
  placementOrigin,
  centroid,
  grid,
  drill,
  sourceOrigin,
  sourceGuide,
  review
};
template <>
struct json::EnumTexts<PcbReferencePointRole> {
  static constexpr std::array<std::string_view, 7> texts{
      "placement_origin", "board_centroid", "grid_origin", "drill_origin",
      "source_origin",    "source_guide",   "review_guide"};
};

enum class PcbModelFormat : std::uint8_t {
  step,
  wrl,
  glb,
  gltf,
  obj,
  stl,
  x3d,
  parasolid,
  solidworks,
  other
};
template <>
struct json::EnumTexts<PcbModelFormat> {
  static constexpr std::array<std::string_view, 10> texts{
      "step", "wrl", "glb", "gltf", "obj", "stl", "x3d", "parasolid", "solidworks", "other"};
};

enum class PcbPayloadEncoding : std::uint8_t { base64, text, utf8 };
template <>
struct json::EnumTexts<PcbPayloadEncoding> {
  static constexpr std::array<std::string_view, 3> texts{"base64", "text", "utf-8"};
};

enum class PcbPayloadCompression : std::uint8_t { none, zlib, gzip, zstd };
template <>
struct json::EnumTexts<PcbPayloadCompression> {
  static constexpr std::array<std::string_view, 4> texts{"none", "zlib", "gzip", "zstd"};
};

enum class PcbCentroidMetadataKey : std::uint8_t {
  algorithm,
  cutoutCount,
  fallback,
  fallbackReason
};
template <>
struct json::EnumTexts<PcbCentroidMetadataKey> {
  static constexpr std::array<std::string_view, 4> texts{"algorithm", "cutout_count", "fallback",
                                                         "fallback_reason"};
};

enum class PcbCentroidAlgorithm : std::uint8_t { area, bounds };
template <>
struct json::EnumTexts<PcbCentroidAlgorithm> {
  static constexpr std::array<std::string_view, 2> texts{"area_centroid", "bounds_center"};
};

enum class PcbCentroidFallbackReason : std::uint8_t { degenerate };
template <>
struct json::EnumTexts<PcbCentroidFallbackReason> {
  static constexpr std::array<std::string_view, 1> texts{"degenerate_or_invalid_profile"};
};

enum class PcbSourcePolygonGraphicMetadataKey : std::uint8_t { graphicKind, filled, strokeWidthNm };
template <>
struct json::EnumTexts<PcbSourcePolygonGraphicMetadataKey> {
  static constexpr std::array<std::string_view, 3> texts{"kicad_graphic_kind", "is_filled",
                                                         "kicad_stroke_width_nm"};
};

enum class PcbSourcePourCacheMetadataKey : std::uint8_t { bindingSha256 };
template <>
struct json::EnumTexts<PcbSourcePourCacheMetadataKey> {
  static constexpr std::array<std::string_view, 1> texts{"kicad_source_cache_binding_sha256"};
};

enum class PcbSourceRenderCacheFragmentMetadataKey : std::uint8_t { polygonIndex, knockout };
template <>
struct json::EnumTexts<PcbSourceRenderCacheFragmentMetadataKey> {
  static constexpr std::array<std::string_view, 2> texts{"kicad_render_cache_polygon_index",
                                                         "kicad_render_cache_knockout"};
};

enum class PcbSourceZonePictureContextKey : std::uint8_t {
  sourceCad,
  kind,
  index,
  originKind,
  originUuid,
  groupKey,
  layer,
  strokeKind,
  locked,
  polygonPointsNm,
  areaSha256
};
template <>
struct json::EnumTexts<PcbSourceZonePictureContextKey> {
  static constexpr std::array<std::string_view, 11> texts{"source_cad",
                                                          "kind",
                                                          "index",
                                                          "source_origin_kind",
                                                          "source_origin_uuid",
                                                          "source_group_key",
                                                          "source_layer",
                                                          "stroke_kind",
                                                          "locked",
                                                          "source_polygon_points_nm",
                                                          "canonical_area_sha256"};
};

enum class PcbRuleKind : std::uint8_t {
  assemblyTestpoint,
  assemblyTestpointUsage,
  backdrill,
  boardOutlineClearance,
  clearance,
  componentClearance,
  diffPairsRouting,
  fabricationTestpoint,
  fabricationTestpointUsage,
  fanoutControl,
  height,
  holeSize,
  holeToHoleClearance,
  length,
  matchedLengths,
  minimumAnnularRing,
  minimumSolderMaskSliver,
  netAntennae,
  other,
  pasteMaskExpansion,
  planeClearance,
  planeConnect,
  polygonConnect,
  roomDefinition,
  routingCorners,
  routingLayers,
  routingPriority,
  routingTopology,
  routingVias,
  shortCircuit,
  silkToBoardRegion,
  silkToSilk,
  silkToSolderMask,
  silkscreenOverPads,
  solderMaskExpansion,
  supplyNets,
  testpoint,
  testpointUsage,
  unpouredPolygon,
  unroutedNet,
  viasUnderSmd,
  width,
  layerPairs
};
template <>
struct json::EnumTexts<PcbRuleKind> {
  static constexpr std::array<std::string_view, 43> texts{"assembly_testpoint",
                                                          "assembly_testpoint_usage",
                                                          "backdrill",
                                                          "board_outline_clearance",
                                                          "clearance",
                                                          "component_clearance",
                                                          "diff_pairs_routing",
                                                          "fabrication_testpoint",
                                                          "fabrication_testpoint_usage",
                                                          "fanout_control",
                                                          "height",
                                                          "hole_size",
                                                          "hole_to_hole_clearance",
                                                          "length",
                                                          "matched_lengths",
                                                          "minimum_annular_ring",
                                                          "minimum_solder_mask_sliver",
                                                          "net_antennae",
                                                          "other",
                                                          "paste_mask_expansion",
                                                          "plane_clearance",
                                                          "plane_connect",
                                                          "polygon_connect",
                                                          "room_definition",
                                                          "routing_corners",
                                                          "routing_layers",
                                                          "routing_priority",
                                                          "routing_topology",
                                                          "routing_vias",
                                                          "short_circuit",
                                                          "silk_to_board_region_clearance",
                                                          "silk_to_silk_clearance",
                                                          "silk_to_solder_mask_clearance",
                                                          "silkscreen_over_component_pads",
                                                          "solder_mask_expansion",
                                                          "supply_nets",
                                                          "testpoint",
                                                          "testpoint_usage",
                                                          "unpoured_polygon",
                                                          "unrouted_net",
                                                          "vias_under_smd",
                                                          "width",
                                                          "layer_pairs"};
};

enum class PcbConstraintKind : std::uint8_t {
  assemblyTestpoint,
  assemblyTestpointUsage,
  backdrill,
  boardOutlineClearance,
  clearance,
  componentClearance,
  diffPairsRouting,
  fabricationTestpoint,
  fabricationTestpointUsage,
  fanoutControl,
  height,
  holeSize,
  holeToHoleClearance,
  length,
  matchedLengths,
  minimumAnnularRing,
  minimumSolderMaskSliver,
  netAntennae,
  other,
  pasteMaskExpansion,
  planeClearance,
  planeConnect,
  polygonConnect,
  roomDefinition,
  routingCorners,
  routingLayers,
  routingPriority,
  routingTopology,
  routingVias,
  shortCircuit,
  silkToBoardRegion,
  silkToSilk,
  silkToSolderMask,
  silkscreenOverPads,
  solderMaskExpansion,
  supplyNets,
  testpoint,
  testpointUsage,
  unpouredPolygon,
  unroutedNet,
  viasUnderSmd,
  width,
  layerPair,
  layerPairsPolicy
};
template <>
struct json::EnumTexts<PcbConstraintKind> {
  static constexpr std::array<std::string_view, 44> texts{"assembly_testpoint",
                                                          "assembly_testpoint_usage",
                                                          "backdrill",
                                                          "board_outline_clearance",
                                                          "clearance",
                                                          "component_clearance",
                                                          "diff_pairs_routing",
                                                          "fabrication_testpoint",
                                                          "fabrication_testpoint_usage",
                                                          "fanout_control",
                                                          "height",
                                                          "hole_size",
                                                          "hole_to_hole_clearance",
                                                          "length",
                                                          "matched_lengths",
                                                          "minimum_annular_ring",
                                                          "minimum_solder_mask_sliver",
                                                          "net_antennae",
                                                          "other",
                                                          "paste_mask_expansion",
                                                          "plane_clearance",
                                                          "plane_connect",
                                                          "polygon_connect",
                                                          "room_definition",
                                                          "routing_corners",
                                                          "routing_layers",
                                                          "routing_priority",
                                                          "routing_topology",
                                                          "routing_vias",
                                                          "short_circuit",
                                                          "silk_to_board_region_clearance",
                                                          "silk_to_silk_clearance",
                                                          "silk_to_solder_mask_clearance",
                                                          "silkscreen_over_component_pads",
                                                          "solder_mask_expansion",
                                                          "supply_nets",
                                                          "testpoint",
                                                          "testpoint_usage",
                                                          "unpoured_polygon",
                                                          "unrouted_net",
                                                          "vias_under_smd",
                                                          "width",
                                                          "layer_pair",
                                                          "layer_pairs_policy"};
};

// The text of a value, the same text that JSON carries.
template <json::ContractEnum E>
constexpr std::string_view name(E value) {
  return json::enum_text(value);
}

}  // namespace pcb
