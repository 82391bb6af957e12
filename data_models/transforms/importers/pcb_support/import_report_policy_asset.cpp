#include "data_models/transforms/importers/pcb_support/import_report_policy.hpp"

namespace pcb::import_report {

// The stored asset, byte for byte: pretty-printed with two-space indentation, the members of each
// entry in the order code, feature_family, message, and a final line feed.
std::string_view policy_asset_text() {
  static constexpr std::string_view kAsset = R"json({
  "KICAD_COPPER_GRAPHIC_LOCK_OMITTED": {
    "code": "kicad.copper-graphic-lock-omitted",
    "feature_family": "kicad.pcb.graphic",
    "message": "A source copper-graphic lock was omitted while its geometry was retained."
  },
  "KICAD_COPPER_GRAPHIC_PATTERN_MATERIALIZED": {
    "code": "kicad.copper-graphic-pattern-materialized",
    "feature_family": "kicad.pcb.graphic",
    "message": "A source copper-graphic stroke pattern was materialized as canonical geometry."
  },
  "KICAD_DEGENERATE_COSMETIC_POLYGON_OMITTED": {
    "code": "kicad.degenerate-cosmetic-polygon-omitted",
    "feature_family": "kicad.pcb.graphic",
    "message": "A degenerate cosmetic polygon was omitted because it has no material area."
  },
  "KICAD_EXTERNAL_MODEL_UNRESOLVED": {
    "code": "kicad.external-model-unresolved",
    "feature_family": "kicad.pcb.model",
    "message": "An external 3D model locator was retained without embedded bytes because host resolution found no file."
  },
  "KICAD_INVALID_COSMETIC_POLYGON_OMITTED": {
    "code": "kicad.invalid-cosmetic-polygon-omitted",
    "feature_family": "kicad.pcb.graphic",
    "message": "An invalid filled cosmetic polygon was omitted because its boundary is not a valid material area."
  },
  "KICAD_DRAWING_PAD_RETAINED_AS_ARTWORK": {
    "code": "kicad.drawing-pad-retained-as-artwork",
    "feature_family": "kicad.pcb.pad",
    "message": "Drawing-only pad geometry was retained as footprint artwork without inventing electrical pad semantics."
  },
  "KICAD_UNSUPPORTED_PAD_OMITTED": {
    "code": "kicad.unsupported-pad-omitted",
    "feature_family": "kicad.pcb.pad",
    "message": "An unsupported pad was omitted locally while the rest of its footprint and board survived."
  },
  "KICAD_MASK_ONLY_CUSTOM_PAD_RETAINED_AS_ARTWORK": {
    "code": "kicad.mask-only-custom-pad-retained-as-artwork",
    "feature_family": "kicad.pcb.pad",
    "message": "A mask-only custom pad was retained as separate mask artwork without inventing a padstack land."
  },
  "KICAD_NETCLASS_PATTERN_OMITTED": {
    "code": "kicad.netclass-pattern-omitted",
    "feature_family": "kicad.project.netclass-pattern",
    "message": "A netclass pattern was omitted because its expression is outside the qualified subset."
  },
  "KICAD_ROUTE_GEOMETRY_OMITTED": {
    "code": "kicad.route-geometry-omitted",
    "feature_family": "kicad.pcb.route",
    "message": "An unrepresentable route was omitted locally at canonical integer precision."
  },
  "KICAD_POINT_ROUTE_RETAINED_AS_COPPER": {
    "code": "kicad.point-route-retained-as-copper",
    "feature_family": "kicad.pcb.route",
    "message": "A zero-length round-capped route was retained as a copper disk on its actual layer and net."
  },
  "KICAD_ROUTE_LAYER_OMITTED": {
    "code": "kicad.route-layer-omitted",
    "feature_family": "kicad.pcb.route",
    "message": "A source route was omitted because its layer selection is unsupported or inconsistent."
  },
  "KICAD_ROUTE_LOCK_OMITTED": {
    "code": "kicad.route-lock-omitted",
    "feature_family": "kicad.pcb.route",
    "message": "A source route lock was omitted while the route geometry was retained."
  },
  "KICAD_ROUTE_MASK_MARGIN_OMITTED": {
    "code": "kicad.route-mask-margin-omitted",
    "feature_family": "kicad.pcb.route",
    "message": "An inert local solder-mask margin was omitted from a source route."
  },
  "KICAD_TEXT_RENDER_CACHE_OMITTED": {
    "code": "kicad.text-render-cache-omitted",
    "feature_family": "kicad.pcb.text-render-cache",
    "message": "An invalid text render-cache polygon was omitted while authored text was retained."
  },
  "KICAD_VIA_NON_SURFACE_TREATMENT_OMITTED": {
    "code": "kicad.via-non-surface-treatment-omitted",
    "feature_family": "kicad.pcb.via",
    "message": "Inapplicable surface-treatment fields were omitted from a via that does not reach those board surfaces."
  },
  "KICAD_ZONE_FILL_CACHE_OMITTED": {
    "code": "kicad.zone-fill-cache-omitted",
    "feature_family": "kicad.pcb.zone-fill",
    "message": "An invalid cached zone-fill polygon was omitted while authored zone intent and other valid fills were retained."
  },
  "KICAD_FOOTPRINT_GRAPHIC_LOCK_OMITTED": {
    "code": "kicad.footprint-graphic-lock-omitted",
    "feature_family": "kicad.footprint.graphic",
    "message": "A source footprint-graphic lock was omitted while its geometry was retained."
  },
  "KICAD_GRAPHICAL_PROPERTY_NAME_UNSUPPORTED": {
    "code": "kicad.graphical-property-name-unsupported",
    "feature_family": "kicad.footprint.text",
    "message": "A graphical property with an unsupported name was omitted."
  },
  "KICAD_TEXT_REALIZATION_OMITTED": {
    "code": "kicad.text-realization-omitted",
    "feature_family": "kicad.footprint.text",
    "message": "Unqualified text realization geometry was omitted while its authored owner was retained."
  },
  "KICAD_MODEL_UNRESOLVED": {
    "code": "kicad.model-unresolved",
    "feature_family": "kicad.footprint.model",
    "message": "A model locator and local placement were retained without resolved embedded bytes."
  },
  "KICAD_MODEL_RESOLUTION_FAILED": {
    "code": "kicad.model-resolution-failed",
    "feature_family": "kicad.footprint.model",
    "message": "An optional model could not be resolved or admitted; its locator and placement were retained."
  },
  "KICAD_LOGICAL_TERMINAL_OMITTED": {
    "code": "kicad.logical-terminal-omitted",
    "feature_family": "kicad.pcb.logical-terminal",
    "message": "An ambiguous derived logical terminal was omitted while every physical pad and net assignment was retained."
  },
  "KICAD_MODEL_FORMAT_UNQUALIFIED": {
    "code": "kicad.model-format-unqualified",
    "feature_family": "kicad.footprint.model",
    "message": "A model in an unqualified external format was retained without host substitution."
  }
}
)json";
  return kAsset;
}

}  // namespace pcb::import_report
