#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/document.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/footprint.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/footprint_text.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/graphic.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/header.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/pad.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/via.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_error.hpp"
#include "data_models/transforms/importers/kicad/pcb/stage_checks.hpp"
#include "data_models/transforms/importers/pcb_support/import_diagnostics.hpp"

namespace kicad_import {

// The fixed read limits of every board read of the import.
kicad::PcbReadLimits import_read_limits();

}  // namespace kicad_import

namespace kicad_import::pad_import {

// A primary text's mark and the index of its role (Reference 0, Description 1, Value 2). The
// mark is the text's visibility in the source: a KiCad field hidden by its "hide" token, its
// "(hide yes)" child or its effects' hide, or never placed, is marked hidden; every effective
// text is marked, so
// each field that gives a text also gives its component's field-display row.
inline constexpr std::uint8_t kPrimaryMarkVisible = 0;
inline constexpr std::uint8_t kPrimaryMarkHidden = 1;
inline constexpr std::uint8_t kPrimaryRoleReference = 0;
inline constexpr std::uint8_t kPrimaryRoleDescription = 1;
inline constexpr std::uint8_t kPrimaryRoleValue = 2;
struct PrimaryMark {
  std::uint8_t mark = 0;
  std::uint8_t role_index = 0;
};

// What stage 0 gathers from the board, read once with every source family, for the later stages.
// Every list indexed by footprint has one entry per footprint, also when a footprint owns nothing
// of a family. The typed document borrows the board text, which outlives the import.
struct SourceFacts {
  kicad::TypedPcbDocument document;
  kicad::pcb_file::PcbGeneralSettings general;
  // In footprint form order; `reference` and `value` set from the primary fields.
  std::vector<kicad::pcb_file::TypedFootprint> footprints;
  std::vector<std::vector<kicad::pcb_file::TypedPad>> pads_by_footprint;  // nets completed
  std::vector<std::vector<kicad::pcb_file::KicadPcbGraphic>> graphics_by_footprint;
  std::vector<std::vector<kicad::pcb_file::TypedFootprintText>> texts_by_footprint;
  std::vector<std::vector<kicad::pcb_file::TypedFootprintProperty>> properties_by_footprint;
  std::vector<std::map<std::string, std::string>> primary_scalars_by_footprint;
  std::vector<std::vector<kicad::pcb_file::TypedFootprintText>> primary_texts_by_footprint;
  std::vector<std::vector<PrimaryMark>> primary_marks_by_footprint;
  std::vector<kicad::pcb_file::TypedVia> vias;  // nets completed
  RetentionPolicy retention_policy;
};

// Stage 0: reads the board text under the import's read limits with every family selected and
// gathers the catalog. Appends the diagnostics of recoverable primary-graphic failures.
ImportResult<SourceFacts> acquire_source_facts(std::string_view source,
                                               std::vector<pcb::PcbImportDiagnostic>& diagnostics);

}  // namespace kicad_import::pad_import
