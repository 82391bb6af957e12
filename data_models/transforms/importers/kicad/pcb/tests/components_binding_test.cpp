#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "data_models/transforms/importers/kicad/pcb/components_stage.hpp"
#include "data_models/transforms/importers/kicad/pcb/stages.hpp"
#include "data_models/transforms/importers/kicad/pcb/tests/components_test_support.hpp"

// The components stage on small hand-made boards: occurrences bound to shared definitions.
namespace kicad_import {
namespace {

using namespace components_test;

TEST(OccurrenceBinding, SharedReuseKeysShareOneDefinition) {
  const std::string text = board_with(
      footprint("L:X", "F.Cu", "1 1", smd("1", "0 0", " (net 1 \"GND\")") + smd("2", "1 0")) +
      footprint("L:Y", "F.Cu", "5 5", smd("1", "0 0", " (net 2 \"VCC\")") + smd("2", "1 0")));
  // The definitions the stage built (two names, so two definitions), bound again by hand with one
  // reuse key and matching tokens.
  StageRun run(text);
  ASSERT_EQ(run.error(), "ok");
  ImportSession& session = run.session;
  const pcb::PcbBoard& built = run.board();
  const auto entry = [&](std::size_t k, std::string key) {
    pad_import::OccurrenceEntry e;
    e.footprint_index = k;
    e.build.definition = (*built.footprints)[k];
    for (std::size_t i = 0; i < e.build.definition.pads->size(); ++i) {
      const pcb::PcbLocalPad& pad = (*e.build.definition.pads)[i];
      e.build.pad_receipts.push_back({.local_pad = pad.id, .source_index = i});
      e.fingerprint.pad_tokens.emplace(pad.id.format_lower_hyphenated(), "pad:" + *pad.designator);
    }
    e.fingerprint.reuse_key = std::move(key);
    return e;
  };
  std::vector<pad_import::OccurrenceEntry> entries;
  entries.push_back(entry(0, "same"));
  entries.push_back(entry(1, "same"));
  pcb::authoring::UuidV7Allocator allocator;
  pcb::authoring::PcbBoardBuilder board(pcb::PcbBoard{.id = allocator.next()}, allocator.next(),
                                        allocator.next(), allocator);
  const auto add_nets = [&](pcb::authoring::PcbBoardBuilder& target) {
    for (pcb::PcbNet net : *built.nets) {
      net.pin_links.reset();
      target.append_net(std::move(net));
    }
  };
  add_nets(board);
  std::vector<kicad::pcb_file::TypedFootprint> footprints(2);
  footprints[0].layer = footprints[1].layer = "F.Cu";
  footprints[0].reference = "U1";
  std::vector<std::vector<kicad::pcb_file::TypedPad>> pads(2);
  for (auto& list : pads) {
    list.resize(2);
    list[0].number = "1";
    list[1].number = "2";
  }
  pads[0][0].net.name = "GND";
  pads[1][0].net.name = "VCC";
  pads[1][1].uuid = "second-2";
  const std::vector<std::vector<kicad::pcb_file::TypedFootprintProperty>> properties(2);
  const std::vector<std::map<std::string, std::string>> maps(2);
  const std::vector<std::uint8_t> sides = {0, 0};
  std::vector<pcb::PcbImportDiagnostic> diagnostics;
  const pad_import::OccurrenceBindingContext context{.board = &board,
                                                     .net_ids_by_code = &session.net_ids_by_code,
                                                     .net_ids_by_name = &session.net_ids_by_name,
                                                     .diagnostics = &diagnostics,
                                                     .footprints = footprints,
                                                     .pads = pads,
                                                     .properties = properties,
                                                     .property_maps = maps,
                                                     .back_sides = sides,
                                                     .file_version = 20240108};
  auto result = pad_import::finalize_footprint_occurrences(entries, context);
  ASSERT_TRUE(result) << result.error().to_string();
  EXPECT_EQ(board.board.footprints->size(), 1u);
  EXPECT_EQ(board.board.components->size(), 2u);
  EXPECT_EQ(result->new_definitions, (std::set<std::uint64_t>{0}));
  ASSERT_EQ(result->pad_receipts.size(), 4u);
  EXPECT_EQ(result->pad_receipts[2].member_ref, result->pad_receipts[0].member_ref);
  EXPECT_EQ(result->pad_receipts[3].source_uuid, "second-2");
  // Each component links its designator 1 to its own net.
  std::size_t links = 0;
  for (const pcb::PcbNet& net : *board.board.nets)
    links += net.pin_links ? net.pin_links->size() : 0;
  EXPECT_EQ(links, 2u);

  // Each occurrence's primary marks become its component's field-display rows; a mark that names
  // no field or no visibility is refused.
  EXPECT_FALSE(board.board.components->front().field_display);
  std::vector<std::vector<pad_import::PrimaryMark>> marks = {
      {{.mark = pad_import::kPrimaryMarkHidden, .role_index = pad_import::kPrimaryRoleReference},
       {.mark = pad_import::kPrimaryMarkVisible, .role_index = pad_import::kPrimaryRoleValue}},
      {}};
  pad_import::OccurrenceBindingContext marked = context;
  marked.primary_marks = marks;
  const auto bind_marked = [&] {
    pcb::authoring::PcbBoardBuilder target(pcb::PcbBoard{.id = allocator.next()}, allocator.next(),
                                           allocator.next(), allocator);
    add_nets(target);
    marked.board = &target;
    auto bound = pad_import::finalize_footprint_occurrences(entries, marked);
    marked.board = nullptr;
    return std::make_pair(
        bound ? std::string("ok") : bound.error().to_string(),
        target.board.components ? *target.board.components : std::vector<pcb::PcbComponent>{});
  };
  const auto [status, placed] = bind_marked();
  ASSERT_EQ(status, "ok");
  ASSERT_EQ(placed.size(), 2u);
  ASSERT_TRUE(placed[0].field_display);
  ASSERT_EQ(placed[0].field_display->size(), 2u);
  EXPECT_EQ((*placed[0].field_display)[0].kind, pcb::PcbComponentFieldKind::refdes);
  EXPECT_EQ((*placed[0].field_display)[0].visibility, pcb::PcbFieldVisibility::hidden);
  EXPECT_EQ((*placed[0].field_display)[1].kind, pcb::PcbComponentFieldKind::value);
  EXPECT_EQ((*placed[0].field_display)[1].visibility, pcb::PcbFieldVisibility::visible);
  EXPECT_FALSE(placed[1].field_display);
  marks[1] = {{.mark = 2, .role_index = pad_import::kPrimaryRoleValue}};
  EXPECT_EQ(bind_marked().first,
            "invalid native KiCad input: primary field mark names no field visibility");
  marks[1] = {{.mark = pad_import::kPrimaryMarkVisible, .role_index = 3}};
  EXPECT_EQ(bind_marked().first,
            "invalid native KiCad input: primary field mark names no component field");

  // A second occurrence whose pad number changed, or that lost a pad, is refused.
  pads[1][1].number = "9";
  pcb::authoring::PcbBoardBuilder again(pcb::PcbBoard{.id = allocator.next()}, allocator.next(),
                                        allocator.next(), allocator);
  add_nets(again);
  pad_import::OccurrenceBindingContext renumbered = context;
  renumbered.board = &again;
  entries.clear();
  entries.push_back(entry(0, "same"));
  entries.push_back(entry(1, "same"));
  EXPECT_EQ(pad_import::finalize_footprint_occurrences(entries, renumbered).error().to_string(),
            "invalid native KiCad input: reusable footprint pad designator changed during identity "
            "projection");
  entries.clear();
  entries.push_back(entry(0, "other"));
  entries.push_back(entry(1, "other"));
  entries[1].build.pad_receipts.pop_back();
  pcb::authoring::PcbBoardBuilder third(pcb::PcbBoard{.id = allocator.next()}, allocator.next(),
                                        allocator.next(), allocator);
  add_nets(third);
  renumbered.board = &third;
  EXPECT_EQ(
      pad_import::finalize_footprint_occurrences(entries, renumbered).error().to_string(),
      "invalid native KiCad input: reusable footprint pad cardinality changed during identity "
      "projection");
}

TEST(OccurrenceBinding, ConflictingDesignatorsAreReportedAsOmittedTerminals) {
  StageRun run(board_with(
      footprint("L:X", "F.Cu", "1 1",
                smd("1", "0 0", " (net 1 \"GND\")") + smd("1", "1 0", " (net 2 \"VCC\")"))));
  ASSERT_EQ(run.error(), "ok");
  ASSERT_EQ(run.codes(), std::vector<std::string>{"KICAD_LOGICAL_TERMINAL_OMITTED"});
  const pcb::PcbImportDiagnostic& diagnostic = run.session.diagnostics.front();
  EXPECT_EQ(
      diagnostic.message,
      "Derived logical terminal 1 was omitted for 2 physical pads with conflicting source net "
      "assignments. Physical pad assignments were retained.");
  EXPECT_EQ(diagnostic.authored_locator, "footprint[0]/terminal");
  EXPECT_FALSE(diagnostic.owner);
}

}  // namespace
}  // namespace kicad_import
