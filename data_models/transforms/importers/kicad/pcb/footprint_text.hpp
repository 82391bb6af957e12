#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/footprint.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/footprint_text.hpp"
#include "data_models/model_ops/pcb/authoring/board_items.hpp"
#include "data_models/model_ops/pcb/authoring/board_text_realization.hpp"
#include "data_models/model_ops/pcb/authoring/context.hpp"
#include "data_models/transforms/importers/kicad/pcb/graphics.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_error.hpp"
#include "data_models/transforms/importers/kicad/pcb/text_metrics.hpp"

// Footprint texts and properties authored as literal text: whether the render cache KiCad wrote
// for a text may stand as its glyphs (or the built-in stroke font draws them), and the footprint
// text with its realization added to the definition being built.
namespace kicad_import::footprint_text {

// The owning footprint's placement: millimetres and degrees, each member optional.
struct FootprintPlacement {
  std::optional<double> x;
  std::optional<double> y;
  std::optional<double> angle;
};

struct AdmittedRealization {
  text::TextLayoutStyle style;
  pcb::authoring::TextRealizationRequest realization;
};

// The text's angle reduced to (-90, 90], as KiCad keeps a locked text readable.
double readable_angle(double angle);

// The glyphs of one authored footprint text: its own render cache when the cache provably belongs
// to the literal text, else Newstroke for a single line in the stroke font. An unsupported mapping
// means the text is kept without geometry, its message the reason.
ImportResult<AdmittedRealization> admit_render_cache(
    const kicad::pcb::TypedFootprintText& form, std::string_view source,
    const std::optional<FootprintPlacement>& placement, bool mirror,
    const text::PlotterTextItem& item);

struct RealizedText {
  std::uint64_t fragments = 0;
  std::optional<std::string> reason;  // only for a visible text kept without glyphs
  pcb::authoring::AuthoringHandle text;
};

// The fingerprint of a footprint text's realization input, in the footprint's frame.
std::string footprint_text_fingerprint(const pcb::PcbLocalText& text,
                                       const pcb::authoring::TextRealizationRequest& input,
                                       const std::optional<std::string>& font_digest);

// Adds the text (with `binding`) and, when one is admitted, its realization to the footprint.
ImportResult<RealizedText> realize_footprint_text(
    pcb::authoring::PcbFootprintBuilder& footprint, const kicad::pcb::TypedFootprintText& form,
    pcb::PcbTextBinding binding, std::string_view source,
    const std::optional<FootprintPlacement>& placement, bool mirror,
    const graphics::LocalLayerMap& layers);

}  // namespace kicad_import::footprint_text
