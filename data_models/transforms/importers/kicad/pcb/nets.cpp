#include <set>
#include <utility>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/graphic.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/read_pcb.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/track.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/zone.hpp"
#include "data_models/model_ops/pcb/authoring/netclasses.hpp"
#include "data_models/transforms/importers/kicad/pcb/pad_import.hpp"
#include "data_models/transforms/importers/kicad/pcb/project.hpp"
#include "data_models/transforms/importers/kicad/pcb/units.hpp"

namespace kicad_import::pad_import {

namespace {

namespace family = kicad::family;

template <class T>
ImportResult<T> read(std::expected<T, kicad::KicadSourceError> value) {
  if (!value) return std::unexpected(KicadImportError::from_source_error(std::move(value).error()));
  return std::move(*value);
}

ImportStatus register_declared_nets(pcb::authoring::PcbBoardBuilder& board,
                                    const kicad::TypedPcbDocument& document, NetsImport& out) {
  std::set<std::int64_t> seen_codes;
  for (const kicad::ProjectedForm& form : document.nets) {
    auto declaration = read(kicad::read_pcb_net_form(document.source, form));
    if (!declaration) return std::unexpected(std::move(declaration).error());
    if (!seen_codes.insert(declaration->code).second) {
      return std::unexpected(KicadImportError::invalid_input("duplicate net code"));
    }
    if (declaration->code == 0 && declaration->name.empty()) continue;
    if (declaration->code <= 0 || declaration->name.empty() ||
        out.net_ids_by_name.contains(declaration->name)) {
      return std::unexpected(KicadImportError::invalid_input("invalid or duplicate named net"));
    }
    const pcb::UuidV7 id = board.allocator().next();
    board.append_net(pcb::PcbNet{.id = id, .name = declaration->name});
    out.net_ids_by_code.emplace(declaration->code, id);
    out.net_ids_by_name.emplace(std::move(declaration->name), id);
  }
  return {};
}

// Gives every net reference of the board's items to ensure_referenced_net, in the fixed order:
// pads, then segments, arc tracks, vias, zones and net-carrying graphics of the families read.
ImportStatus register_referenced_nets(pcb::authoring::PcbBoardBuilder& board,
                                      const SourceFacts& facts, NetsImport& out) {
  const kicad::TypedPcbDocument& document = facts.document;
  const std::string_view source = document.source;
  const kicad::PcbReadLimits& limits = document.limits;
  const auto ensure = [&](const kicad::PcbNetRef& reference) {
    ensure_referenced_net(reference, out.net_ids_by_name, board);
  };
  const auto completed = [&](const kicad::PcbNetRef& reference) {
    return kicad::resolve_pcb_net_ref(document.net_table, reference);
  };
  for (const auto& pads : facts.pads_by_footprint) {
    for (const kicad::pcb_file::TypedPad& pad : pads) ensure(pad.net);
  }
  if (family::has(document.selection, family::kSegments)) {
    for (const kicad::ProjectedForm& form : document.segments) {
      auto segment = read(kicad::pcb_file::read_pcb_segment_form(source, form, limits));
      if (!segment) return std::unexpected(std::move(segment).error());
      ensure(completed(segment->net));
    }
  }
  if (family::has(document.selection, family::kArcs)) {
    for (const kicad::ProjectedForm& form : document.arcs) {
      auto arc = read(kicad::pcb_file::read_pcb_arc_track_form(source, form, limits));
      if (!arc) return std::unexpected(std::move(arc).error());
      ensure(completed(arc->net));
    }
  }
  // The source facts already hold every via read from its form with its net completed.
  if (family::has(document.selection, family::kVias)) {
    for (const kicad::pcb_file::TypedVia& via : facts.vias) ensure(via.net);
  }
  if (family::has(document.selection, family::kZones)) {
    for (const kicad::ProjectedForm& form : document.zones) {
      auto zone = read(kicad::pcb_file::read_pcb_zone_form(source, form, limits));
      if (!zone) return std::unexpected(std::move(zone).error());
      ensure(completed(zone->net));
    }
  }
  if (family::has(document.selection, family::kGraphics)) {
    for (const kicad::ProjectedForm& form : document.graphics) {
      auto graphic = read(kicad::pcb_file::read_pcb_graphic_form(source, form, limits));
      if (!graphic) return std::unexpected(std::move(graphic).error());
      if (graphic->net) ensure(*graphic->net);
    }
  }
  return {};
}

ImportStatus add_solder_mask_rule(pcb::authoring::PcbBoardBuilder& board,
                                  const SourceFacts& facts) {
  auto clearance = mm_to_nm(facts.general.pad_to_mask_clearance);
  if (!clearance) return std::unexpected(std::move(clearance).error());
  auto tenting = read(kicad::pcb_file::setup::read_setup_tenting(facts.document));
  if (!tenting) return std::unexpected(std::move(tenting).error());
  if (*clearance == 0 && !*tenting) return {};
  const auto flag = [](kicad::pcb_file::setup::PcbTentingSide side) -> std::optional<bool> {
    if (side == kicad::pcb_file::setup::PcbTentingSide::Unspecified) return std::nullopt;
    return side == kicad::pcb_file::setup::PcbTentingSide::Yes;
  };
  pcb::PcbRuleConstraint constraint{};
  constraint.constraint_kind = pcb::PcbConstraintKind::solderMaskExpansion;
  constraint.top_expansion_nm = *clearance;
  constraint.bottom_expansion_nm = *clearance;
  if (*tenting) {
    constraint.is_tenting_top = flag((*tenting)->front);
    constraint.is_tenting_bottom = flag((*tenting)->back);
  }
  constraint.use_separate_expansions = false;
  constraint.id = board.allocator().next();
  pcb::PcbRule rule{};
  rule.id = board.allocator().next();
  rule.rule_kind = pcb::PcbRuleKind::solderMaskExpansion;
  rule.enabled = true;
  rule.priority = 0;
  rule.constraints = std::vector<pcb::PcbRuleConstraint>{std::move(constraint)};
  if (!board.board.rules) board.board.rules.emplace();
  board.board.rules->push_back(std::move(rule));
  return {};
}

}  // namespace

void ensure_referenced_net(const kicad::PcbNetRef& reference,
                           import_hashmap::TextKeyedMap<pcb::UuidV7>& net_ids_by_name,
                           pcb::authoring::PcbBoardBuilder& board) {
  if (reference.code) return;
  if (!reference.name || reference.name->empty()) return;
  if (net_ids_by_name.contains(*reference.name)) return;
  const pcb::UuidV7 id = pcb::authoring::add_named_net(board, *reference.name);
  net_ids_by_name.emplace(*reference.name, id);
}

ImportResult<NetsImport> import_nets(pcb::authoring::PcbBoardBuilder& board,
                                     const SourceFacts& facts,
                                     std::optional<std::string_view> project_text,
                                     std::vector<pcb::PcbImportDiagnostic>& diagnostics) {
  TARN_TRY_STATUS(require_qualified_retention_policy(facts.retention_policy));
  NetsImport out;
  TARN_TRY_STATUS(register_declared_nets(board, facts.document, out));
  TARN_TRY_STATUS(register_referenced_nets(board, facts, out));
  auto classes = project::import_project_netclasses(board, project_text);
  if (!classes) return std::unexpected(std::move(classes).error());
  for (pcb::PcbImportDiagnostic& diagnostic : classes->diagnostics) {
    diagnostics.push_back(std::move(diagnostic));
  }
  out.limitations = std::move(classes->limitations);
  TARN_TRY_STATUS(add_solder_mask_rule(board, facts));
  return out;
}

}  // namespace kicad_import::pad_import
