#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data_models/model_ops/pcb/authoring/netclasses.hpp"
#include "data_models/transforms/importers/kicad/pcb/pad_import.hpp"

// Stage 0's catalog and stage 2's nets on small hand-made boards.
namespace kicad_import::pad_import {
namespace {

const std::string kHead =
    "(kicad_pcb (version 20240108) (layers (0 \"F.Cu\" signal) (31 \"B.Cu\" signal) "
    "(44 \"Edge.Cuts\" user)) ";
const std::string kOutline = "(gr_rect (start 0 0) (end 40 30) (layer \"Edge.Cuts\"))";

struct Imported {
  std::string text;
  std::vector<pcb::PcbImportDiagnostic> diagnostics;
  ImportResult<SourceFacts> facts;
  pcb::authoring::UuidV7Allocator allocator;
  std::optional<BoardConstructionImport> built;
  ImportResult<NetsImport> nets = std::unexpected(KicadImportError::invalid_input("not run"));

  explicit Imported(std::string board, std::optional<std::string_view> project = std::nullopt)
      : text(std::move(board)), facts(acquire_source_facts(text, diagnostics)) {
    if (!facts) return;
    auto constructed = import_board_construction(*facts, allocator, diagnostics);
    if (!constructed) {
      nets = std::unexpected(constructed.error());
      return;
    }
    built.emplace(std::move(*constructed));
    nets = import_nets(built->board, *facts, project, diagnostics);
  }

  std::vector<std::string> net_names() const {
    std::vector<std::string> names;
    const auto& board = built->board.board;
    if (board.nets) {
      for (const pcb::PcbNet& net : *board.nets) names.push_back(*net.name);
    }
    return names;
  }
  std::string error() const { return nets ? "ok" : nets.error().to_string(); }
};

std::string footprint(const std::string& children) {
  return "(footprint \"R\" (layer \"F.Cu\") (at 10 10) " + children + ")";
}

TEST(SourceFacts, ReadsUnderTheImportsFixedLimits) {
  // The 61 counts in the order of the reader's limit record.
  const std::uint64_t expected[61] = {
      536'870'912, 536'870'912, 512,       4'000'000,  1'000'000, 16'384,    512,       4'096,
      1'024,       256,         2'000'000, 100'000,    1'000'000, 1'000'000, 256,       256,
      4'000'000,   4'000'000,   4'000'000, 4'000'000,  4'096,     4'096,     1'024,     1'000'000,
      256,         256,         64,        1'000'000,  4'000'000, 4'000'000, 32,        4'096,
      256,         4'096,       256,       4'096,      32,        4'000'000, 1'000'000, 8'000'000,
      4'000'000,   1'000'000,   1'000'000, 16'000'000, 1'000'000, 8'000'000, 4'000'000, 4'000'000,
      1'000'000,   1'000'000,   1'000'000, 4'000'000,  4'000'000, 100'000,   100'000,   100'000,
      1'000'000,   100'000,     100'000,   1'000'000,  1'000'000};
  const kicad::PcbReadLimits limits = import_read_limits();
  static_assert(sizeof(limits) == sizeof(expected));
  std::uint64_t actual[61];
  std::memcpy(actual, &limits, sizeof actual);
  for (std::size_t i = 0; i < 61; ++i) EXPECT_EQ(actual[i], expected[i]) << "limit " << i;
}

TEST(SourceFacts, GroupsFootprintItemsAndSetsPrimaryFields) {
  const std::string text =
      kHead + "(setup) (net 0 \"\") (net 1 \"GND\") " +
      footprint(
          "(property \"Reference\" \"R1\" (at 0 0) (layer \"F.SilkS\")) "
          "(fp_line (start 0 0) (end 1 0) (layer \"F.SilkS\")) "
          "(pad \"1\" smd rect (at 0 0) (size 1 1) (layers \"F.Cu\") (net 1)) "
          "(pad \"2\" smd rect (at 2 0) (size 1 1) (layers \"F.Cu\") (net \"GND\"))") +
      footprint(
          "(property \"Reference\" \"R2\" (at 0 0) (layer \"F.SilkS\")) "
          "(property \"Value\" \"1k\" (at 0 1) (layer \"F.Fab\"))") +
      "(via (at 1 1) (size 0.6) (drill 0.3) (layers \"F.Cu\" \"B.Cu\") (net 1)) " + kOutline + ")";
  std::vector<pcb::PcbImportDiagnostic> diagnostics;
  auto facts = acquire_source_facts(text, diagnostics);
  ASSERT_TRUE(facts) << facts.error().to_string();
  ASSERT_EQ(facts->footprints.size(), 2u);
  EXPECT_EQ(facts->footprints[0].reference, "R1");
  EXPECT_FALSE(facts->footprints[0].value);
  EXPECT_EQ(facts->footprints[1].value, "1k");
  ASSERT_EQ(facts->pads_by_footprint.size(), 2u);
  ASSERT_EQ(facts->pads_by_footprint[0].size(), 2u);
  EXPECT_TRUE(facts->pads_by_footprint[1].empty());
  // Pad nets are completed from the net table in both directions.
  EXPECT_EQ(facts->pads_by_footprint[0][0].net.name, "GND");
  EXPECT_EQ(facts->pads_by_footprint[0][1].net.code, 1);
  EXPECT_EQ(facts->graphics_by_footprint[0].size(), 1u);
  EXPECT_EQ(facts->properties_by_footprint[1].size(), 2u);
  EXPECT_EQ(facts->primary_scalars_by_footprint[1].at("Value"), "1k");
  EXPECT_EQ(facts->primary_texts_by_footprint[1].size(), 2u);
  EXPECT_EQ(facts->primary_marks_by_footprint.size(), 2u);
  ASSERT_EQ(facts->vias.size(), 1u);
  EXPECT_EQ(facts->vias[0].net.name, "GND");
  EXPECT_EQ(facts->retention_policy.primary, 1);
  EXPECT_TRUE(diagnostics.empty());

  auto empty = acquire_source_facts(
      kHead + "(via (at 1 1) (size 0.6) (drill 0.3) (layers \"F.Cu\" \"B.Cu\")))", diagnostics);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->footprints.empty() && empty->pads_by_footprint.empty());
  EXPECT_EQ(empty->vias.size(), 1u);
}

TEST(SourceFacts, AnUnqualifiedPrimaryGraphicLeavesADiagnosticInFootprintOrder) {
  const std::string odd = "(property \"Description\" \"d\" stray (at 0 0) (layer \"F.Fab\"))";
  const std::string text =
      kHead + footprint("(property \"Reference\" \"R1\")") + footprint(odd) + footprint(odd) + ")";
  std::vector<pcb::PcbImportDiagnostic> diagnostics;
  auto facts = acquire_source_facts(text, diagnostics);
  ASSERT_TRUE(facts) << facts.error().to_string();
  ASSERT_EQ(diagnostics.size(), 2u);
  EXPECT_EQ(diagnostics[0].to_json(),
            R"({"code":"KICAD_TEXT_REALIZATION_OMITTED","severity":"warning","disposition":)"
            R"("recovered","outcome":"omitted","source_kind":"kicad.footprint.text_realization",)"
            R"("message":"Effective primary graphic omitted; scalar value retained: unqualified )"
            R"(primary field attribute","authored_locator":"primary:1:Description"})");
  EXPECT_EQ(diagnostics[1].authored_locator, "primary:2:Description");
  EXPECT_EQ(facts->primary_scalars_by_footprint[1].at("Description"), "d");
  EXPECT_TRUE(facts->primary_texts_by_footprint[1].empty());
}

