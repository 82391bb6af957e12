#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"
#include "data_models/model_ops/pcb/authoring/authoring_error.hpp"

// The checks that guard authored padstacks, cuts, text realization fragments and graphics, and the
// builder of a footprint-local padstack cut. Each check reads its input, changes nothing and
// returns the first failure it meets; a kernel rejection's own text is replaced by the check's.
namespace pcb::authoring {

// The cut of a padstack request; lengths in nanometres, rotations in degrees.
struct DrillCutRequest {
  PcbHoleProcess process = PcbHoleProcess::mechanical;
  std::int64_t dia_nm = 0;
};
struct SlotCutRequest {
  PcbHoleProcess process = PcbHoleProcess::mechanical;
  std::int64_t length_nm = 0;
  std::int64_t tool_diameter_nm = 0;
  double rot_deg = 0;
};
struct SquareCutRequest {
  PcbHoleProcess process = PcbHoleProcess::mechanical;
  std::int64_t side_nm = 0;
  double rot_deg = 0;
};
struct RoutedCutRequest {
  PcbHoleProcess process = PcbHoleProcess::mechanical;
  geom::GeomPath2D path{};
  std::optional<std::int64_t> tool_diameter_nm{};
  double rot_deg = 0;
};
using PadstackCutRequest =
    std::variant<DrillCutRequest, SlotCutRequest, SquareCutRequest, RoutedCutRequest>;

// A land or no-land entry of a padstack request: the padstack layer record, whose identity is
// given when the layer is authored.
using PadstackLandRequest = PcbPadstackLayer;

// A padstack before authoring gives it its identities and keys: its layer entries, outer-layer
// policies, plating, optional cut, name and evidence maps.
struct PadstackRequest {
  std::optional<PadstackCutRequest> cut{};
  std::vector<PadstackLandRequest> layers{};
  std::vector<PcbPadstackOuterLayer> outer_layers{};
  std::optional<std::string> name{};
  std::optional<PcbHolePlating> plating{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
};
using PadstackRecipe = PadstackRequest;

// One fragment of a text realization before it gets its identity, layer and coordinate frame.
struct TextFragmentDraft {
  std::variant<geom::GeomArea2D, geom::GeomSweptPath2D> geometry{};
  PcbRealizationPurpose purpose = PcbRealizationPurpose::glyph;
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
  // How the piece meets what lies under it: "clear" for the glyphs of a knockout text. The model
  // keeps it once per text, as the text style's composite, so a clearing piece needs a clearing
  // text and the other way round.
  gfx::GfxComposite composite = gfx::GfxComposite::set;
};

AuthoringStatus validate_padstack(const PadstackRequest& request);

// The footprint-local cut of a checked request, spanning "copper.top" to "copper.bottom". The key
// must be a dotted key and a drill diameter positive; both are the caller's invariants.
PcbLocalPadstackCut build_padstack_cut(const PadstackCutRequest& cut, std::string cut_key);

// The copper layer keys as padstack layer keys, in order; the first that is not one refuses with
// "copper layer key is not padstack-safe".
AuthoringResult<std::vector<PcbPadstackLayerKey>> padstack_keys_from_copper_keys(
    const std::vector<std::string>& copper_keys);

AuthoringResult<std::vector<TextFragmentDraft>> validate_text_fragments(
    std::vector<TextFragmentDraft> fragments, gfx::GfxComposite text_composite);

AuthoringResult<geom::GeomArea2D> validate_graphic_area(geom::GeomArea2D area);

AuthoringResult<geom::GeomSweptPath2D> validate_graphic_swept_path(geom::GeomSweptPath2D path,
                                                                   bool copper_bound);

}  // namespace pcb::authoring
