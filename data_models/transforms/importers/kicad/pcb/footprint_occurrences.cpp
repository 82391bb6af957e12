#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "base/unicode_space.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/primary/primary.hpp"
#include "data_models/model_ops/pcb/authoring/component_text.hpp"
#include "data_models/model_ops/pcb/authoring/components.hpp"
#include "data_models/model_ops/pcb/authoring/net_pins.hpp"
#include "data_models/transforms/importers/kicad/pcb/components_stage.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_iter.hpp"
#include "data_models/transforms/importers/kicad/pcb/item_nets.hpp"
#include "data_models/transforms/importers/kicad/pcb/units.hpp"
#include "data_models/transforms/importers/pcb_support/import_diagnostics.hpp"

namespace kicad_import::pad_import {

namespace {

KicadImportError invalid(std::string text) {
  return KicadImportError::invalid_input(std::move(text));
}
KicadImportError authoring(pcb::authoring::BoardAuthoringError error) {
  return KicadImportError::authoring(std::move(error));
}

ImportStatus authored(pcb::authoring::AuthoringStatus status) {
  if (!status) return std::unexpected(authoring(std::move(status).error()));
  return {};
}

// A definition kept for its reuse key: its designators, identity and token tables.
struct RetainedDefinition {
  std::vector<std::pair<std::string, pcb::UuidV7>> designators{};
  pcb::UuidV7 id{};
  import_hashmap::TextKeyedMap<pcb::UuidV7> pad_by_token{};
  import_hashmap::TextKeyedMap<pcb::UuidV7> text_by_token{};
};

ImportResult<RetainedDefinition> register_definition(pcb::authoring::PcbBoardBuilder& board,
                                                     pcb::PcbFootprintDefinition definition,
                                                     const ReuseFingerprint& fingerprint) {
  RetainedDefinition retained{.id = definition.id};
  if (definition.pads) {
    for (const pcb::PcbLocalPad& pad : *definition.pads) {
      retained.designators.emplace_back(pad.designator.value_or(""), pad.id);
    }
  }
  const std::size_t pad_count = retained.designators.size();
  TARN_TRY_STATUS(
      authored(pcb::authoring::register_footprint_definition(board, std::move(definition))));
  for (const auto& [designator, pad] : retained.designators) {
    const std::string* token =
        import_hashmap::get_by_str(fingerprint.pad_tokens, pad.format_lower_hyphenated());
    if (!token) return std::unexpected(invalid("retained footprint pad token is absent"));
    retained.pad_by_token.insert_or_assign(*token, pad);
  }
  if (retained.pad_by_token.size() < pad_count) {
    return std::unexpected(invalid("retained footprint pad tokens are ambiguous"));
  }
  for (const auto& [text, token] : fingerprint.text_tokens) {
    auto parsed = base::parse_uuid_v7(text);
    if (parsed) retained.text_by_token.insert_or_assign(token, *parsed);
  }
  if (retained.text_by_token.size() < fingerprint.text_tokens.size()) {
    return std::unexpected(invalid("retained footprint text tokens are ambiguous"));
  }
  return retained;
}

// The diagnostic of a designator whose pads disagree.
pcb::PcbImportDiagnostic omitted_terminal_diagnostic(
    const pcb::authoring::net_pins::OmittedTerminal& terminal,
    const kicad::pcb_file::TypedFootprint& footprint, std::uint64_t ordinal) {
  std::string designator;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < terminal.designator.size() && characters < 128; ++characters) {
    std::size_t length = 1;
    const auto lead = static_cast<unsigned char>(terminal.designator[i]);
    if (lead >= 0xF0) {
      length = 4;
    } else if (lead >= 0xE0) {
      length = 3;
    } else if (lead >= 0xC0) {
      length = 2;
    }
    designator.append(terminal.designator, i, length);
    i += length;
  }
  pcb::PcbImportDiagnostic diagnostic;
  diagnostic.code = "KICAD_LOGICAL_TERMINAL_OMITTED";
  diagnostic.severity = pcb::PcbImportSeverity::Warning;
  diagnostic.disposition = pcb::PcbImportDisposition::Recovered;
  diagnostic.outcome = pcb::PcbImportOutcome::Omitted;
  diagnostic.source_kind = "footprint";
  diagnostic.message = "Derived logical terminal " + designator + " was omitted for " +
                       std::to_string(terminal.pad_refs.size()) +
                       " physical pads with conflicting source " +
                       (terminal.conflict == pcb::authoring::net_pins::TerminalConflict::Functions
                            ? "functions"
                            : "net assignments") +
                       ". Physical pad assignments were retained.";
  if (footprint.uuid) {
    diagnostic.source_uuid = *footprint.uuid;
  } else {
    diagnostic.authored_locator = "footprint[" + std::to_string(ordinal) + "]/terminal";
  }
  if (footprint.reference && !base::is_blank(*footprint.reference)) {
    std::string owner = *footprint.reference;
    if (owner.size() > 256) {
      std::size_t end = 256;
      while (end > 0 && (static_cast<unsigned char>(owner[end]) & 0xC0) == 0x80) --end;
      owner.resize(end);
    }
    diagnostic.owner = std::move(owner);
  }
  return diagnostic;
}

}  // namespace

