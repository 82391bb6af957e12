// Top-level vocabulary, variant names, library symbol name lookup and annular rings.
#include <gtest/gtest.h>
#include "data_models/model_ops/geom/geom_types.hpp"

#include "cad/kicad_tobble/kicad-tobble-core/pcb/annular_ring.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/read_pcb.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/symbol_lookup.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/vocabulary.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/tests/pcb/pcb_test_support.hpp"

namespace kicad::pcb_file {
namespace {

using testing::whole_form;

TEST(PcbVocabulary, HeadsAndPortrait) {
  EXPECT_EQ(graphic_kind_of_head("fp_text"), GraphicKind::Text);
  EXPECT_EQ(graphic_kind_of_head("gr_text_box"), GraphicKind::TextBox);
  EXPECT_EQ(graphic_kind_of_head("segment"), GraphicKind::Other);
  EXPECT_EQ(graphic_kind_of_head("gr_lines"), GraphicKind::Other);
  EXPECT_EQ(graphic_kind_of_head("gr_lin"), GraphicKind::Other);
  EXPECT_TRUE(is_known_top_level_head("module"));
  EXPECT_TRUE(is_known_top_level_head("embedded_files"));
  EXPECT_FALSE(is_known_top_level_head("fp_line"));
  EXPECT_FALSE(is_known_top_level_head("net_class"));
  EXPECT_FALSE(is_known_top_level_head("kicad_pcb"));
  const std::string source = "(paper portrait \"portrait\" landscape Portrait 200)";
  auto atoms = read_form_atoms(source, whole_form(source), kNoBound);
  ASSERT_TRUE(atoms);
  const std::vector<bool> expected = {false, false, true, true, true};
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(is_not_portrait_atom((*atoms)[i]), expected[i]);
}

TEST(PcbVocabulary, TablesVariantsAndNames) {
  const std::string source =
      "(kicad_pcb (table (cells (table_cell a) (table_cell b) (table_cell c))) "
      "(table (cells (table_cell A) (table_cell B))) (table) "
      "(variants (variant (description \"\") (name A) (name B)) (variant)))";
  auto doc = read_kicad_pcb(source, PcbReadLimits{}, family::kAll);
  ASSERT_TRUE(doc) << doc.error().to_string();
  EXPECT_EQ(doc->tables[1].first_cell, 3u);
  EXPECT_EQ(doc->tables[1].end_cell, 5u);
  EXPECT_EQ(doc->tables[2].first_cell, 5u);
  EXPECT_EQ(doc->tables[2].end_cell, 5u);
  ASSERT_EQ(doc->variants.size(), 2u);
  auto variant = read_variant_name_description(source, doc->variants[0], PcbReadLimits{});
  ASSERT_TRUE(variant);
  EXPECT_EQ(variant->name, "A");
  EXPECT_FALSE(variant->description);
  EXPECT_EQ(read_variant_name_description(source, doc->variants[1], PcbReadLimits{})->name, "");
}

TEST(PcbVocabulary, CellLimit) {
  PcbReadLimits limits;
  limits.max_table_cells = 4;
  const std::string source =
      "(kicad_pcb (table (cells (table_cell a) (table_cell b) (table_cell c))) "
      "(table (cells (table_cell a) (table_cell b) (table_cell c))))";
  auto doc = read_kicad_pcb(source, limits, family::kAll);
  ASSERT_FALSE(doc);
  EXPECT_EQ(doc.error().message, "PCB typed read exceeds configured limits");
}

TEST(PcbSymbolLookup, PrefixedAndBareNames) {
  std::unordered_map<std::string, std::uint64_t> map = {{"Device:R", 4}, {"R", 2}};
  EXPECT_EQ(lookup_string_index_entry(map, "Device:R"), 2u);
  EXPECT_EQ(lookup_string_index_entry(map, "R"), 2u);
  EXPECT_EQ(lookup_string_index_entry(map, "Other:R"), 2u);
  EXPECT_FALSE(lookup_string_index_entry(map, "Device:C"));
  EXPECT_FALSE(lookup_string_index_entry(map, ""));
  map = {{"Device:R", 1}, {"R", 7}};
  EXPECT_EQ(lookup_string_index_entry(map, "Device:R"), 1u);
  map = {{"a:b:c", 3}, {"c", 5}};
  EXPECT_EQ(lookup_string_index_entry(map, "x:a:b:c"), 5u);
  EXPECT_FALSE(lookup_string_index_entry(std::unordered_map<std::string, std::uint64_t>{}, "R"));
}

TEST(PcbAnnularRing, PadsAndMinimum) {
  const auto pad = [](std::string kind, geom::FloatPoint2D size, std::optional<TypedDrill> drill) {
    TypedPad typed;
    typed.kind = std::move(kind);
    typed.size = size;
    typed.drill = drill;
    return typed;
  };
  EXPECT_DOUBLE_EQ(*pad_annular_ring(pad("thru_hole", {1.6, 1.6}, TypedDrill{false, 0.8})), 0.4);
  EXPECT_DOUBLE_EQ(*pad_annular_ring(pad("THRU_HOLE", {1.6, 2.4}, TypedDrill{true, 0.8, 1.2})),
                   0.4);
  EXPECT_FALSE(pad_annular_ring(pad("smd", {1.6, 1.6}, TypedDrill{false, 0.8})));
  EXPECT_FALSE(pad_annular_ring(pad("thru_hole", {1.6, 1.6}, std::nullopt)));
  EXPECT_FALSE(pad_annular_ring(pad("thru_hole", {0, 1.6}, TypedDrill{false, 0.8})));
  EXPECT_LT(*pad_annular_ring(pad("thru_hole", {0.5, 0.5}, TypedDrill{false, 0.8})), 0);

  AnnularRingMinimum minimum;
  record_annular_ring_candidate(minimum, -0.1);
  EXPECT_FALSE(minimum.present);
  record_annular_ring_candidate(minimum, 0.1234566);
  EXPECT_EQ(minimum.minimum, 0.123457);
  record_annular_ring_candidate(minimum, 0.1234564);
  EXPECT_EQ(minimum.minimum, 0.123456);
  EXPECT_EQ(minimum.count, 2u);
}

}  // namespace
}  // namespace kicad::pcb_file
