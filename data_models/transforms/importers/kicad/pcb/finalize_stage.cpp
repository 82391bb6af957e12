#include "data_models/transforms/importers/kicad/pcb/finalize_stage.hpp"

#include <unordered_map>
#include <utility>
#include <variant>

#include "data_models/model_ops/pcb/authoring/land_presence_resolution.hpp"
#include "data_models/model_ops/pcb/authoring/pour_cache.hpp"
#include "data_models/model_ops/pcb/reference_points.hpp"
#include "data_models/transforms/importers/kicad/pcb/stages.hpp"

namespace kicad_import::land_presence {

namespace {

KicadImportError authoring_text(std::string text) {
  return KicadImportError::authoring(pcb::authoring::BoardAuthoringError::message(std::move(text)));
}

bool has_board_centroid(const pcb::PcbBoard& board) {
  if (!board.reference_geometry) return false;
  for (const pcb::PcbReferenceGeometry& geometry : *board.reference_geometry) {
    const auto* point = std::get_if<pcb::PcbReferencePoint>(&geometry.as_variant());
    if (point && point->role == pcb::PcbReferencePointRole::centroid) return true;
  }
  return false;
}

const geom::GeomPlanarRegion* profile_region(const pcb::PcbBoard& board) {
  const auto& profile = board.construction.profile;
  if (!profile) return nullptr;
  const auto* record = std::get_if<pcb::PcbProfile>(&*profile);
  return record && record->region ? &*record->region : nullptr;
}

ImportStatus add_board_centroid(pcb::authoring::PcbBoardBuilder& board) {
  if (has_board_centroid(board.board)) return {};
  const geom::GeomPlanarRegion* region = profile_region(board.board);
  if (!region) return {};
  auto point = pcb::reference_points::derive_board_centroid_point(*region);
  if (!point) return std::unexpected(authoring_text(std::move(point).error()));
  if (!*point) return {};
  pcb::authoring::add_reference_point(board, {.role = (*point)->role,
                                              .point = (*point)->point,
                                              .generated = (*point)->generated,
                                              .metadata = std::move((*point)->metadata)});
  return {};
}

// The fills the zone stage selected, re-qualified; each withdrawn one is reported and taken out of
// the zone counts.
ImportStatus apply_selected_zone_caches(pcb::authoring::PcbBoardBuilder& board,
                                        std::vector<pcb::PcbImportDiagnostic>& diagnostics,
                                        zones::ZoneImportOutcome& zones,
                                        std::vector<std::string>& limitations) {
  std::vector<pcb::UuidV7> selected;
  selected.reserve(zones.realized_fills.size());
  std::unordered_map<pcb::UuidV7, const zones::RealizedZoneFill*, pcb::authoring::UuidHash> pending;
  for (const zones::RealizedZoneFill& fill : zones.realized_fills) {
    selected.push_back(fill.realization);
    pending.emplace(fill.realization, &fill);
  }
  auto registration = pcb::pour_cache::register_acquired_cache_receipts(board.board, selected);
  if (!registration)
    return std::unexpected(KicadImportError::authoring(std::move(registration).error()));
  for (const auto& [id, reason] : registration->declined) {
    const zones::RealizedZoneFill& fill = *pending.at(id);
    pcb::PcbImportDiagnostic diagnostic = fill.diagnostic;
    diagnostic.message = std::string(kWithdrawnFillMessage) + reason;
    diagnostics.push_back(std::move(diagnostic));
    limitations.push_back("zone " + std::to_string(fill.zone_index) + ": " + reason +
                          "; authored intent retained, cached fill omitted");
    zones.counts.pours -= 1;
    zones.counts.fill_fragments -= fill.fragments;
  }
  return {};
}

}  // namespace

ImportResult<std::vector<pcb::PcbImportDiagnostic>> finalize_imported_land_presence(
    pcb::authoring::PcbBoardBuilder& board, std::vector<pcb::PcbImportDiagnostic> diagnostics,
    std::span<const pcb::authoring::LandPresenceRequest> requests, zones::ZoneImportOutcome& zones,
    std::vector<std::string>& limitations) {
  TARN_TRY_STATUS(add_board_centroid(board));
  auto resolved = pcb::land_presence::resolve_land_presence(std::move(board.board), requests);
  if (!resolved) return std::unexpected(authoring_text(std::move(resolved).error()));
  board.board = std::move(*resolved);
  TARN_TRY_STATUS(apply_selected_zone_caches(board, diagnostics, zones, limitations));
  auto normalized = pcb::normalize_import_diagnostics(std::move(diagnostics));
  if (!normalized)
    return std::unexpected(KicadImportError::invalid_input(std::move(normalized).error()));
  return std::move(*normalized);
}

}  // namespace kicad_import::land_presence

namespace kicad_import::stages {

ImportStatus finalize(ImportSession& session) {
  zones::ZoneImportOutcome no_zones;
  zones::ZoneImportOutcome& zone_outcome = session.zone_outcome ? *session.zone_outcome : no_zones;
  auto diagnostics = land_presence::finalize_imported_land_presence(
      *session.board, std::move(session.diagnostics), session.land_presence_requests, zone_outcome,
      session.limitations);
  if (!diagnostics) return std::unexpected(std::move(diagnostics).error());
  session.diagnostics = std::move(*diagnostics);
  if (session.zone_outcome) {
    session.counts.pours = zone_outcome.counts.pours;
    session.counts.pour_fragments = zone_outcome.counts.fill_fragments;
  }
  return {};
}

}  // namespace kicad_import::stages