TEST(Nets, DeclaredNetsThenNamesReferencedWithoutCode) {
  const std::string text =
      kHead + "(setup) (net 0 \"\") (net 1 \"GND\") (net 2 \"VCC\") " +
      footprint(
          "(pad \"1\" smd rect (at 0 0) (size 1 1) (layers \"F.Cu\") (net \"PADNET\")) "
          "(pad \"2\" smd rect (at 2 0) (size 1 1) (layers \"F.Cu\") (net 2 \"VCC\"))") +
      "(segment (start 0 0) (end 1 0) (width 0.2) (layer \"F.Cu\") (net \"SEG\")) "
      "(segment (start 0 0) (end 1 0) (width 0.2) (layer \"F.Cu\") (net 1)) "
      "(arc (start 0 0) (mid 1 1) (end 2 0) (width 0.2) (layer \"F.Cu\") (net \"ARC\")) "
      "(via (at 1 1) (size 0.6) (drill 0.3) (layers \"F.Cu\" \"B.Cu\") (net \"VIA\")) "
      "(via (at 1 1) (size 0.6) (drill 0.3) (layers \"F.Cu\" \"B.Cu\") (net \"PADNET\")) "
      "(zone (net \"ZONE\") (layer \"F.Cu\") (polygon (pts (xy 0 0) (xy 1 0) (xy 1 1)))) "
      "(gr_rect (start 5 5) (end 6 6) (layer \"F.Cu\") (net \"GRAPHIC\")) " +
      kOutline + ")";
  const Imported imported(text);
  ASSERT_TRUE(imported.nets) << imported.error();
  EXPECT_EQ(imported.net_names(), (std::vector<std::string>{"GND", "VCC", "PADNET", "SEG", "ARC",
                                                            "VIA", "ZONE", "GRAPHIC"}));
  EXPECT_EQ(imported.nets->net_ids_by_code.size(), 2u);
  EXPECT_FALSE(imported.nets->net_ids_by_code.contains(0));
  EXPECT_EQ(imported.nets->net_ids_by_name.size(), 8u);
  EXPECT_EQ(imported.nets->net_ids_by_code.at(2),
            imported.nets->net_ids_by_name.find("VCC")->second);
  EXPECT_EQ(imported.nets->limitations,
            std::vector<std::string>{"Project context was not supplied; no project netclasses or "
                                     "memberships were inferred."});
}