ImportStatus apply_component_fields(
    pcb::authoring::PcbBoardBuilder& board, const pcb::UuidV7& component,
    const kicad::pcb_file::TypedFootprint& footprint,
    std::span<const kicad::pcb_file::TypedFootprintProperty> properties,
    const std::map<std::string, std::string>& property_map, std::int64_t file_version) {
  const auto has_attribute = [&](std::string_view name) {
    return std::find(footprint.attr.begin(), footprint.attr.end(), name) != footprint.attr.end();
  };
  pcb::authoring::ComponentDetails details;
  if (const auto found = property_map.find("Description"); found != property_map.end()) {
    details.description = found->second;
  }
  details.exclude_from_bom = has_attribute("exclude_from_bom");
  details.exclude_from_pnp = has_attribute("exclude_from_pos_files");
  TARN_TRY_STATUS(
      authored(pcb::authoring::set_component_details(board, component, std::move(details))));
  pcb::PcbComponent& record = (*board.board.components)[*board.component_position(component)];
  if (has_attribute("dnp")) record.is_dnp = true;
  record.refdes = footprint.reference;
  record.value = footprint.value;

  std::map<std::string, std::string> parameters;
  for (const kicad::pcb_file::TypedFootprintProperty& property : properties) {
    auto role = kicad::pcb_file::primary::classify_primary_field_name(property.name, file_version);
    if (!role) return std::unexpected(KicadImportError::from_source_error(role.error()));
    if (*role) continue;
    if (base::is_blank(property.name) || property.name == "Reference" || property.name == "Value" ||
        property.name == "Description") {
      continue;
    }
    parameters.insert_or_assign(property.name, property.value);
  }
  if (parameters.empty()) return {};
  std::vector<pcb::PcbParameter> list;
  list.reserve(parameters.size());
  for (auto& [key, value] : parameters) {
    list.push_back({.key = key, .name = std::nullopt, .value = base::JsonValue::string(value)});
  }
  return authored(pcb::authoring::set_component_parameters(board, component, std::move(list)));
}

namespace {

// The footprint's field display updates from its primary texts' marks, in role order: the role
// names the field, the mark its visibility.
ImportResult<std::vector<pcb::PcbComponentFieldDisplay>> field_display_updates(
    std::span<const std::vector<PrimaryMark>> marks, std::uint64_t ordinal) {
  std::vector<pcb::PcbComponentFieldDisplay> updates;
  if (ordinal >= marks.size()) return updates;
  updates.reserve(marks[ordinal].size());
  for (const PrimaryMark& mark : marks[ordinal]) {
    pcb::PcbComponentFieldDisplay row;
    switch (mark.role_index) {
      case kPrimaryRoleReference:
        row.kind = pcb::PcbComponentFieldKind::refdes;
        break;
      case kPrimaryRoleDescription:
        row.kind = pcb::PcbComponentFieldKind::comment;
        break;
      case kPrimaryRoleValue:
        row.kind = pcb::PcbComponentFieldKind::value;
        break;
      default:
        return std::unexpected(invalid("primary field mark names no component field"));
    }
    if (mark.mark == kPrimaryMarkVisible) {
      row.visibility = pcb::PcbFieldVisibility::visible;
    } else if (mark.mark == kPrimaryMarkHidden) {
      row.visibility = pcb::PcbFieldVisibility::hidden;
    } else {
      return std::unexpected(invalid("primary field mark names no field visibility"));
    }
    updates.push_back(row);
  }
  return updates;
}

}  // namespace

