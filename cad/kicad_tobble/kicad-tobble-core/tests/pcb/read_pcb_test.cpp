// The board reader entry: root checks, family selection and widening, the footprint walk,
// tables, limits, the net table, and every fixture board indexed against an independent
// count of its forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/read_pcb.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/sexpr/tree.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/tests/pcb/fixture_boards.hpp"

namespace kicad {
namespace {

namespace fs = std::filesystem;

std::expected<TypedPcbDocument, KicadSourceError> read_all(
    std::string_view source, PcbSourceFamilies families = family::kAll,
    const PcbReadLimits& limits = {}) {
  return read_kicad_pcb(source, limits, families);
}

TEST(PcbReader, RootShapeErrors) {
  struct Case {
    std::string source;
    std::string error;
    SourceLocation at;
  };
  const std::vector<Case> cases = {
      {"(kicad_pcb) (x)", "Expected exactly one top-level PCB form", {0, 1, 1}},
      {"\n  (kicad_sch (version 1))", "Expected a kicad_pcb root", {3, 2, 3}},
      {"((a))", "Expected a kicad_pcb root", {0, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    auto doc = read_all(c.source);
    ASSERT_FALSE(doc);
    EXPECT_EQ(doc.error().message, c.error);
    EXPECT_EQ(*doc.error().location, c.at);
  }
  EXPECT_FALSE(read_all(""));
  PcbReadLimits limits;
  limits.max_top_level_forms = std::numeric_limits<std::uint64_t>::max();
  auto unbounded = read_all("(kicad_pcb)", family::kAll, limits);
  ASSERT_FALSE(unbounded);
  EXPECT_EQ(unbounded.error().message, "PCB typed read exceeds configured limits");
}

TEST(PcbReader, EmptyBoard) {
  auto doc = read_all("(kicad_pcb)");
  ASSERT_TRUE(doc);
  EXPECT_TRUE(doc->top_level_forms.empty());
  EXPECT_EQ(doc->counts, PcbFamilyCounts{});
  EXPECT_TRUE(doc->net_table.code_to_name.empty());
}

constexpr std::string_view kBoard = R"((kicad_pcb (version 20240108) (generator "pcbnew")
  (layers (0 "F.Cu" signal) (31 "B.Cu" signal))
  (net 0 "") (net 1 "GND") (net 2 X) (net 3 X)
  (footprint "R" (layer "F.Cu")
    (property "Reference" "R1") (fp_text user "x") (fp_line) (fp_curve) (fp_text_box)
    (pad "1" smd rect) (pad "2" smd rect) (pad "3" smd rect) (model "a.step")
    (embedded_files (file (name a)) (other)))
  (module "Old" (pad "1" thru_hole circle))
  (segment (net 1)) (arc (net 1)) (via (net 1)) (zone (net 1))
  (gr_line) (gr_curve) (fp_line) (gr_text "t") (dimension) (group "") (generated)
  (target) ((headless))
  (table (cells (table_cell "a") (table_cell "b")))
  (table (cells (table_cell "c")))
  (table)
  (variants (variant (name A)) (other))
  (embedded_files (file (name b)))
))";

TEST(PcbReader, IndexesEveryFamily) {
  auto doc = read_all(kBoard);
  ASSERT_TRUE(doc) << doc.error().to_string();
  const PcbFamilyCounts& c = doc->counts;
  EXPECT_EQ(c.layer_rows, 2u);
  EXPECT_EQ(c.nets, 4u);
  EXPECT_EQ(c.footprints, 2u);
  EXPECT_EQ(c.pads, 4u);
  EXPECT_EQ(c.models, 1u);
  EXPECT_EQ(c.footprint_properties, 1u);
  EXPECT_EQ(c.footprint_texts, 1u);
  EXPECT_EQ(c.footprint_text_boxes, 1u);
  EXPECT_EQ(c.footprint_graphics, 2u);
  EXPECT_EQ(c.segments, 1u);
  EXPECT_EQ(c.arcs, 1u);
  EXPECT_EQ(c.vias, 1u);
  EXPECT_EQ(c.zones, 1u);
  EXPECT_EQ(c.graphics, 4u);
  EXPECT_EQ(c.graphic_lines, 1u);
  EXPECT_EQ(c.graphic_curves, 1u);
  EXPECT_EQ(c.graphic_texts, 1u);
  EXPECT_EQ(c.dimensions, 1u);
  EXPECT_EQ(c.groups, 1u);
  EXPECT_EQ(c.generated, 1u);
  EXPECT_EQ(c.unknown_forms, 2u);
  EXPECT_EQ(c.tables, 3u);
  EXPECT_EQ(c.table_cells, 3u);
  EXPECT_EQ(c.variants, 1u);
  EXPECT_EQ(c.embedded_files, 1u);
  EXPECT_EQ(c.footprint_embedded_files, 1u);
  ASSERT_EQ(doc->embedded_files.size(), 2u);
  EXPECT_EQ(doc->embedded_files[0].footprint_index, 0u);
  EXPECT_FALSE(doc->embedded_files[1].footprint_index);

  const PcbFootprintEntry& r = doc->footprints[0];
  EXPECT_EQ(r.pad_count, 3u);
  EXPECT_EQ(r.graphic_count, 2u);
  EXPECT_EQ(r.embedded_file_count, 1u);
  EXPECT_EQ(doc->pads[3].footprint_index, 1u);
  EXPECT_EQ(footprint_child_run(doc->pads, 0), (std::pair<std::size_t, std::size_t>{0, 3}));
  EXPECT_EQ(footprint_child_run(doc->pads, 1), (std::pair<std::size_t, std::size_t>{3, 4}));
  EXPECT_EQ(footprint_child_run(doc->pads, 2), (std::pair<std::size_t, std::size_t>{4, 4}));

  EXPECT_EQ(doc->tables[0].first_cell, 0u);
  EXPECT_EQ(doc->tables[0].end_cell, 2u);
  EXPECT_EQ(doc->tables[1].first_cell, 2u);
  EXPECT_EQ(doc->tables[2].first_cell, doc->tables[2].end_cell);
  EXPECT_EQ(doc->table_cells[2].table_index, 1u);

  EXPECT_EQ(doc->net_table.code_to_name.at(0), "");
  EXPECT_EQ(doc->net_table.name_to_code.at("X"), 3);
  EXPECT_FALSE(doc->net_table.name_to_code.contains(""));
  EXPECT_EQ(resolve_pcb_net_ref(doc->net_table, {1, std::nullopt}), (PcbNetRef{1, "GND"}));
  EXPECT_EQ(resolve_pcb_net_ref(doc->net_table, {std::nullopt, "GND"}), (PcbNetRef{1, "GND"}));
  EXPECT_EQ(resolve_pcb_net_ref(doc->net_table, {std::nullopt, "nope"}),
            (PcbNetRef{std::nullopt, "nope"}));
  EXPECT_EQ(resolve_pcb_net_ref(doc->net_table, {0, std::nullopt}), (PcbNetRef{0, std::nullopt}));
}

TEST(PcbReader, ImpliedFamiliesListButDoNotCount) {
  auto pads = read_all(kBoard, family::bit(family::kPads));
  ASSERT_TRUE(pads);
  EXPECT_EQ(pads->footprints.size(), 2u);
  EXPECT_EQ(pads->nets.size(), 4u);
  EXPECT_EQ(pads->counts.footprints, 0u);
  EXPECT_EQ(pads->counts.nets, 0u);
  EXPECT_EQ(pads->counts.pads, 4u);
  EXPECT_EQ(pads->selection, 512u);

  auto pads_vias = read_all(kBoard, family::bit(family::kPadsAndVias));
  ASSERT_TRUE(pads_vias);
  EXPECT_EQ(pads_vias->pads.size(), 4u);
  EXPECT_EQ(pads_vias->vias.size(), 1u);
  EXPECT_TRUE(pads_vias->nets.empty());
  EXPECT_TRUE(pads_vias->net_table.code_to_name.empty());

  auto non_curve = read_all(kBoard, family::bit(family::kNonCurveGraphics));
  ASSERT_TRUE(non_curve);
  ASSERT_EQ(non_curve->footprint_graphics.size(), 1u);
  EXPECT_EQ(*non_curve->footprint_graphics[0].form.head, "fp_line");
  EXPECT_EQ(non_curve->footprints[0].graphic_count, 2u);
  EXPECT_EQ(non_curve->graphics.size(), 4u);

  auto setup_only = read_all(kBoard, family::bit(family::kSetup));
  ASSERT_TRUE(setup_only);
  EXPECT_TRUE(setup_only->footprints.empty());
  EXPECT_EQ(setup_only->counts.unknown_forms, 2u);
  EXPECT_EQ(setup_only->top_level_forms.size(), 27u);
}

TEST(PcbReader, UnusualTextReadsThroughTheProjectionPath) {
  const std::string source =
      "# written by hand\n(kicad_pcb (net 1 Ω) (footprint x (pad 1 smd rect)) (\"quoted\" 1))";
  auto doc = read_all(source);
  ASSERT_TRUE(doc) << doc.error().to_string();
  EXPECT_EQ(doc->counts.pads, 1u);
  EXPECT_EQ(doc->counts.unknown_forms, 1u);
  EXPECT_EQ(doc->net_table.code_to_name.at(1), "Ω");
  EXPECT_EQ(doc->top_level_forms[0].start, (SourceLocation{29, 2, 12}));
}

TEST(PcbReader, Limits) {
  std::string two_layers = "(kicad_pcb (layers";
  for (int i = 0; i < 200; ++i) two_layers += " (" + std::to_string(i) + " a)";
  two_layers += ") (layers";
  for (int i = 0; i < 200; ++i) two_layers += " (" + std::to_string(i) + " b)";
  two_layers += "))";
  EXPECT_EQ(read_all(two_layers).error().message, "PCB typed read exceeds configured limits");

  std::string one_layers = "(kicad_pcb (layers";
  for (int i = 0; i < 300; ++i) one_layers += " (" + std::to_string(i) + " a)";
  one_layers += "))";
  EXPECT_EQ(read_all(one_layers).error().message,
            "Projection selection exceeds max_selected_forms");

  PcbReadLimits limits;
  limits.max_images = 2;
  auto images = read_all("(kicad_pcb (image) (image) (image))", family::kAll, limits);
  ASSERT_FALSE(images);
  EXPECT_EQ(images.error().message, "PCB typed read exceeds configured limits");
  EXPECT_EQ(*images.error().location, (SourceLocation{0, 1, 1}));
  EXPECT_EQ(
      images.error().to_string(),
      "PCB typed read exceeds configured limits at line 1, column 1 (byte 0) near \"max_images\"");
  limits = {};
  limits.max_top_level_forms = 1;
  EXPECT_FALSE(read_all("(kicad_pcb (a) (b))", family::kAll, limits));
}

TEST(PcbReader, NetFormErrors) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"(kicad_pcb (net 5))", "Expected net name"},
      {"(kicad_pcb (net))", "Expected net code"},
      {"(kicad_pcb (net GND 1))", "Expected integer value"},
  };
  for (const auto& [source, error] : cases) {
    SCOPED_TRACE(source);
    auto doc = read_all(source);
    ASSERT_FALSE(doc);
    EXPECT_EQ(doc.error().message, error);
  }
  auto same_code = read_all("(kicad_pcb (net 3 A) (net 3 B))");
  EXPECT_EQ(same_code->net_table.code_to_name.at(3), "B");
  EXPECT_FALSE(same_code->net_table.name_to_code.contains("A"));
}