TEST(Nets, NetTableRefusals) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"(net 3 \"A\") (net 3 \"B\")", "invalid native KiCad input: duplicate net code"},
      {"(net 0 \"\") (net 0 \"\")", "invalid native KiCad input: duplicate net code"},
      {"(net 1 \"A\") (net 2 \"A\")", "invalid native KiCad input: invalid or duplicate named net"},
      {"(net 0 \"A\")", "invalid native KiCad input: invalid or duplicate named net"},
      {"(net 4 \"\")", "invalid native KiCad input: invalid or duplicate named net"},
      {"(net -1 \"A\")", "invalid native KiCad input: invalid or duplicate named net"},
  };
  for (const auto& [table, text] : cases) {
    EXPECT_EQ(Imported(kHead + "(setup) " + table + kOutline + ")").error(), text) << table;
  }
}

TEST(Nets, SolderMaskRuleFromTheSetup) {
  struct Case {
    std::string setup;
    bool rule;
    std::int64_t expansion;
    std::optional<bool> top;
    std::optional<bool> bottom;
  };
  const std::vector<Case> cases = {
      {"(setup (pad_to_mask_clearance 0))", false, 0, std::nullopt, std::nullopt},
      {"(setup (pad_to_mask_clearance 0.05))", true, 50'000, std::nullopt, std::nullopt},
      {"(setup (tenting (front yes) (back no)))", true, 0, true, false},
  };
  for (const Case& c : cases) {
    const Imported imported(kHead + c.setup + kOutline + ")");
    ASSERT_TRUE(imported.nets) << imported.error();
    const auto& rules = imported.built->board.board.rules;
    ASSERT_EQ(rules.has_value(), c.rule) << c.setup;
    if (!c.rule) continue;
    ASSERT_EQ(rules->size(), 1u);
    const pcb::PcbRule& rule = rules->front();
    EXPECT_EQ(rule.rule_kind, pcb::PcbRuleKind::solderMaskExpansion);
    EXPECT_EQ(rule.enabled, true);
    EXPECT_EQ(rule.priority, 0);
    const pcb::PcbRuleConstraint& constraint = rule.constraints->front();
    EXPECT_EQ(constraint.constraint_kind, pcb::PcbConstraintKind::solderMaskExpansion);
    EXPECT_EQ(constraint.top_expansion_nm, c.expansion);
    EXPECT_EQ(constraint.bottom_expansion_nm, c.expansion);
    EXPECT_EQ(constraint.is_tenting_top, c.top);
    EXPECT_EQ(constraint.is_tenting_bottom, c.bottom);
    EXPECT_EQ(constraint.use_separate_expansions, false);
    // The constraint's identity is drawn before the rule's.
    EXPECT_LT(constraint.id, rule.id);
  }
}

TEST(Nets, TheRetentionPolicyIsCheckedFirst) {
  std::vector<pcb::PcbImportDiagnostic> diagnostics;
  auto facts = acquire_source_facts(kHead + "(setup) (net 1 \"A\") (net 1 \"B\")" + kOutline + ")",
                                    diagnostics);
  ASSERT_TRUE(facts);
  facts->retention_policy = {1, 0, 1};
  pcb::authoring::UuidV7Allocator allocator;
  pcb::authoring::PcbBoardBuilder board(pcb::PcbBoard{}, {}, {}, allocator);
  EXPECT_EQ(import_nets(board, *facts, std::nullopt, diagnostics).error().to_string(),
            "unsupported native KiCad mapping: board mapping requires the currently qualified "
            "canonical retention policy");
}

TEST(ImplicitNets, OnlyACodeLessNonEmptyNewNameAddsANet) {
  pcb::authoring::UuidV7Allocator allocator;
  pcb::authoring::PcbBoardBuilder board(pcb::PcbBoard{}, {}, {}, allocator);
  import_hashmap::TextKeyedMap<pcb::UuidV7> names;
  names.emplace("GND", pcb::authoring::add_named_net(board, "GND"));
  const std::vector<kicad::PcbNetRef> references = {
      {0, "A"},
      {7, "B"},
      {std::nullopt, ""},
      {std::nullopt, std::nullopt},
      {std::nullopt, "GND"},
      {std::nullopt, "sig"},
      {std::nullopt, "SIG"},
      {std::nullopt, " sig"},
      {std::nullopt, "sig"},
  };
  for (const kicad::PcbNetRef& reference : references) {
    ensure_referenced_net(reference, names, board);
  }
  std::vector<std::string> added;
  for (const pcb::PcbNet& net : *board.board.nets) added.push_back(*net.name);
  EXPECT_EQ(added, (std::vector<std::string>{"GND", "sig", "SIG", " sig"}));
  EXPECT_EQ(names.size(), 4u);
  EXPECT_EQ(names.find("SIG")->second, (*board.board.nets)[2].id);
}

}  // namespace
}  // namespace kicad_import::pad_import
