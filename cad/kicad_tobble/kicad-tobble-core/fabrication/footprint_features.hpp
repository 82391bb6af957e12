#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/document.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/footprint.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/graphic.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/pad.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/source_error.hpp"

namespace kicad {

// All pads of a footprint, or one Edge.Cuts graphic of it named by its uuid, the footprint
// being named by its effective reference.
struct FootprintFeatureSelector {
  enum class Kind : std::uint8_t { Pads, EdgeCutsGeometry };
  Kind kind = Kind::Pads;
  std::string reference;
  std::string geometry_id;  // EdgeCutsGeometry only
  friend bool operator==(const FootprintFeatureSelector&,
                         const FootprintFeatureSelector&) = default;
};

struct FeatureResolution {
  std::uint64_t selector_index = 0;
  std::uint64_t footprint_index = 0;
  std::shared_ptr<const pcb_file::KicadPcbGraphic> graphic;  // EdgeCutsGeometry only
};

struct FeatureSelectionIssue {
  std::string message;
  std::uint64_t selector_index = 0;
  std::uint8_t code = 0;
  friend bool operator==(const FeatureSelectionIssue&, const FeatureSelectionIssue&) = default;
};

struct LocatedFootprint {
  pcb_file::TypedFootprint footprint;
  std::string reference;
  pcb_file::FootprintSheetAttrs placement;
  std::optional<std::vector<pcb_file::TypedPad>> pads;
  std::uint64_t index = 0;
};

struct FootprintFeatureSelection {
  std::string source_sha256;
  std::vector<FootprintFeatureSelector> selectors;
  std::vector<FeatureResolution> resolutions;
  std::vector<FeatureSelectionIssue> issues;
  std::map<std::uint64_t, LocatedFootprint> footprints;
};

using FootprintReferenceIndex = std::map<std::string, std::vector<LocatedFootprint>, std::less<>>;
using EdgeCutsGraphicIndex =
    std::map<std::uint64_t, std::vector<std::shared_ptr<const pcb_file::KicadPcbGraphic>>>;

// Resolves each selector against the board to exactly one footprint (and graphic), or records
// why it does not resolve; reader errors, limits and missing families fail the call.
std::expected<FootprintFeatureSelection, KicadSourceError> select_footprint_features(
    const TypedPcbDocument& document, const std::vector<FootprintFeatureSelector>& selectors);

std::expected<void, KicadSourceError> check_footprint_feature_families(
    const TypedPcbDocument& document, const std::vector<FootprintFeatureSelector>& selectors);
std::expected<FootprintReferenceIndex, KicadSourceError> locate_selected_footprints(
    const TypedPcbDocument& document, const std::set<std::string, std::less<>>& references);
std::expected<EdgeCutsGraphicIndex, KicadSourceError> index_selected_edge_cuts_graphics(
    const TypedPcbDocument& document, const std::vector<FootprintFeatureSelector>& selectors);
void resolve_footprint_feature_selector(std::uint64_t selector_index,
                                        const FootprintFeatureSelector& selector,
                                        const FootprintReferenceIndex& footprints,
                                        const EdgeCutsGraphicIndex& graphics,
                                        FootprintFeatureSelection& selection);
std::expected<void, KicadSourceError> attach_selected_footprint_pads(
    const TypedPcbDocument& document, const std::vector<FootprintFeatureSelector>& selectors,
    std::map<std::uint64_t, LocatedFootprint>& footprints);

}  // namespace kicad
