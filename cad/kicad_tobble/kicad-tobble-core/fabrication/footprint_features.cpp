#include "cad/kicad_tobble/kicad-tobble-core/fabrication/footprint_features.hpp"

#include <set>

#include "base/sha256.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/primary/primary.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/unicode_space.hpp"

namespace kicad {
namespace {

constexpr std::size_t kMaxSelectors = 4096;
constexpr std::size_t kMaxSelectorText = 4096;

std::unexpected<KicadSourceError> selection_error(const char* message) {
  return std::unexpected(make_source_error(message, std::nullopt, source_stage::kStructure,
                                           source_kind::kInvalidValue));
}

bool has_kind(const std::vector<FootprintFeatureSelector>& selectors,
              FootprintFeatureSelector::Kind kind) {
  for (const auto& selector : selectors) {
    if (selector.kind == kind) return true;
  }
  return false;
}

void add_issue(FootprintFeatureSelection& selection, std::uint64_t index, std::uint8_t code,
               const char* message) {
  selection.issues.push_back({message, index, code});
}

}  // namespace

std::expected<void, KicadSourceError> check_footprint_feature_families(
    const TypedPcbDocument& document, const std::vector<FootprintFeatureSelector>& selectors) {
  PcbSourceFamilies needed =
      family::bit(family::kFootprints) | family::bit(family::kFootprintProperties) |
      family::bit(family::kFootprintTexts) | family::bit(family::kFootprintTransforms);
  if (has_kind(selectors, FootprintFeatureSelector::Kind::Pads)) {
    needed |= family::bit(family::kPads);
  }
  if (has_kind(selectors, FootprintFeatureSelector::Kind::EdgeCutsGeometry)) {
    needed |= family::bit(family::kFootprintGraphics);
  }
  if ((document.selection & needed) != needed) {
    return selection_error(
        "footprint feature operation requires acquired footprint/property/text/transform and "
        "requested pad/footprint-graphic families");
  }
  return {};
}

std::expected<FootprintReferenceIndex, KicadSourceError> locate_selected_footprints(
    const TypedPcbDocument& document, const std::set<std::string, std::less<>>& references) {
  std::map<std::uint64_t, pcb_file::FootprintSheetAttrs> placements;
  if (family::has(document.selection, family::kFootprintTransforms)) {
    for (std::uint64_t index = 0; index < document.footprints.size(); ++index) {
      auto placement = pcb_file::read_footprint_sheet_attrs(
          document.source, document.footprints[index].form, index, document.limits);
      if (!placement) return std::unexpected(std::move(placement).error());
      placements.emplace(index, std::move(*placement));
    }
  }
  FootprintReferenceIndex located;
  if (!family::has(document.selection, family::kFootprints)) return located;
  for (std::uint64_t index = 0; index < document.footprints.size(); ++index) {
    auto footprint =
        pcb_file::read_footprint_form(document.source, document.footprints[index], document.limits);
    if (!footprint) return std::unexpected(std::move(footprint).error());
    auto field = pcb_file::primary::read_primary_field(document, index, "Reference");
    if (!field) return std::unexpected(std::move(field).error());
    std::string reference = *field ? (*field)->value : std::string();
    if (!references.contains(reference)) continue;
    const auto placement = placements.find(index);
    if (placement == placements.end()) {
      return selection_error("located footprint has no acquired Source transform");
    }
    located[reference].push_back(
        LocatedFootprint{std::move(*footprint), reference, placement->second, std::nullopt, index});
  }
  return located;
}

std::expected<EdgeCutsGraphicIndex, KicadSourceError> index_selected_edge_cuts_graphics(
    const TypedPcbDocument& document, const std::vector<FootprintFeatureSelector>& selectors) {
  EdgeCutsGraphicIndex index;
  if (!has_kind(selectors, FootprintFeatureSelector::Kind::EdgeCutsGeometry)) return index;
  std::set<std::string, std::less<>> wanted;
  for (const auto& selector : selectors) {
    if (selector.kind == FootprintFeatureSelector::Kind::EdgeCutsGeometry) {
      wanted.insert(selector.geometry_id);
    }
  }
  if (!family::has(document.selection, family::kFootprintGraphics)) return index;
  for (const auto& entry : document.footprint_graphics) {
    auto graphic = pcb_file::read_pcb_graphic_form(document.source, entry.form, document.limits);
    if (!graphic) return std::unexpected(std::move(graphic).error());
    if (graphic->layer != "Edge.Cuts" || !graphic->uuid || !wanted.contains(*graphic->uuid)) {
      continue;
    }
    index[entry.footprint_index].push_back(
        std::make_shared<const pcb_file::KicadPcbGraphic>(std::move(*graphic)));
  }
  return index;
}

void resolve_footprint_feature_selector(std::uint64_t selector_index,
                                        const FootprintFeatureSelector& selector,
                                        const FootprintReferenceIndex& footprints,
                                        const EdgeCutsGraphicIndex& graphics,
                                        FootprintFeatureSelection& selection) {
  const bool geometry = selector.kind == FootprintFeatureSelector::Kind::EdgeCutsGeometry;
  const auto blank = [](const std::string& text) {
    return text.size() > kMaxSelectorText || trim_unicode_whitespace(text).empty();
  };
  if (blank(selector.reference) || (geometry && blank(selector.geometry_id))) {
    add_issue(selection, selector_index, 0,
              "Source selector strings must be nonblank and at most 4096 bytes");
    return;
  }
  const auto found = footprints.find(selector.reference);
  if (found == footprints.end() || found->second.empty()) {
    add_issue(selection, selector_index, 1,
              "Exact effective Source footprint reference was not found");
    return;
  }
  if (found->second.size() >= 2) {
    add_issue(selection, selector_index, 2,
              "Multiple Source footprints have this exact effective reference");
    return;
  }
  const LocatedFootprint& footprint = found->second.front();
  FeatureResolution resolution{selector_index, footprint.index, nullptr};
  if (geometry) {
    std::vector<std::shared_ptr<const pcb_file::KicadPcbGraphic>> matches;
    if (const auto owned = graphics.find(footprint.index); owned != graphics.end()) {
      for (const auto& graphic : owned->second) {
        if (graphic->uuid == selector.geometry_id) matches.push_back(graphic);
      }
    }
    if (matches.empty()) {
      add_issue(selection, selector_index, 3,
                "Exact Source geometry token was not found on this footprint's Edge.Cuts members");
      return;
    }
    if (matches.size() >= 2) {
      add_issue(selection, selector_index, 4,
                "Multiple Edge.Cuts members on this footprint have this Source geometry token");
      return;
    }
    resolution.graphic = matches.front();
  }
  selection.resolutions.push_back(std::move(resolution));
  selection.footprints.try_emplace(footprint.index, footprint);
}

std::expected<void, KicadSourceError> attach_selected_footprint_pads(
    const TypedPcbDocument& document, const std::vector<FootprintFeatureSelector>& selectors,
    std::map<std::uint64_t, LocatedFootprint>& footprints) {
  if (!has_kind(selectors, FootprintFeatureSelector::Kind::Pads)) return {};
  std::set<std::string, std::less<>> references;
  for (const auto& selector : selectors) {
    if (selector.kind == FootprintFeatureSelector::Kind::Pads)
      references.insert(selector.reference);
  }
  for (auto& [index, footprint] : footprints) {
    if (references.contains(footprint.reference)) footprint.pads.emplace();
  }
  if (!family::has(document.selection, family::kPads)) return {};
  for (const auto& entry : document.pads) {
    auto pad = pcb_file::read_pcb_pad_form_with_net(document, entry);
    if (!pad) return std::unexpected(std::move(pad).error());
    const auto owner = footprints.find(entry.footprint_index);
    if (owner == footprints.end() || !owner->second.pads) continue;
    if (pad->footprint_index != owner->second.index) {
      return selection_error("Source pad owner and footprint index disagree");
    }
    owner->second.pads->push_back(std::move(*pad));
  }
  return {};
}

std::expected<FootprintFeatureSelection, KicadSourceError> select_footprint_features(
    const TypedPcbDocument& document, const std::vector<FootprintFeatureSelector>& selectors) {
  if (selectors.size() > kMaxSelectors) {
    return selection_error("footprint feature selector count exceeds 4096");
  }
  for (const auto& selector : selectors) {
    if (selector.reference.size() > kMaxSelectorText ||
        selector.geometry_id.size() > kMaxSelectorText) {
      return selection_error("footprint feature selector text exceeds its 4096-byte bound");
    }
  }
  if (auto families = check_footprint_feature_families(document, selectors); !families) {
    return std::unexpected(std::move(families).error());
  }
  std::set<std::string, std::less<>> references;
  for (const auto& selector : selectors) references.insert(selector.reference);
  auto located = locate_selected_footprints(document, references);
  if (!located) return std::unexpected(std::move(located).error());
  auto graphics = index_selected_edge_cuts_graphics(document, selectors);
  if (!graphics) return std::unexpected(std::move(graphics).error());

  FootprintFeatureSelection selection;
  selection.source_sha256 = base::sha256_hex(document.source);
  selection.selectors = selectors;
  for (std::uint64_t i = 0; i < selectors.size(); ++i) {
    resolve_footprint_feature_selector(i, selectors[i], *located, *graphics, selection);
  }
  if (auto pads = attach_selected_footprint_pads(document, selectors, selection.footprints);
      !pads) {
    return std::unexpected(std::move(pads).error());
  }
  return selection;
}

}  // namespace kicad
