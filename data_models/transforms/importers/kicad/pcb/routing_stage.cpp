#include <utility>

#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/board_plotter_ir.hpp"
#include "data_models/transforms/importers/kicad/pcb/affected_pads.hpp"
#include "data_models/transforms/importers/kicad/pcb/routes.hpp"
#include "data_models/transforms/importers/kicad/pcb/stages.hpp"
#include "data_models/transforms/importers/kicad/pcb/vias.hpp"

namespace kicad_import::stages {

ImportStatus routing(ImportSession& session) {
  const NetMaps nets{&session.net_ids_by_code, &session.net_ids_by_name};
  auto routes =
      import_routes(*session.board, *session.source_facts, session.layer_ids_by_name, nets);
  if (!routes) return std::unexpected(std::move(routes).error());
  for (pcb::PcbImportDiagnostic& diagnostic : routes->diagnostics) {
    session.diagnostics.push_back(std::move(diagnostic));
  }
  if (!session.source_plot) {
    return std::unexpected(
        KicadImportError::invalid_input("components acquire Source import facts"));
  }
  auto affected = pad_import::map_affected_source_vias(session.source_plot->via_layer_sets,
                                                       session.source_facts->vias);
  if (!affected) return std::unexpected(std::move(affected).error());
  auto vias = vias::import_vias(*session.board, *session.source_facts, session.layer_ids_by_name,
                                *affected, nets);
  if (!vias) return std::unexpected(std::move(vias).error());
  for (std::string& text : vias->limitations) session.limitations.push_back(std::move(text));
  for (pcb::PcbImportDiagnostic& diagnostic : vias->diagnostics) {
    session.diagnostics.push_back(std::move(diagnostic));
  }
  for (auto& request : vias->land_presence_requests) {
    session.land_presence_requests.push_back(std::move(request));
  }
  for (ViaReceipt& receipt : vias->receipts) session.via_receipts.push_back(std::move(receipt));
  session.counts.routes = routes->retained;
  session.counts.vias = vias->count;
  return {};
}

}  // namespace kicad_import::stages
