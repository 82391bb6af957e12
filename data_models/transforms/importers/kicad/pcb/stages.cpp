#include "data_models/transforms/importers/kicad/pcb/stages.hpp"

#include <utility>

#include "data_models/transforms/importers/kicad/pcb/components_stage.hpp"
#include "data_models/transforms/importers/kicad/pcb/pad_import.hpp"

namespace kicad_import::stages {

ImportStatus source_context(ImportSession& session) {
  auto facts = pad_import::acquire_source_facts(session.inputs->board_text, session.diagnostics);
  if (!facts) return std::unexpected(std::move(facts).error());
  session.retention_policy = facts->retention_policy;
  session.source_facts = std::make_unique<pad_import::SourceFacts>(std::move(*facts));
  return {};
}

ImportStatus construction(ImportSession& session) {
  auto built = pad_import::import_board_construction(*session.source_facts, session.allocator,
                                                     session.diagnostics);
  if (!built) return std::unexpected(std::move(built).error());
  session.board.emplace(std::move(built->board));
  session.layer_receipts = std::move(built->layer_receipts);
  session.construction_limitations = std::move(built->limitations);
  session.layer_ids_by_name = std::move(built->layer_ids_by_name);
  session.layer_keys_by_name = std::move(built->layer_keys_by_name);
  return {};
}

ImportStatus connectivity_defaults(ImportSession& session) {
  auto nets = pad_import::import_nets(*session.board, *session.source_facts,
                                      session.inputs->project_text, session.diagnostics);
  if (!nets) return std::unexpected(std::move(nets).error());
  session.net_ids_by_code = std::move(nets->net_ids_by_code);
  session.net_ids_by_name = std::move(nets->net_ids_by_name);
  session.nets_limitations = std::move(nets->limitations);
  return {};
}

ImportStatus components(ImportSession& session, ComponentStageObservation* observation) {
  return pad_import::import_components(session, observation);
}

ImportStatus remaining_relationships(ImportSession& session) {
  return pad_import::request_pad_land_presence(session);
}

}  // namespace kicad_import::stages