ImportResult<OccurrenceBindingResult> finalize_footprint_occurrences(
    std::vector<OccurrenceEntry> entries, const OccurrenceBindingContext& context) {
  pcb::authoring::PcbBoardBuilder& board = *context.board;
  OccurrenceBindingResult result;
  import_hashmap::TextKeyedMap<RetainedDefinition> retained;
  for (OccurrenceEntry& entry : entries) {
    const std::uint64_t ordinal = entry.footprint_index;
    const kicad::pcb_file::TypedFootprint& footprint = context.footprints[ordinal];
    const std::vector<kicad::pcb_file::TypedPad>& source_pads = context.pads[ordinal];
    if (entry.back_side != (context.back_sides[ordinal] != 0)) {
      return std::unexpected(invalid("footprint placement side changed during import"));
    }
    const RetainedDefinition* definition =
        import_hashmap::get_by_str(retained, entry.fingerprint.reuse_key);
    if (!definition) {
      auto registered =
          register_definition(board, std::move(entry.build.definition), entry.fingerprint);
      if (!registered) return std::unexpected(std::move(registered).error());
      definition =
          &retained.emplace(entry.fingerprint.reuse_key, std::move(*registered)).first->second;
      result.new_definitions.insert(ordinal);
    }
    const std::vector<SourcePadReceipt>& current = entry.build.pad_receipts;
    if (current.size() != definition->designators.size()) {
      return std::unexpected(
          invalid("reusable footprint pad cardinality changed during identity projection"));
    }
    std::unordered_map<pcb::UuidV7, std::size_t, pcb::authoring::UuidHash> designator_of;
    for (std::size_t i = 0; i < definition->designators.size(); ++i) {
      designator_of.emplace(definition->designators[i].second, i);
    }
    std::vector<std::pair<pcb::UuidV7, const kicad::pcb_file::TypedPad*>> projected;
    projected.reserve(current.size());
    for (const SourcePadReceipt& receipt : current) {
      const std::string* token = import_hashmap::get_by_str(
          entry.fingerprint.pad_tokens, receipt.local_pad.format_lower_hyphenated());
      if (!token) return std::unexpected(invalid("current footprint pad token is absent"));
      const pcb::UuidV7* pad = import_hashmap::get_by_str(definition->pad_by_token, *token);
      if (!pad) return std::unexpected(invalid("reused footprint pad token does not resolve"));
      const auto position = designator_of.find(*pad);
      if (position == designator_of.end()) {
        return std::unexpected(invalid("reused footprint pad handle does not resolve"));
      }
      const kicad::pcb_file::TypedPad& source = source_pads[receipt.source_index];
      if (definition->designators[position->second].first != source.number) {
        return std::unexpected(
            invalid("reusable footprint pad designator changed during identity projection"));
      }
      projected.emplace_back(*pad, &source);
    }

    pcb::authoring::ComponentRegistration registration{.footprint_ref = definition->id};
    registration.pad_nets.reserve(projected.size());
    for (const auto& [pad, source] : projected) {
      auto net = resolve_item_net(source->net, *context.net_ids_by_code, *context.net_ids_by_name);
      if (!net) return std::unexpected(std::move(net).error());
      registration.pad_nets.emplace_back(pad, *net ? pcb::PcbAssignedNetRef::connected(**net)
                                                   : pcb::PcbAssignedNetRef::unconnected());
    }
    auto placement = footprint_placement_from_source(footprint);
    if (!placement) return std::unexpected(std::move(placement).error());
    registration.x = placement->x_nm;
    registration.y = placement->y_nm;
    registration.rotation = placement->rotation_deg;
    registration.side = placement->side;
    registration.refdes = footprint.reference.value_or("");
    auto component = pcb::authoring::register_component(board, std::move(registration));
    if (!component) return std::unexpected(authoring(std::move(component).error()));

    std::vector<pcb::authoring::net_pins::TerminalPadReceipt> terminals;
    terminals.reserve(projected.size());
    for (const auto& [pad, source] : projected) {
      terminals.push_back({.pin_function = source->pinfunction, .pad_ref = pad});
    }
    auto omitted =
        pcb::authoring::net_pins::assign_terminals_and_nets(board, *component, terminals);
    if (!omitted) return std::unexpected(authoring(std::move(omitted).error()));
    for (const pcb::authoring::net_pins::OmittedTerminal& terminal : *omitted) {
      pcb::PcbImportDiagnostic diagnostic =
          omitted_terminal_diagnostic(terminal, footprint, ordinal);
      if (auto valid = diagnostic.validate(); !valid)
        return std::unexpected(invalid(valid.error()));
      context.diagnostics->push_back(std::move(diagnostic));
    }
    TARN_TRY_STATUS(apply_component_fields(board, *component, footprint,
                                           context.properties[ordinal],
                                           context.property_maps[ordinal], context.file_version));
    result.occurrences.push_back({.designators = definition->designators,
                                  .definition = definition->id,
                                  .back_side = entry.back_side,
                                  .component = *component,
                                  .footprint_index = ordinal});
    auto updates = field_display_updates(context.primary_marks, ordinal);
    if (!updates) return std::unexpected(std::move(updates).error());
    TARN_TRY_STATUS(
        authored(pcb::authoring::update_component_field_display(board, *component, *updates)));
    // Each realization of this occurrence's texts goes to its component, on the registered
    // definition's text that matches through the reuse tokens.
    for (footprint_text::OccurrenceRealization& realization : entry.build.occurrence_realizations) {
      const std::string* token = import_hashmap::get_by_str(
          entry.fingerprint.text_tokens, realization.text.format_lower_hyphenated());
      if (!token) {
        return std::unexpected(KicadImportError::authoring(
            pcb::authoring::BoardAuthoringError::refused("occurrence text token is absent")));
      }
      const pcb::UuidV7* text = import_hashmap::get_by_str(definition->text_by_token, *token);
      if (!text) {
        return std::unexpected(
            KicadImportError::authoring(pcb::authoring::BoardAuthoringError::refused(
                "occurrence text token does not resolve")));
      }
      TARN_TRY_STATUS(authored(pcb::authoring::add_component_text_realization(
          board, *component, *text, std::move(realization.input))));
    }
    for (const auto& [pad, source] : projected) {
      result.pad_receipts.push_back(
          {.source_uuid = source->uuid, .component_ref = *component, .member_ref = pad});
    }
  }
  return result;
}

ImportResult<FootprintPlacement> footprint_placement_from_source(
    const kicad::pcb_file::TypedFootprint& footprint) {
  FootprintPlacement placement;
  if (footprint.layer == "F.Cu") {
    placement.side = pcb::PcbLayerSide::top;
  } else if (footprint.layer == "B.Cu") {
    placement.side = pcb::PcbLayerSide::bottom;
  } else {
    return std::unexpected(
        KicadImportError::unsupported_mapping("footprint has no qualified mounted side"));
  }
  placement.rotation_deg = footprint.at_angle.value_or(0.0);
  if (!std::isfinite(placement.rotation_deg)) {
    return std::unexpected(invalid("nonfinite footprint rotation"));
  }
  auto position = mm_point_to_nm(footprint.at_x.value_or(0.0), footprint.at_y.value_or(0.0));
  if (!position) return std::unexpected(std::move(position).error());
  placement.x_nm = position->x;
  placement.y_nm = position->y;
  return placement;
}

}  // namespace kicad_import::pad_import
