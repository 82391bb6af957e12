#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/general_settings.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/limits.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/sexpr/projection.hpp"

namespace kicad {

using sexpr::ProjectedForm;

// A footprint form with the counts of its direct children by kind, counted whether or not
// their families were requested.
struct PcbFootprintEntry {
  ProjectedForm form;
  std::uint64_t property_count = 0;
  std::uint64_t graphic_count = 0;
  std::uint64_t text_count = 0;
  std::uint64_t text_box_count = 0;
  std::uint64_t pad_count = 0;
  std::uint64_t model_count = 0;
  std::uint64_t embedded_file_count = 0;
};

struct PcbFootprintChildEntry {
  ProjectedForm form;
  std::uint64_t footprint_index = 0;
};

struct PcbFileEntry {
  std::optional<std::uint64_t> footprint_index;
  ProjectedForm form;
};

// A table with the half-open range of its cells in `table_cells`.
struct PcbTableEntry {
  ProjectedForm form;
  std::uint64_t first_cell = 0;
  std::uint64_t end_cell = 0;
};

struct PcbTableCellEntry {
  ProjectedForm form;
  std::uint64_t table_index = 0;
};

// The board's net declarations in both directions.
struct PcbNetTable {
  std::map<std::int64_t, std::string> code_to_name;
  std::map<std::string, std::int64_t, std::less<>> name_to_code;
};

// The net reference of a board item: a code, a name, both or neither.
struct PcbNetRef {
  std::optional<std::int64_t> code;
  std::optional<std::string> name;

  friend bool operator==(const PcbNetRef&, const PcbNetRef&) = default;
};

// Completes a code-only reference with its name and a name-only reference with its code.
// A key missing from the table, or a reference with both or neither, is left as it is.
PcbNetRef resolve_pcb_net_ref(const PcbNetTable& table, PcbNetRef ref);

struct PcbFamilyCounts {
  std::uint64_t layer_rows = 0;
  std::uint64_t nets = 0;
  std::uint64_t board_properties = 0;
  std::uint64_t variants = 0;
  std::uint64_t footprints = 0;
  std::uint64_t footprint_properties = 0;
  std::uint64_t pads = 0;
  std::uint64_t models = 0;
  std::uint64_t footprint_graphics = 0;
  std::uint64_t footprint_texts = 0;
  std::uint64_t footprint_text_boxes = 0;
  std::uint64_t segments = 0;
  std::uint64_t vias = 0;
  std::uint64_t zones = 0;
  std::uint64_t arcs = 0;
  std::uint64_t graphics = 0;
  std::uint64_t graphic_texts = 0;
  std::uint64_t graphic_lines = 0;
  std::uint64_t graphic_rects = 0;
  std::uint64_t graphic_arcs = 0;
  std::uint64_t graphic_circles = 0;
  std::uint64_t graphic_polys = 0;
  std::uint64_t graphic_curves = 0;
  std::uint64_t graphic_text_boxes = 0;
  std::uint64_t images = 0;
  std::uint64_t barcodes = 0;
  std::uint64_t tables = 0;
  std::uint64_t table_cells = 0;
  std::uint64_t groups = 0;
  std::uint64_t dimensions = 0;
  std::uint64_t generated = 0;
  std::uint64_t embedded_files = 0;
  std::uint64_t footprint_embedded_files = 0;
  std::uint64_t unknown_forms = 0;

  friend bool operator==(const PcbFamilyCounts&, const PcbFamilyCounts&) = default;
};

// An index of one KiCad board file: its root, its top-level forms and one list of located
// forms per requested source family, with the net table and per-family counts. Items are
// decoded on demand by the form readers. The source text is borrowed: the document must
// not outlive it. Immutable once built.
struct TypedPcbDocument {
  ProjectedForm root;
  std::vector<ProjectedForm> top_level_forms;
  std::vector<ProjectedForm> layer_rows;
  std::vector<ProjectedForm> board_properties;
  std::vector<ProjectedForm> nets;
  std::vector<PcbFootprintEntry> footprints;
  std::vector<PcbFootprintChildEntry> footprint_properties;
  std::vector<PcbFootprintChildEntry> pads;
  std::vector<PcbFootprintChildEntry> models;
  std::vector<PcbFootprintChildEntry> footprint_graphics;
  std::vector<PcbFootprintChildEntry> footprint_texts;
  std::vector<PcbFootprintChildEntry> footprint_text_boxes;
  std::vector<ProjectedForm> segments;
  std::vector<ProjectedForm> vias;
  std::vector<ProjectedForm> zones;
  std::vector<ProjectedForm> graphics;
  std::vector<ProjectedForm> arcs;
  std::vector<ProjectedForm> dimensions;
  std::vector<ProjectedForm> groups;
  std::vector<ProjectedForm> generated;
  // Board and footprint embedded file forms together, in source order.
  std::vector<PcbFileEntry> embedded_files;
  std::vector<ProjectedForm> variants;
  std::vector<ProjectedForm> images;
  std::vector<ProjectedForm> barcodes;
  std::vector<PcbTableEntry> tables;
  std::vector<PcbTableCellEntry> table_cells;
  std::string_view source;
  PcbNetTable net_table;
  PcbFamilyCounts counts;
  PcbReadLimits limits;
  PcbSourceFamilies selection = 0;
  // The header settings (or the error of reading them), read once under `limits` when the
  // document is built, so that readers called once per footprint or pad share one reading
  // instead of searching the top-level forms each time.
  std::optional<std::expected<pcb_file::PcbGeneralSettings, KicadSourceError>> general_settings;
};

// The run of entries of footprint `footprint_index` in a footprint-child list (kept sorted
// by footprint index), found by binary search.
std::pair<std::size_t, std::size_t> footprint_child_run(
    const std::vector<PcbFootprintChildEntry>& list, std::uint64_t footprint_index);

}  // namespace kicad
