#include "data_models/transforms/importers/kicad/pcb/source_facts.hpp"

#include <array>
#include <utility>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/primary/primary.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/read_pcb.hpp"

namespace kicad_import {

kicad::PcbReadLimits import_read_limits() { return kicad::PcbReadLimits{}; }

}  // namespace kicad_import

namespace kicad_import::pad_import {

namespace {

namespace primary = kicad::pcb_file::primary;

template <class T>
ImportResult<T> read(std::expected<T, kicad::KicadSourceError> value) {
  if (!value) return std::unexpected(KicadImportError::from_source_error(std::move(value).error()));
  return std::move(*value);
}

// Appends the reading of each entry to the list of its owning footprint.
template <class Reader, class Item>
ImportStatus group_by_owner(const std::vector<kicad::PcbFootprintChildEntry>& entries,
                            std::vector<std::vector<Item>>& lists, std::string_view absent,
                            Reader reader) {
  for (const kicad::PcbFootprintChildEntry& entry : entries) {
    if (entry.footprint_index >= lists.size()) {
      return std::unexpected(KicadImportError::invalid_input(std::string(absent)));
    }
    auto item = read(reader(entry));
    if (!item) return std::unexpected(std::move(item).error());
    lists[entry.footprint_index].push_back(std::move(*item));
  }
  return {};
}

pcb::PcbImportDiagnostic primary_graphic_omitted(std::size_t footprint, std::string_view role,
                                                 const kicad::KicadSourceError& error) {
  pcb::PcbImportDiagnostic diagnostic;
  diagnostic.code = "KICAD_TEXT_REALIZATION_OMITTED";
  diagnostic.severity = pcb::PcbImportSeverity::Warning;
  diagnostic.disposition = pcb::PcbImportDisposition::Recovered;
  diagnostic.outcome = pcb::PcbImportOutcome::Omitted;
  diagnostic.source_kind = "kicad.footprint.text_realization";
  diagnostic.message =
      "Effective primary graphic omitted; scalar value retained: " + error.to_string();
  diagnostic.authored_locator = "primary:" + std::to_string(footprint) + ":" + std::string(role);
  return diagnostic;
}

std::uint8_t role_index(primary::PrimaryRole role) {
  switch (role) {
    case primary::PrimaryRole::Reference:
      return kPrimaryRoleReference;
    case primary::PrimaryRole::Description:
      return kPrimaryRoleDescription;
    case primary::PrimaryRole::Value:
      break;
  }
  return kPrimaryRoleValue;
}

// The primary fields of footprint `index`: the scalar of each role and the effective field of
// each role, in the order Reference, Value, Description. The board's file version is read once
// by the caller rather than once per footprint.
ImportStatus read_primary_fields(SourceFacts& facts, std::size_t index,
                                 std::vector<pcb::PcbImportDiagnostic>& diagnostics) {
  const kicad::TypedPcbDocument& document = facts.document;
  const std::int64_t version = facts.general.version;
  auto forms = read(primary::select_primary_source_forms(document, index));
  if (!forms) return std::unexpected(std::move(forms).error());
  auto events = read(primary::collect_primary_events(document, *forms, version));
  if (!events) return std::unexpected(std::move(events).error());

  std::map<std::string, std::string> scalars;
  std::vector<kicad::pcb_file::TypedFootprintText> texts;
  std::vector<PrimaryMark> marks;
  constexpr std::array<primary::PrimaryRole, 3> kRoles = {primary::PrimaryRole::Reference,
                                                          primary::PrimaryRole::Value,
                                                          primary::PrimaryRole::Description};
  for (const primary::PrimaryRole role : kRoles) {
    const std::string_view name = primary::role_name(role);
    std::vector<primary::PrimaryFieldEvent> of_role;
    for (const primary::PrimaryFieldEvent& event : *events) {
      if (event.record.name != name) continue;
      of_role.push_back(event);
      scalars[std::string(name)] = event.record.value;
    }
    auto outcome = primary::fold_effective_primary_field(
        document.source, of_role, facts.footprints[index], version, name, document.limits);
    if (!outcome) {
      if (!primary::is_not_qualified(outcome.error())) {
        return std::unexpected(KicadImportError::from_source_error(std::move(outcome).error()));
      }
      diagnostics.push_back(primary_graphic_omitted(index, name, outcome.error()));
      continue;
    }
    if (!*outcome) continue;
    const kicad::pcb_file::TypedFootprintText& text = **outcome;
    // A field the source never places (the legacy scalar description) is never drawn either.
    const bool hidden = text.hide || text.effects.hide || !text.placement_complete;
    marks.push_back({.mark = hidden ? kPrimaryMarkHidden : kPrimaryMarkVisible,
                     .role_index = role_index(role)});
    texts.push_back(std::move(**outcome));
  }

  kicad::pcb_file::TypedFootprint& footprint = facts.footprints[index];
  const auto reference = scalars.find("Reference");
  footprint.reference =
      reference == scalars.end() ? std::nullopt : std::optional<std::string>(reference->second);
  const auto value = scalars.find("Value");
  footprint.value =
      value == scalars.end() ? std::nullopt : std::optional<std::string>(value->second);
  facts.primary_scalars_by_footprint.push_back(std::move(scalars));
  facts.primary_texts_by_footprint.push_back(std::move(texts));
  facts.primary_marks_by_footprint.push_back(std::move(marks));
  return {};
}

}  // namespace

ImportResult<SourceFacts> acquire_source_facts(std::string_view source,
                                               std::vector<pcb::PcbImportDiagnostic>& diagnostics) {
  const kicad::PcbReadLimits limits = import_read_limits();
  auto document = read(kicad::read_kicad_pcb(source, limits, kicad::family::kAll));
  if (!document) return std::unexpected(std::move(document).error());
  SourceFacts facts;
  facts.document = std::move(*document);
  const kicad::TypedPcbDocument& doc = facts.document;

  auto general = read(kicad::pcb_file::read_pcb_general_settings(doc));
  if (!general) return std::unexpected(std::move(general).error());
  facts.general = std::move(*general);

  facts.footprints.reserve(doc.footprints.size());
  for (const kicad::PcbFootprintEntry& entry : doc.footprints) {
    auto footprint = read(kicad::pcb_file::read_footprint_form(doc.source, entry, doc.limits));
    if (!footprint) return std::unexpected(std::move(footprint).error());
    facts.footprints.push_back(std::move(*footprint));
  }
  const std::size_t owners = facts.footprints.size();
  facts.pads_by_footprint.resize(owners);
  facts.graphics_by_footprint.resize(owners);
  facts.texts_by_footprint.resize(owners);
  facts.properties_by_footprint.resize(owners);

  TARN_TRY_STATUS(group_by_owner(doc.pads, facts.pads_by_footprint, "pad owner absent",
                                 [&](const kicad::PcbFootprintChildEntry& entry) {
                                   auto pad = kicad::pcb_file::read_pcb_pad_form(doc.source, entry,
                                                                                 doc.limits);
                                   if (pad) {
                                     pad->net = kicad::resolve_pcb_net_ref(doc.net_table, pad->net);
                                   }
                                   return pad;
                                 }));
  TARN_TRY_STATUS(group_by_owner(
      doc.footprint_graphics, facts.graphics_by_footprint, "graphic owner absent",
      [&](const kicad::PcbFootprintChildEntry& entry) {
        return kicad::pcb_file::read_pcb_graphic_form(doc.source, entry.form, doc.limits);
      }));
  TARN_TRY_STATUS(group_by_owner(doc.footprint_texts, facts.texts_by_footprint, "text owner absent",
                                 [&](const kicad::PcbFootprintChildEntry& entry) {
                                   return kicad::pcb_file::read_footprint_text_form(
                                       doc.source, entry, doc.limits);
                                 }));
  TARN_TRY_STATUS(group_by_owner(
      doc.footprint_properties, facts.properties_by_footprint, "property owner absent",
      [&](const kicad::PcbFootprintChildEntry& entry) {
        return kicad::pcb_file::read_footprint_property_form(doc.source, entry, doc.limits);
      }));

  facts.primary_scalars_by_footprint.reserve(owners);
  facts.primary_texts_by_footprint.reserve(owners);
  facts.primary_marks_by_footprint.reserve(owners);
  for (std::size_t j = 0; j < owners; ++j) {
    TARN_TRY_STATUS(read_primary_fields(facts, j, diagnostics));
  }

  facts.vias.reserve(doc.vias.size());
  for (const kicad::ProjectedForm& form : doc.vias) {
    auto via = read(kicad::pcb_file::read_pcb_via_form(doc.source, form, doc.limits));
    if (!via) return std::unexpected(std::move(via).error());
    via->net = kicad::resolve_pcb_net_ref(doc.net_table, via->net);
    facts.vias.push_back(std::move(*via));
  }
  facts.retention_policy = {1, 1, 1};
  return facts;
}

}  // namespace kicad_import::pad_import
