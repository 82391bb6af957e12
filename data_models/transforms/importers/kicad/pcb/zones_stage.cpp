#include <memory>
#include <utility>

#include "data_models/transforms/importers/kicad/pcb/source_facts.hpp"
#include "data_models/transforms/importers/kicad/pcb/stages.hpp"
#include "data_models/transforms/importers/kicad/pcb/zones.hpp"

namespace kicad_import::stages {

ImportStatus zones(ImportSession& session) {
  const NetMaps nets{&session.net_ids_by_code, &session.net_ids_by_name};
  auto outcome = zones::import_zones(*session.board, session.source_facts->document,
                                     session.layer_ids_by_name, nets);
  if (!outcome) return std::unexpected(std::move(outcome).error());
  for (std::string& text : outcome->limitations) session.limitations.push_back(std::move(text));
  outcome->limitations.clear();
  for (pcb::PcbImportDiagnostic& diagnostic : outcome->diagnostics) {
    session.diagnostics.push_back(std::move(diagnostic));
  }
  outcome->diagnostics.clear();
  session.counts.pours = outcome->counts.pours;
  session.counts.pour_fragments = outcome->counts.fill_fragments;
  session.zone_counts.graphics = outcome->counts.artwork_regions;
  session.zone_outcome = std::make_unique<zones::ZoneImportOutcome>(std::move(*outcome));
  return {};
}

}  // namespace kicad_import::stages
