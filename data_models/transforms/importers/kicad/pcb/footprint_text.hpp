#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/footprint.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/footprint_text.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/board_plotter_ir.hpp"
#include "data_models/model_ops/pcb/authoring/board_items.hpp"
#include "data_models/model_ops/pcb/authoring/board_text_realization.hpp"
#include "data_models/model_ops/pcb/authoring/context.hpp"
#include "data_models/transforms/importers/kicad/pcb/graphics.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_error.hpp"
#include "data_models/transforms/importers/kicad/pcb/text_metrics.hpp"
#include "data_models/transforms/importers/pcb_support/import_diagnostics.hpp"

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

// ---- Binding and retention of authored texts ------------------------------------------------

enum class FieldAlias : std::uint8_t { None, Designator, Value };

// A text holding "${", "%R" or "%V" is kept as a KiCad source expression, any other as user text;
// a whole-text "%R" or "${REFERENCE}" names the designator, "%V" or "${VALUE}" the value.
struct ClassifiedText {
  pcb::PcbTextBinding binding;
  bool expression = false;
  FieldAlias alias = FieldAlias::None;
};
ClassifiedText classify_authored_text(std::string_view text);

// A realization that shows what one occurrence's text resolves to: attached to that occurrence's
// component, not to the shared definition. `text` is the text's identity in the definition built
// for the occurrence.
struct OccurrenceRealization {
  pcb::authoring::TextRealizationRequest input;
  pcb::UuidV7 text{};
};

// What the footprint text import leaves for the import report.
struct FootprintTextImportOutcome {
  std::vector<OccurrenceRealization> occurrence_realizations;
  std::vector<std::string> limitations;
  std::vector<pcb::PcbImportDiagnostic> diagnostics;
  std::uint64_t texts = 0;
  std::uint64_t realized_texts = 0;
  std::uint64_t fragments = 0;
  std::uint64_t limitation_count = 0;
};

// A text imported without glyphs: a limitation and a KICAD_TEXT_REALIZATION_OMITTED diagnostic
// (nothing for an empty text).
void retain_authored_text_without_realization(FootprintTextImportOutcome& outcome,
                                              const kicad::pcb::TypedFootprintText& text,
                                              std::string_view item_name, std::uint64_t index,
                                              std::string reason);

// A user text left out: "Footprint <footprint> user text <index>: <reason>.", counted.
void note_user_text_limitation(FootprintTextImportOutcome& outcome,
                               const kicad::pcb::TypedFootprintText& form, std::uint64_t index,
                               std::string_view reason);

// ---- The footprint's user texts ----------------------------------------------------------------

// The canonical point of a plotted position in the footprint frame (nanometres, Y down).
ImportResult<geom::KernelPoint> plotted_position_to_local(std::int64_t x, std::int64_t y,
                                                          bool mirror);

// The binding a graphical property's name gives: the designator, value or comment field, else a
// local parameter of that name.
ImportResult<pcb::PcbTextBinding> property_binding(const kicad::pcb::TypedFootprintText& form);

// A property's text item from its own form (position and sizes in nanometres, source
// orientation), centred whatever its justify tokens say.
ImportResult<text::PlotterTextItem> property_plotter_text_item(
    const kicad::pcb::TypedFootprintText& form);

// Stores the property's own render cache in `item`, localized to the footprint, when the cache
// provably shows the item's text; else the refusal.
ImportStatus admit_property_source_cache(const kicad::pcb::TypedFootprintText& form,
                                         text::PlotterTextItem& item,
                                         const std::optional<FootprintPlacement>& placement,
                                         std::string_view source);

struct FootprintTextSource {
  std::span<const kicad::pcb::TypedFootprintText> texts;
  // The property forms and the primary field forms (Reference, Value, Description) as the
  // primary-field reader chose them, and the board file's version that names the primary fields.
  std::span<const kicad::pcb::TypedFootprintProperty> properties;
  std::span<const kicad::pcb::TypedFootprintText> primary_fields;
  std::int64_t file_version = 0;
  const kicad::pcb::TypedFootprint* footprint = nullptr;
  std::string_view board_source;
  const kicad::FootprintPlotEntry* plotted = nullptr;  // none when the plotter did not draw it
  bool mirror = false;
  const graphics::LocalLayerMap* layers = nullptr;
};

// Every user text of one footprint into the definition being built, in file order: with its own
// glyphs where the source supports them without guessing, else kept without glyphs (noted) or
// left out (a limitation).
ImportResult<FootprintTextImportOutcome> import_footprint_texts(
    pcb::authoring::PcbFootprintBuilder& footprint, const FootprintTextSource& source);

}  // namespace kicad_import::footprint_text
