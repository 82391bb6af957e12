#include <algorithm>
#include <utility>

#include "base/unicode_space.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/cursor.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/scalars.hpp"
#include "data_models/transforms/importers/kicad/pcb/components_stage.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_order.hpp"
#include "data_models/transforms/importers/kicad/pcb/pad_artwork.hpp"
#include "data_models/transforms/importers/kicad/pcb/pad_diagnostics.hpp"
#include "data_models/transforms/importers/kicad/pcb/stage_checks.hpp"

namespace kicad_import::pad_import {

namespace {

struct ImportedPad {
  std::size_t source_index = 0;
  pads::PadImportResult pad;
};

std::int64_t rotation_key(double rotation) {
  return import_order::total_order_key(rotation == 0.0 ? 0.0 : rotation);
}

// Designator bytes, then x, y and rotation (both zeros equal).
int placement_order(const pads::PadImportResult& x, const pads::PadImportResult& y) {
  if (x.designator != y.designator)
    return import_order::text_less(x.designator, y.designator) ? -1 : 1;
  if (x.x_nm != y.x_nm) return x.x_nm < y.x_nm ? -1 : 1;
  if (x.y_nm != y.y_nm) return x.y_nm < y.y_nm ? -1 : 1;
  if (rotation_key(x.rot_deg) != rotation_key(y.rot_deg)) {
    return rotation_key(x.rot_deg) < rotation_key(y.rot_deg) ? -1 : 1;
  }
  return 0;
}

// Then the padstack's content text, which is written only for pads that tie on the rest.
ImportStatus sort_imported_pads(std::vector<ImportedPad>& imported) {
  std::stable_sort(
      imported.begin(), imported.end(),
      [](const ImportedPad& a, const ImportedPad& b) { return placement_order(a.pad, b.pad) < 0; });
  for (std::size_t first = 0; first < imported.size();) {
    std::size_t end = first + 1;
    while (end < imported.size() && placement_order(imported[first].pad, imported[end].pad) == 0) {
      ++end;
    }
    if (end - first > 1) {
      for (std::size_t i = first; i < end; ++i)
        TARN_TRY_STATUS(pads::fill_content_text(imported[i].pad));
      std::stable_sort(imported.begin() + static_cast<std::ptrdiff_t>(first),
                       imported.begin() + static_cast<std::ptrdiff_t>(end),
                       [](const ImportedPad& a, const ImportedPad& b) {
                         return import_order::text_less(*a.pad.content_text, *b.pad.content_text);
                       });
    }
    first = end;
  }
  return {};
}

std::string owner_text(const kicad::pcb::TypedFootprint& footprint) {
  if (footprint.uuid && !base::is_blank(*footprint.uuid) && footprint.uuid->size() <= 240) {
    return "footprint:" + *footprint.uuid;
  }
  return footprint_pads::cut_at_char_boundary("footprint:" + footprint.library_link, 256);
}

// Zones inside footprints are written by KiCad but not read by the board reader: each is reported
// as left out, never dropped unnoticed.
ImportStatus report_footprint_zones(const OccurrenceSource& source,
                                    std::vector<pcb::PcbImportDiagnostic>& diagnostics) {
  for (const kicad::sexpr::ProjectedForm& zone : source.zones) {
    pcb::PcbImportDiagnostic diagnostic;
    diagnostic.code = "KICAD_FOOTPRINT_ZONE_OMITTED";
    diagnostic.severity = pcb::PcbImportSeverity::Warning;
    diagnostic.disposition = pcb::PcbImportDisposition::Recovered;
    diagnostic.outcome = pcb::PcbImportOutcome::Omitted;
    diagnostic.source_kind = "kicad.pcb.zone";
    diagnostic.message =
        "Footprint zone was omitted; zones and keepouts written inside footprints are not mapped.";
    auto children = kicad::pcb::project_child_forms(source.board_text, zone, kicad::pcb::kNoBound,
                                                    kicad::PcbReadLimits{});
    if (!children) return std::unexpected(KicadImportError::from_source_error(children.error()));
    auto uuid = kicad::pcb::child_uuid_text(source.board_text, *children);
    if (!uuid) return std::unexpected(KicadImportError::from_source_error(uuid.error()));
    if (*uuid && !(*uuid)->empty()) {
      diagnostic.source_uuid = **uuid;
    } else {
      diagnostic.authored_locator = "kicad.pcb.zone@byte:" + std::to_string(zone.span.start);
    }
    diagnostic.owner = owner_text(*source.footprint);
    diagnostics.push_back(std::move(diagnostic));
  }
  return {};
}

}  // namespace

ImportResult<FootprintDefinitionBuild> import_footprint_pads_and_graphics(
    const OccurrenceContext& context, const OccurrenceSource& source) {
  const kicad::pcb::TypedFootprint& footprint = *source.footprint;
  pcb::PcbFootprintDefinition definition{.id = context.allocator->next()};
  definition.name = std::string(pads::footprint_name_from_link(footprint.library_link));
  if (!footprint.descr.empty()) definition.description = footprint.descr;
  pcb::authoring::PcbFootprintBuilder builder(std::move(definition), *context.allocator);

  std::vector<pcb::PcbImportDiagnostic> pad_diagnostics;
  std::vector<ImportedPad> imported;
  std::uint64_t artwork = 0;
  for (std::size_t i = 0; i < source.pads.size(); ++i) {
    const kicad::pcb::TypedPad& pad = source.pads[i];
    auto outcome = [&]() -> ImportResult<bool> {
      auto mask = pads::retain_mask_only_custom_pad(builder, pad, footprint, source.back_side,
                                                    *context.layer_map);
      if (!mask) return std::unexpected(std::move(mask).error());
      if (*mask) {
        artwork += **mask;
        pad_diagnostics.push_back(mask_only_pad_diagnostic(pad, footprint));
        return true;
      }
      auto drawing = pads::retain_drawing_only_pad(builder, pad, footprint, source.back_side,
                                                   *context.layer_map);
      if (!drawing) return std::unexpected(std::move(drawing).error());
      if (*drawing) {
        artwork += **drawing;
        pad_diagnostics.push_back(
            pad_omission_diagnostics(pad, footprint, true, footprint_pads::kDrawingPadReason));
        return true;
      }
      auto result = pads::import_pad(pad, footprint, *context.pad_context, source.back_side);
      if (!result) return std::unexpected(std::move(result).error());
      imported.push_back({i, std::move(*result)});
      return true;
    }();
    if (outcome) continue;
    if (const std::optional<std::string> reason = outcome.error().unsupported_message()) {
      pad_diagnostics.push_back(pad_omission_diagnostics(pad, footprint, false, *reason));
      continue;
    }
    return std::unexpected(KicadImportError::located("footprint " + footprint.library_link +
                                                         ", pad " + pad.number + ", source UUID " +
                                                         debug_optional(pad.uuid),
                                                     std::move(outcome).error()));
  }

  TARN_TRY_STATUS(sort_imported_pads(imported));
  FootprintDefinitionBuild build;
  build.pad_receipts.reserve(imported.size());
  for (ImportedPad& pad : imported) {
    auto handle = pads::author_imported_pad(builder, std::move(pad.pad));
    if (!handle) return std::unexpected(std::move(handle).error());
    build.pad_receipts.push_back({.local_pad = handle->id, .source_index = pad.source_index});
  }
  std::stable_sort(build.pad_receipts.begin(), build.pad_receipts.end(),
                   [](const SourcePadReceipt& a, const SourcePadReceipt& b) {
                     return a.source_index < b.source_index;
                   });
  for (pcb::PcbImportDiagnostic& diagnostic : pad_diagnostics) {
    context.diagnostics->push_back(std::move(diagnostic));
  }
  *context.graphics_counter += artwork;

  TARN_TRY_STATUS(import_footprint_graphics(builder, context, source));
  TARN_TRY_STATUS(report_footprint_zones(source, *context.diagnostics));
  for (const pcb::authoring::EmbeddedFileRequest& file : source.embedded_files) {
    pcb::authoring::add_footprint_embedded_file(builder, file);
  }
  if (context.texts) {
    const footprint_text::FootprintTextSource texts{.texts = source.texts,
                                                    .properties = source.properties,
                                                    .primary_fields = source.primary_fields,
                                                    .file_version = source.file_version,
                                                    .footprint = source.footprint,
                                                    .board_source = source.board_text,
                                                    .plotted = source.plotted,
                                                    .mirror = source.back_side,
                                                    .layers = context.layer_map};
    auto outcome = footprint_text::import_footprint_texts(builder, texts);
    if (!outcome) return std::unexpected(std::move(outcome).error());
    build.occurrence_realizations = std::move(outcome->occurrence_realizations);
    footprint_text::FootprintTextImportOutcome& total = *context.texts;
    for (std::string& text : outcome->limitations) total.limitations.push_back(std::move(text));
    for (auto& diagnostic : outcome->diagnostics)
      total.diagnostics.push_back(std::move(diagnostic));
    total.texts += outcome->texts;
    total.realized_texts += outcome->realized_texts;
    total.fragments += outcome->fragments;
    total.limitation_count += outcome->limitation_count;
  }
  build.definition = std::move(builder.definition);
  return build;
}

}  // namespace kicad_import::pad_import
