#include <utility>

#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/board_plotter_ir.hpp"
#include "data_models/transforms/importers/kicad/pcb/board_graphics.hpp"
#include "data_models/transforms/importers/kicad/pcb/board_text.hpp"
#include "data_models/transforms/importers/kicad/pcb/dimensions.hpp"
#include "data_models/transforms/importers/kicad/pcb/source_facts.hpp"
#include "data_models/transforms/importers/kicad/pcb/stages.hpp"
#include "data_models/transforms/importers/kicad/pcb/zone_artwork.hpp"

namespace kicad_import::stages {

namespace {

template <class T>
void append(std::vector<T>& to, std::vector<T>& from) {
  for (T& item : from) to.push_back(std::move(item));
  from.clear();
}

}  // namespace

ImportStatus artwork(ImportSession& session) {
  TARN_TRY_STATUS(pad_import::require_qualified_retention_policy(session.retention_policy));
  if (!session.source_plot) {
    return std::unexpected(
        KicadImportError::invalid_input("components acquire Source import facts"));
  }
  const NetMaps nets{&session.net_ids_by_code, &session.net_ids_by_name};
  const kicad::TypedPcbDocument& document = session.source_facts->document;
  auto graphics = pad_import::import_board_graphics(
      *session.board, document, session.source_plot->board_graphics, session.layer_ids_by_name,
      nets, session.diagnostics);
  if (!graphics) return std::unexpected(std::move(graphics).error());
  auto texts = text::import_board_text(*session.board, document, session.source_plot->board_texts,
                                       session.layer_ids_by_name);
  if (!texts) return std::unexpected(std::move(texts).error());
  append(session.limitations, texts->limitations);
  append(session.diagnostics, texts->diagnostics);
  TARN_TRY_STATUS(
      pad_import::import_dimensions(*session.board, document, session.layer_ids_by_name));
  std::uint64_t zone_artwork = 0;
  if (session.zone_outcome) {
    auto artwork = zones::import_zone_artwork_items(
        *session.board, session.zone_outcome->artwork_candidates, session.layer_ids_by_name, nets);
    if (!artwork) return std::unexpected(std::move(artwork).error());
    append(session.limitations, artwork->limitations);
    append(session.diagnostics, artwork->diagnostics);
    zone_artwork = artwork->counts.artwork_regions;
  }
  session.artwork_counts.graphics = *graphics + zone_artwork;
  session.artwork_counts.texts = texts->bound;
  session.artwork_counts.text_fragments = texts->fragments;
  return {};
}

}  // namespace kicad_import::stages
