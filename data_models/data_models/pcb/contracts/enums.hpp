#pragma once

#include <cstdint>
#include <string_view>

#include "data_models/data_models/serialization/enum_rows.hpp"

// Every enumeration of the board contract, one row per value holding its enumerator and its text.
// Each value is written as the bare JSON string of its text; the rows stand in declaration order,
// first value first.
namespace pcb {

using serialization::enum_text;

#define PCB_LAYER_KIND_ROWS(X)     \
  X(copper, "copper")              \
  X(signal, "signal")              \
  X(plane, "plane")                \
  X(dielectric, "dielectric")      \
  X(soldermask, "soldermask")      \
  X(silkscreen, "silkscreen")      \
  X(solderpaste, "solderpaste")    \
  X(overlay, "overlay")            \
  X(mechanical, "mechanical")      \
  X(drill, "drill")                \
  X(boardOutline, "board_outline") \
  X(route, "route")                \
  X(assembly, "assembly")          \
  X(document, "document")          \
  X(other, "other")
SERIAL_ENUM(PcbLayerKind, std::uint8_t, PCB_LAYER_KIND_ROWS)

#define PCB_LAYER_FAMILY_ROWS(X)    \
  X(copper, "copper")               \
  X(soldermask, "soldermask")       \
  X(silkscreen, "silkscreen")       \
  X(solderpaste, "solderpaste")     \
  X(adhesive, "adhesive")           \
  X(fabrication, "fabrication")     \
  X(assembly, "assembly")           \
  X(mechanical, "mechanical")       \
  X(documentation, "documentation") \
  X(drill, "drill")                 \
  X(boardOutline, "board_outline")  \
  X(other, "other")
SERIAL_ENUM(PcbLayerFamily, std::uint8_t, PCB_LAYER_FAMILY_ROWS)

#define PCB_LAYER_SIDE_ROWS(X) \
  X(top, "top")                \
  X(bottom, "bottom")          \
  X(internal, "internal")      \
  X(both, "both")              \
  X(none, "none")              \
  X(other, "other")
SERIAL_ENUM(PcbLayerSide, std::uint8_t, PCB_LAYER_SIDE_ROWS)

#define PCB_LAYER_PAIR_ROLE_ROWS(X) \
  X(copper, "copper")               \
  X(soldermask, "soldermask")       \
  X(solderpaste, "solderpaste")     \
  X(silkscreen, "silkscreen")       \
  X(assembly, "assembly")           \
  X(fabrication, "fabrication")
SERIAL_ENUM(PcbLayerPairRole, std::uint8_t, PCB_LAYER_PAIR_ROLE_ROWS)

#define PCB_MATERIAL_KIND_ROWS(X) \
  X(copper, "copper")             \
  X(dielectric, "dielectric")     \
  X(soldermask, "soldermask")     \
  X(solderpaste, "solderpaste")   \
  X(silkscreen, "silkscreen")     \
  X(coverlay, "coverlay")         \
  X(adhesive, "adhesive")         \
  X(stiffener, "stiffener")       \
  X(other, "other")
SERIAL_ENUM(PcbMaterialKind, std::uint8_t, PCB_MATERIAL_KIND_ROWS)

#define PCB_BOARD_TECHNOLOGY_ROWS(X)         \
  X(rigid, "rigid")                          \
  X(rigidFlex, "rigid_flex")                 \
  X(flex, "flex")                            \
  X(hdi, "hdi")                              \
  X(embeddedComponent, "embedded_component") \
  X(other, "other")                          \
  X(unspecified, "unknown")
SERIAL_ENUM(PcbBoardTechnology, std::uint8_t, PCB_BOARD_TECHNOLOGY_ROWS)

#define PCB_SURFACE_SIDE_ROWS(X) X(top, "top") X(bottom, "bottom") X(both, "both")
SERIAL_ENUM(PcbSurfaceSide, std::uint8_t, PCB_SURFACE_SIDE_ROWS)

#define PCB_SURFACE_MODE_ROWS(X) \
  X(tented, "tented")            \
  X(opening, "opening")          \
  X(manual, "manual")            \
  X(rules, "derived_from_rules")
SERIAL_ENUM(PcbSurfaceMode, std::uint8_t, PCB_SURFACE_MODE_ROWS)

#define PCB_HOLE_PLATING_ROWS(X) \
  X(plated, "plated")            \
  X(nonPlated, "non_plated")     \
  X(unspecified, "unknown")
SERIAL_ENUM(PcbHolePlating, std::uint8_t, PCB_HOLE_PLATING_ROWS)

#define PCB_HOLE_PROCESS_ROWS(X) \
  X(mechanical, "mechanical")    \
  X(laser, "laser")              \
  X(milled, "milled")            \
  X(unspecified, "unknown")
SERIAL_ENUM(PcbHoleProcess, std::uint8_t, PCB_HOLE_PROCESS_ROWS)

#define PCB_HOLE_OPERATION_KIND_ROWS(X) \
  X(backdrill, "backdrill")             \
  X(counterbore, "counterbore")         \
  X(countersink, "countersink")         \
  X(counterhole, "counterhole")         \
  X(other, "other")
SERIAL_ENUM(PcbHoleOperationKind, std::uint8_t, PCB_HOLE_OPERATION_KIND_ROWS)

#define PCB_HOLE_REFERENCE_MODE_ROWS(X) \
  X(start, "start_layer")               \
  X(mustNotCut, "must_not_cut_layer")   \
  X(stub, "max_stub_length")            \
  X(other, "other")
SERIAL_ENUM(PcbHoleReferenceMode, std::uint8_t, PCB_HOLE_REFERENCE_MODE_ROWS)

#define PCB_VIA_SPAN_CATEGORY_ROWS(X) \
  X(through, "through")               \
  X(blind, "blind")                   \
  X(buried, "buried")                 \
  X(stackedMicro, "stacked_micro")    \
  X(skipMicro, "skip_micro")          \
  X(backdrill, "backdrill")           \
  X(other, "other")
SERIAL_ENUM(PcbViaSpanCategory, std::uint8_t, PCB_VIA_SPAN_CATEGORY_ROWS)

#define PCB_IPC4761_VIA_CLASSIFICATION_ROWS(X) \
  X(none, "none")                              \
  X(ia, "type_i_a")                            \
  X(ib, "type_i_b")                            \
  X(iia, "type_ii_a")                          \
  X(iib, "type_ii_b")                          \
  X(iiia, "type_iii_a")                        \
  X(iiib, "type_iii_b")                        \
  X(iva, "type_iv_a")                          \
  X(ivb, "type_iv_b")                          \
  X(v, "type_v")                               \
  X(via, "type_vi_a")                          \
  X(vib, "type_vi_b")                          \
  X(vii, "type_vii")                           \
  X(custom, "custom")                          \
  X(unknownClassification, "unknown")
SERIAL_ENUM(PcbIpc4761ViaClassification, std::uint8_t, PCB_IPC4761_VIA_CLASSIFICATION_ROWS)

#define PCB_VIA_TREATMENT_MATERIAL_ROWS(X)      \
  X(unspecified, "unspecified")                 \
  X(nonconductiveEpoxy, "non_conductive_epoxy") \
  X(conductiveEpoxy, "conductive_epoxy")        \
  X(copper, "copper")                           \
  X(solderMask, "solder_mask")                  \
  X(resin, "resin")                             \
  X(other, "other")                             \
  X(unknownMaterial, "unknown")
SERIAL_ENUM(PcbViaTreatmentMaterial, std::uint8_t, PCB_VIA_TREATMENT_MATERIAL_ROWS)

#define PCB_VIA_TREATMENT_SOURCE_ROWS(X) \
  X(unspecified, "unspecified")          \
  X(eda, "eda")                          \
  X(manual, "manual")                    \
  X(rule, "rule_override")               \
  X(vendor, "vendor_instruction")        \
  X(synthetic, "synthetic")              \
  X(other, "other")                      \
  X(unknownSource, "unknown")
SERIAL_ENUM(PcbViaTreatmentSource, std::uint8_t, PCB_VIA_TREATMENT_SOURCE_ROWS)

#define PCB_RULE_QUERY_LANGUAGE_ROWS(X) \
  X(altium, "altium_expression")        \
  X(kicad, "kicad_custom_rules")        \
  X(generic, "generic")                 \
  X(other, "other")
SERIAL_ENUM(PcbRuleQueryLanguage, std::uint8_t, PCB_RULE_QUERY_LANGUAGE_ROWS)

#define PCB_RULE_SCOPE_KIND_ROWS(X) \
  X(globalScope, "global")          \
  X(singleObject, "single_object")  \
  X(twoObject, "two_object")        \
  X(other, "other")
SERIAL_ENUM(PcbRuleScopeKind, std::uint8_t, PCB_RULE_SCOPE_KIND_ROWS)

#define PCB_NET_CLASS_KIND_ROWS(X)         \
  X(net, "net")                            \
  X(differentialPair, "differential_pair") \
  X(mixed, "mixed")                        \
  X(unspecified, "unknown")
SERIAL_ENUM(PcbNetClassKind, std::uint8_t, PCB_NET_CLASS_KIND_ROWS)

#define PCB_KEEPOUT_TARGET_ROWS(X)      \
  X(path, "pcb.copper_path")            \
  X(arc, "pcb.copper_arc")              \
  X(region, "pcb.copper_region")        \
  X(pour, "pcb.copper_pour")            \
  X(via, "pcb.via")                     \
  X(pad, "pcb.pad")                     \
  X(smdPad, "pcb.pad.smd")              \
  X(throughPad, "pcb.pad.through_hole") \
  X(component, "pcb.component")
SERIAL_ENUM(PcbKeepoutTarget, std::uint8_t, PCB_KEEPOUT_TARGET_ROWS)

#define PCB_COMPONENT_KIND_ROWS(X) \
  X(standard, "standard")          \
  X(mechanical, "mechanical")      \
  X(graphical, "graphical")        \
  X(netTie, "net_tie")             \
  X(jumper, "jumper")              \
  X(other, "other")                \
  X(unspecified, "unknown")
SERIAL_ENUM(PcbComponentKind, std::uint8_t, PCB_COMPONENT_KIND_ROWS)

#define PCB_COMPONENT_FIELD_KIND_ROWS(X) X(refdes, "refdes") X(comment, "comment") X(value, "value")
SERIAL_ENUM(PcbComponentFieldKind, std::uint8_t, PCB_COMPONENT_FIELD_KIND_ROWS)

#define PCB_FIELD_VISIBILITY_ROWS(X) X(visible, "visible") X(hidden, "hidden")
SERIAL_ENUM(PcbFieldVisibility, std::uint8_t, PCB_FIELD_VISIBILITY_ROWS)

#define PCB_LOCAL_FIELD_KIND_ROWS(X) \
  X(designator, "designator")        \
  X(comment, "comment")              \
  X(value, "value")
SERIAL_ENUM(PcbLocalFieldKind, std::uint8_t, PCB_LOCAL_FIELD_KIND_ROWS)

#define PCB_COMPONENT_GEOMETRY_SCOPE_ROWS(X) \
  X(footprintPrimary, "footprint_primary")   \
  X(boardAndFootprint, "board_and_footprint")
SERIAL_ENUM(PcbComponentGeometryScope, std::uint8_t, PCB_COMPONENT_GEOMETRY_SCOPE_ROWS)

#define PCB_TEXT_FRAME_ANCHOR_ROWS(X) \
  X(topLeft, "top_left")              \
  X(topCenter, "top_center")          \
  X(topRight, "top_right")            \
  X(centerLeft, "center_left")        \
  X(centerCenter, "center_center")    \
  X(centerRight, "center_right")      \
  X(bottomLeft, "bottom_left")        \
  X(bottomCenter, "bottom_center")    \
  X(bottomRight, "bottom_right")
SERIAL_ENUM(PcbTextFrameAnchor, std::uint8_t, PCB_TEXT_FRAME_ANCHOR_ROWS)

#define PCB_DIMENSION_KIND_ROWS(X) \
  X(linear, "linear")              \
  X(angular, "angular")            \
  X(radial, "radial")              \
  X(diameter, "diameter")
SERIAL_ENUM(PcbDimensionKind, std::uint8_t, PCB_DIMENSION_KIND_ROWS)

#define PCB_DIMENSION_OBJECT_KIND_ROWS(X) X(dimension, "dimension") X(drawing, "drawing")
SERIAL_ENUM(PcbDimensionObjectKind, std::uint8_t, PCB_DIMENSION_OBJECT_KIND_ROWS)

#define PCB_OBJECT_GROUP_KIND_ROWS(X)      \
  X(user, "user_group")                    \
  X(source, "source_group")                \
  X(managedSource, "source_managed_group") \
  X(other, "other")
SERIAL_ENUM(PcbObjectGroupKind, std::uint8_t, PCB_OBJECT_GROUP_KIND_ROWS)

#define PCB_REALIZATION_FRAME_ROWS(X) \
  X(board, "board")                   \
  X(footprint, "footprint")           \
  X(ownerLocal, "owner_local")
SERIAL_ENUM(PcbRealizationFrame, std::uint8_t, PCB_REALIZATION_FRAME_ROWS)

#define PCB_REALIZATION_PURPOSE_ROWS(X) \
  X(geometry, "derived_geometry")       \
  X(glyph, "text_glyph")                \
  X(textFill, "text_support_fill")      \
  X(textStroke, "text_support_stroke")  \
  X(codeSymbol, "code_mark_symbol")     \
  X(codeCaption, "code_mark_caption")   \
  X(pour, "polygon_pour_fill")          \
  X(sourceCache, "source_render_cache") \
  X(overlay, "review_overlay")
SERIAL_ENUM(PcbRealizationPurpose, std::uint8_t, PCB_REALIZATION_PURPOSE_ROWS)

#define PCB_REFERENCE_LINE_ROLE_ROWS(X) \
  X(placement, "placement_axis")        \
  X(datum, "datum_axis")                \
  X(grid, "grid_axis")                  \
  X(drill, "drill_axis")                \
  X(source, "source_guide")             \
  X(review, "review_guide")
SERIAL_ENUM(PcbReferenceLineRole, std::uint8_t, PCB_REFERENCE_LINE_ROLE_ROWS)

#define PCB_REFERENCE_POINT_ROLE_ROWS(X) \
  X(placementOrigin, "placement_origin") \
  X(centroid, "board_centroid")          \
  X(grid, "grid_origin")                 \
  X(drill, "drill_origin")               \
  X(sourceOrigin, "source_origin")       \
  X(sourceGuide, "source_guide")         \
  X(review, "review_guide")
SERIAL_ENUM(PcbReferencePointRole, std::uint8_t, PCB_REFERENCE_POINT_ROLE_ROWS)

#define PCB_MODEL_FORMAT_ROWS(X) \
  X(step, "step")                \
  X(wrl, "wrl")                  \
  X(glb, "glb")                  \
  X(gltf, "gltf")                \
  X(obj, "obj")                  \
  X(stl, "stl")                  \
  X(x3d, "x3d")                  \
  X(parasolid, "parasolid")      \
  X(solidworks, "solidworks")    \
  X(other, "other")
SERIAL_ENUM(PcbModelFormat, std::uint8_t, PCB_MODEL_FORMAT_ROWS)

#define PCB_PAYLOAD_ENCODING_ROWS(X) X(base64, "base64") X(text, "text") X(utf8, "utf-8")
SERIAL_ENUM(PcbPayloadEncoding, std::uint8_t, PCB_PAYLOAD_ENCODING_ROWS)

#define PCB_PAYLOAD_COMPRESSION_ROWS(X) \
  X(none, "none")                       \
  X(zlib, "zlib")                       \
  X(gzip, "gzip")                       \
  X(zstd, "zstd")
SERIAL_ENUM(PcbPayloadCompression, std::uint8_t, PCB_PAYLOAD_COMPRESSION_ROWS)

#define PCB_CENTROID_METADATA_KEY_ROWS(X) \
  X(algorithm, "algorithm")               \
  X(cutoutCount, "cutout_count")          \
  X(fallback, "fallback")                 \
  X(fallbackReason, "fallback_reason")
SERIAL_ENUM(PcbCentroidMetadataKey, std::uint8_t, PCB_CENTROID_METADATA_KEY_ROWS)

#define PCB_CENTROID_ALGORITHM_ROWS(X) X(area, "area_centroid") X(bounds, "bounds_center")
SERIAL_ENUM(PcbCentroidAlgorithm, std::uint8_t, PCB_CENTROID_ALGORITHM_ROWS)

#define PCB_CENTROID_FALLBACK_REASON_ROWS(X) X(degenerate, "degenerate_or_invalid_profile")
SERIAL_ENUM(PcbCentroidFallbackReason, std::uint8_t, PCB_CENTROID_FALLBACK_REASON_ROWS)

#define PCB_SOURCE_POLYGON_GRAPHIC_METADATA_KEY_ROWS(X) \
  X(graphicKind, "kicad_graphic_kind")                  \
  X(filled, "is_filled")                                \
  X(strokeWidthNm, "kicad_stroke_width_nm")
SERIAL_ENUM(PcbSourcePolygonGraphicMetadataKey, std::uint8_t,
            PCB_SOURCE_POLYGON_GRAPHIC_METADATA_KEY_ROWS)

#define PCB_SOURCE_POUR_CACHE_METADATA_KEY_ROWS(X) \
  X(bindingSha256, "kicad_source_cache_binding_sha256")
SERIAL_ENUM(PcbSourcePourCacheMetadataKey, std::uint8_t, PCB_SOURCE_POUR_CACHE_METADATA_KEY_ROWS)

#define PCB_SOURCE_RENDER_CACHE_FRAGMENT_METADATA_KEY_ROWS(X) \
  X(polygonIndex, "kicad_render_cache_polygon_index")         \
  X(knockout, "kicad_render_cache_knockout")
SERIAL_ENUM(PcbSourceRenderCacheFragmentMetadataKey, std::uint8_t,
            PCB_SOURCE_RENDER_CACHE_FRAGMENT_METADATA_KEY_ROWS)

#define PCB_SOURCE_ZONE_PICTURE_CONTEXT_KEY_ROWS(X) \
  X(sourceCad, "source_cad")                        \
  X(kind, "kind")                                   \
  X(index, "index")                                 \
  X(originKind, "source_origin_kind")               \
  X(originUuid, "source_origin_uuid")               \
  X(groupKey, "source_group_key")                   \
  X(layer, "source_layer")                          \
  X(strokeKind, "stroke_kind")                      \
  X(locked, "locked")                               \
  X(polygonPointsNm, "source_polygon_points_nm")    \
  X(areaSha256, "canonical_area_sha256")
SERIAL_ENUM(PcbSourceZonePictureContextKey, std::uint8_t, PCB_SOURCE_ZONE_PICTURE_CONTEXT_KEY_ROWS)

// Rule kinds and constraint kinds are two types, but their first 42 values are the same rows; each
// type then adds its own.
#define PCB_RULE_AND_CONSTRAINT_KIND_ROWS(X)                  \
  X(assemblyTestpoint, "assembly_testpoint")                  \
  X(assemblyTestpointUsage, "assembly_testpoint_usage")       \
  X(backdrill, "backdrill")                                   \
  X(boardOutlineClearance, "board_outline_clearance")         \
  X(clearance, "clearance")                                   \
  X(componentClearance, "component_clearance")                \
  X(diffPairsRouting, "diff_pairs_routing")                   \
  X(fabricationTestpoint, "fabrication_testpoint")            \
  X(fabricationTestpointUsage, "fabrication_testpoint_usage") \
  X(fanoutControl, "fanout_control")                          \
  X(height, "height")                                         \
  X(holeSize, "hole_size")                                    \
  X(holeToHoleClearance, "hole_to_hole_clearance")            \
  X(length, "length")                                         \
  X(matchedLengths, "matched_lengths")                        \
  X(minimumAnnularRing, "minimum_annular_ring")               \
  X(minimumSolderMaskSliver, "minimum_solder_mask_sliver")    \
  X(netAntennae, "net_antennae")                              \
  X(other, "other")                                           \
  X(pasteMaskExpansion, "paste_mask_expansion")               \
  X(planeClearance, "plane_clearance")                        \
  X(planeConnect, "plane_connect")                            \
  X(polygonConnect, "polygon_connect")                        \
  X(roomDefinition, "room_definition")                        \
  X(routingCorners, "routing_corners")                        \
  X(routingLayers, "routing_layers")                          \
  X(routingPriority, "routing_priority")                      \
  X(routingTopology, "routing_topology")                      \
  X(routingVias, "routing_vias")                              \
  X(shortCircuit, "short_circuit")                            \
  X(silkToBoardRegion, "silk_to_board_region_clearance")      \
  X(silkToSilk, "silk_to_silk_clearance")                     \
  X(silkToSolderMask, "silk_to_solder_mask_clearance")        \
  X(silkscreenOverPads, "silkscreen_over_component_pads")     \
  X(solderMaskExpansion, "solder_mask_expansion")             \
  X(supplyNets, "supply_nets")                                \
  X(testpoint, "testpoint")                                   \
  X(testpointUsage, "testpoint_usage")                        \
  X(unpouredPolygon, "unpoured_polygon")                      \
  X(unroutedNet, "unrouted_net")                              \
  X(viasUnderSmd, "vias_under_smd")                           \
  X(width, "width")
#define PCB_RULE_KIND_ROWS(X) PCB_RULE_AND_CONSTRAINT_KIND_ROWS(X) X(layerPairs, "layer_pairs")
SERIAL_ENUM(PcbRuleKind, std::uint8_t, PCB_RULE_KIND_ROWS)

#define PCB_CONSTRAINT_KIND_ROWS(X)    \
  PCB_RULE_AND_CONSTRAINT_KIND_ROWS(X) \
  X(layerPair, "layer_pair")           \
  X(layerPairsPolicy, "layer_pairs_policy")
SERIAL_ENUM(PcbConstraintKind, std::uint8_t, PCB_CONSTRAINT_KIND_ROWS)

// The text of a value, the same text that JSON carries.
template <serialization::ContractEnum E>
constexpr std::string_view name(E value) {
  return serialization::enum_text(value);
}

}  // namespace pcb
