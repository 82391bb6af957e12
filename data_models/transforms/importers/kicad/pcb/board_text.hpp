#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/graphic.hpp"
#include "data_models/model_ops/pcb/authoring/board_items.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_json.hpp"
#include "data_models/transforms/importers/kicad/pcb/text_metrics.hpp"
#include "data_models/transforms/importers/pcb_support/import_diagnostics.hpp"

// The board text stage: every free board text (gr_text) becomes a board text, realized from the
// render cache KiCad saved with it, drawn in Newstroke, bound as authored multiline text, kept
// without geometry or left out, each decision that loses something noted.
namespace kicad_import::text {

// The limitation notes of board texts left without (some of) their geometry.
struct BoardTextOmissionNotes {
  std::vector<std::string> notes;
  std::uint64_t omitted = 0;
  // Appends "Board text graphic {index}: {reason}." and counts it.
  void record(std::uint64_t index, std::string_view reason);
};

struct BoardTextImportOutcome {
  std::vector<std::string> limitations;
  std::vector<pcb::PcbImportDiagnostic> diagnostics;
  std::uint64_t bound = 0;
  std::uint64_t realized = 0;
  std::uint64_t fragments = 0;
  std::uint64_t noted = 0;
};

// The board's texts against the plotter's text records.
ImportResult<BoardTextImportOutcome> import_board_text(
    pcb::authoring::PcbBoardBuilder& board, const kicad::TypedPcbDocument& document,
    std::span<const kicad::BoardTextPlot> plots,
    const import_hashmap::TextKeyedMap<pcb::UuidV7>& layers);

// Source UUID to the one plot record made from that text; records without a UUID are left out,
// a repeated UUID is invalid input.
ImportResult<std::unordered_map<std::string_view, const kicad::BoardTextPlot*>>
index_text_plot_records(std::span<const kicad::BoardTextPlot> plots);

// The glyph areas of a render cache, polygon by polygon, holes bridged into their outlines.
ImportResult<std::vector<pcb::authoring::TextFragmentDraft>> board_render_cache_fragments(
    const RetainedRenderCache& cache);

pcb::PcbImportDiagnostic render_cache_omitted_diagnostic(
    const kicad::pcb_file::KicadBoardText& text, std::uint64_t index, std::string_view layer);

// The text record of a board text: canonical placement, layout and style, binding and evidence.
ImportResult<pcb::authoring::TextRequest> import_text_item(
    const kicad::pcb_file::KicadBoardText& text);

// Binds the text as authored text without geometry on its own layer.
ImportStatus retain_board_text(pcb::authoring::PcbBoardBuilder& board,
                               const kicad::pcb_file::KicadBoardText& text,
                               const import_hashmap::TextKeyedMap<pcb::UuidV7>& layers);

}  // namespace kicad_import::text