// Independent count of the source forms from the owned tree.
struct SourceCounts {
  std::uint64_t footprints = 0, pads = 0, vias = 0, segments = 0, arcs = 0, zones = 0;
};

SourceCounts count_tree(const sexpr::SexprNode& root) {
  SourceCounts out;
  const auto head_of = [](const sexpr::SexprNode& node) -> std::string {
    const auto* list = node.list();
    if (!list || list->items.empty()) return {};
    const auto* symbol = list->items.front().symbol();
    return symbol ? symbol->text : std::string();
  };
  for (const auto& item : root.list()->items) {
    const std::string head = head_of(item);
    if (head == "footprint" || head == "module") {
      ++out.footprints;
      for (const auto& child : item.list()->items) out.pads += head_of(child) == "pad";
    }
    out.vias += head == "via";
    out.segments += head == "segment";
    out.arcs += head == "arc";
    out.zones += head == "zone";
  }
  return out;
}

TEST(PcbReader, EveryFixtureBoardMatchesItsSourceForms) {
  const auto& boards = pcb_file::testing::fixture_boards();
  ASSERT_GE(boards.size(), 6u);
  for (const auto& board : boards) {
    SCOPED_TRACE(board.path.string());
    const std::string& source = board.source;
    auto doc = read_all(source);
    ASSERT_TRUE(doc) << doc.error().to_string();
    auto tree = sexpr::read_tree(source, {~0ull, 4096, ~0ull, ~0ull});
    ASSERT_TRUE(tree);
    const SourceCounts expected = count_tree(*tree);
    EXPECT_EQ(doc->counts.footprints, expected.footprints);
    EXPECT_EQ(doc->counts.pads, expected.pads);
    EXPECT_EQ(doc->counts.vias, expected.vias);
    EXPECT_EQ(doc->counts.segments, expected.segments);
    EXPECT_EQ(doc->counts.arcs, expected.arcs);
    EXPECT_EQ(doc->counts.zones, expected.zones);
    EXPECT_GT(doc->counts.footprints + doc->counts.graphics, 0u);
  }
}

}  // namespace
}  // namespace kicad
