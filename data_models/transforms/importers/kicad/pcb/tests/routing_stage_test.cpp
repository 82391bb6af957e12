#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_models/transforms/importers/kicad/pcb/tests/stage_harness.hpp"

// The routing stage (routes, then vias) on small hand-made boards, run after stages 0 to 2 and the
// stand-in component stage.
namespace kicad_import {
namespace {

using testing_stages::four_layer_board;
using testing_stages::Staged;

std::string uuid(int n) {
  char text[40];
  std::snprintf(text, sizeof text, "5a0c4b32-0000-4000-8000-%012d", n);
  return text;
}

std::unique_ptr<Staged> routed(std::string_view items, std::string_view setup = "") {
  auto staged = std::make_unique<Staged>(four_layer_board(items, setup));
  staged->then(&stages::routing);
  return staged;
}

template <class T>
std::vector<const T*> features_of(const pcb::PcbBoard& board) {
  std::vector<const T*> out;
  if (!board.features) return out;
  for (const pcb::PcbBoardFeature& f : *board.features) {
    if (const auto* x = std::get_if<T>(&f)) out.push_back(x);
  }
  return out;
}

std::vector<std::string> codes(const ImportSession& session) {
  std::vector<std::string> out;
  for (const auto& d : session.diagnostics) out.push_back(d.code);
  return out;
}

TEST(RouteImport, SegmentsBecomeCopperPathsOrDisks) {
  auto s = routed("(segment (start 1 2) (end 5 2) (width 0.25) (layer \"F.Cu\") (net 1) (uuid \"" +
                  uuid(1) +
                  "\"))\n"
                  "(segment (start 1 1) (end 1.0000001 1) (width 0.2) (layer \"B.Cu\") (net 2))\n"
                  "(segment (start 1 1) (end 1 1) (width 0.2) (layer \"In1.Cu\"))\n");
  ASSERT_EQ(s->error(), "ok");
  const auto paths = features_of<pcb::PcbBoardCopperPath>(s->board());
  ASSERT_EQ(paths.size(), 1u);
  const pcb::PcbBoardCopperPath& path = *paths[0];
  EXPECT_EQ(path.layer_ref, s->layer("F.Cu"));
  EXPECT_EQ(path.net_ref, s->net("GND"));
  EXPECT_EQ(path.geom.path.points,
            (std::vector<geom::KernelPoint>{{1000000, -2000000}, {5000000, -2000000}}));
  EXPECT_EQ(path.geom.width, 250000);
  EXPECT_EQ(path.geom.cap, geom::GeomSweptPathCap::round);
  EXPECT_FALSE(path.mask_paste_policy || path.native_ctx || path.owner_type);
  const auto disks = features_of<pcb::PcbBoardCopperRegion>(s->board());
  ASSERT_EQ(disks.size(), 2u);
  const auto& disk = std::get<geom::GeomDisk2D>(disks[0]->region);
  EXPECT_EQ(disk.radius, 100000);
  EXPECT_EQ(disk.center, (geom::Coordinate2D{1000000, -1000000}));
  EXPECT_EQ(disks[0]->owner_type, "board");
  EXPECT_FALSE(disks[1]->net_ref);
  ASSERT_EQ(s->session.diagnostics.size(), 2u);
  EXPECT_EQ(s->session.diagnostics[0].code, "KICAD_POINT_ROUTE_RETAINED_AS_COPPER");
  EXPECT_EQ(s->session.diagnostics[0].outcome, pcb::PcbImportOutcome::Retained);
  EXPECT_EQ(s->session.diagnostics[0].message,
            "Route endpoints coincide at canonical integer precision; its round-cap copper was "
            "retained as a disk on the actual layer and net.");
  EXPECT_EQ(s->session.diagnostics[0].authored_locator, "segment:1");
  EXPECT_EQ(s->session.diagnostics[1].message,
            "Zero-length round-capped route was retained as a copper disk on its actual layer and "
            "net.");
  EXPECT_EQ(s->session.counts.routes, 3u);
}

TEST(RouteImport, OmissionsAndDroppedEvidenceLeaveDiagnostics) {
  auto s = routed(
      "(segment (start 1 1) (end 2 1) (width 0.0000004) (layer \"F.Cu\"))\n"
      "(segment (start 1 1) (end 1 1) (width 0.0000008) (layer \"F.Cu\"))\n"
      "(segment (start 1 1) (end 2 1) (width 0.2) (layer \"F.Cu\") (layers \"F.Cu\"))\n"
      "(segment (start 1 1) (end 2 1) (width 0.2) (layers \"F.Cu\" \"F.Mask\"))\n"
      "(segment (start 1 1) (end 2 1) (width 0.2) (layers \"B.Cu\" \"B.Mask\") "
      "(solder_mask_margin 0.1))\n"
      "(segment (start 1 1) (end 2 1) (width 0.2) (layer \"F.Cu\") (solder_mask_margin 0.1))\n"
      "(segment locked (start 1 1) (end 2 1) (width 0.2) (layer \"F.Cu\"))\n"
      "(arc (start 0 1) (mid 1 0) (end 2 1) (width 0.2) (layer \"F.SilkS\"))\n"
      "(arc (start 0 1) (mid 1 0) (end 2 1) (width 0.2) (layer \"F.Cu\") (locked yes) "
      "(uuid \"" +
      uuid(9) + "\"))\n");
  ASSERT_EQ(s->error(), "ok");
  EXPECT_EQ(codes(s->session),
            (std::vector<std::string>{"KICAD_ROUTE_GEOMETRY_OMITTED",
                                      "KICAD_ROUTE_GEOMETRY_OMITTED", "KICAD_ROUTE_LAYER_OMITTED",
                                      "KICAD_ROUTE_MASK_MARGIN_OMITTED", "KICAD_ROUTE_LOCK_OMITTED",
                                      "KICAD_ROUTE_LAYER_OMITTED", "KICAD_ROUTE_LOCK_OMITTED"}));
  const auto& d = s->session.diagnostics;
  EXPECT_EQ(d[2].message,
            "The source route was omitted: both singular layer and plural layers selectors are "
            "present.");
  EXPECT_EQ(d[3].authored_locator, "segment:5");
  EXPECT_EQ(d[5].authored_locator, "arc:0");
  EXPECT_EQ(d[5].source_kind, "kicad.pcb.arc");
  EXPECT_EQ(d[5].message,
            "The source route was omitted: layer selector \"F.SilkS\" is not one concrete copper "
            "layer.");
  EXPECT_EQ(d[6].source_uuid, uuid(9));
  const auto paths = features_of<pcb::PcbBoardCopperPath>(s->board());
  ASSERT_EQ(paths.size(), 4u);
  // The board's margin for a route on a mask layer without its own, its own otherwise.
  EXPECT_EQ(paths[0]->mask_paste_policy->soldermask->expansion_nm, 50000);
  EXPECT_EQ(paths[1]->mask_paste_policy->soldermask->expansion_nm, 100000);
  EXPECT_FALSE(paths[2]->mask_paste_policy);
  const auto arcs = features_of<pcb::PcbBoardCopperArc>(s->board());
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_EQ(arcs[0]->line_width_nm, 200000);
  EXPECT_EQ(arcs[0]->geom.rx, 1000000);
  EXPECT_EQ(arcs[0]->owner_type, "board");
  EXPECT_EQ(s->session.counts.routes, 5u);
}

TEST(RouteImport, WidthsAndNetsThatEndTheImport) {
  const std::string start_end = "(start 1 1) (mid 1.5 0.5) (end 2 1) ";
  struct Case {
    std::string item;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"(segment (start 1 1) (end 2 1) (width 0) (layer \"F.Cu\"))",
       "invalid native KiCad input: route width must be finite and positive"},
      {"(segment (start 1 1) (end 2 1) (width -0.1) (layer \"F.Cu\"))",
       "invalid native KiCad input: route width must be finite and positive"},
      {"(segment (start 1 1) (end 2 1) (layer \"F.Cu\"))",
       "invalid native KiCad input: route width is absent"},
      {"(arc (start 0 1) (mid 1 0) (end 2 1) (layer \"F.Cu\"))",
       "invalid native KiCad input: route width is absent"},
      {"(arc (start 0 1) (mid 1 0) (end 2 1) (width 0) (layer \"F.Cu\"))",
       "route width must be positive"},
      {"(segment (start 1 1) (end 2 1) (width 0.2) (layer \"F.Cu\") (net 7))",
       "invalid native KiCad input: unknown net code"},
      {"(segment (start 1e10 1) (end 2 1) (width 0.2) (layer \"F.Cu\"))",
       "invalid native KiCad input: coordinate exceeds supported nm range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    EXPECT_EQ(routed(c.item)->error(), c.expected);
  }
}

std::string via(std::string_view at, std::string_view extra = "",
                std::string_view layers = "\"F.Cu\" \"B.Cu\"", std::string_view size = "0.6") {
  return "(via " + std::string(extra) + " (at " + std::string(at) + ") (size " + std::string(size) +
         ") (drill 0.3) (layers " + std::string(layers) + ") (net 1))\n";
}

TEST(ViaImport, EqualViasShareOneRecipe) {
  auto s = routed(via("10 15", "", "\"F.Cu\" \"B.Cu\"") + via("12 15") +
                  "(via (at 14 15) (size 0.6) (drill 0.3) (layers \"F.Cu\" \"B.Cu\") "
                  "(tenting (front yes) (back no)) (net 1))\n" +
                  "(segment (start 0 1) (end 2 1) (width 0.2) (layer \"F.Cu\") (locked yes))\n");
  ASSERT_EQ(s->error(), "ok");
  const pcb::PcbBoard& board = s->board();
  ASSERT_EQ(board.vias->size(), 3u);
  ASSERT_EQ(board.via_stacks->size(), 2u);
  ASSERT_EQ(board.padstacks->size(), 2u);
  const auto& spans = *board.construction.stackup_registry->front().via_spans;
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ((*board.vias)[0].via_stack_ref, (*board.vias)[1].via_stack_ref);
  EXPECT_NE((*board.vias)[0].via_stack_ref, (*board.vias)[2].via_stack_ref);
  EXPECT_EQ((*board.via_stacks)[1].via_span_ref, spans[0].id);
  EXPECT_EQ((*board.vias)[0].position, (geom::Coordinate2D{10000000, -15000000}));
  EXPECT_EQ((*board.vias)[0].net_ref, s->net("GND"));
  EXPECT_EQ((*board.vias)[0].native_ctx,
            (pcb::JsonMap{{"source_cad", base::JsonValue::string("kicad")}}));
  EXPECT_FALSE((*board.via_stacks)[0].treatment);
  const auto& tented = *(*board.via_stacks)[1].treatment;
  EXPECT_EQ(tented.ipc4761_type, pcb::PcbIpc4761ViaClassification::ia);
  const auto& outer = *(*board.padstacks)[1].outer_layers;
  ASSERT_EQ(outer.size(), 2u);
  EXPECT_EQ(outer[0].mask_mode, pcb::PcbSurfaceMode::tented);
  EXPECT_EQ(outer[1].mask_mode, pcb::PcbSurfaceMode::manual);
  EXPECT_EQ(outer[0].mask_margin_nm, 50000);
  ASSERT_EQ(board.holes->size(), 3u);
  const pcb::PcbBoardHole& hole = (*board.holes)[0];
  EXPECT_EQ(std::get<pcb::PcbRoundHoleProfile>(hole.profile).geom.radius, 150000);
  EXPECT_EQ(hole.start_layer_ref, s->layer("F.Cu"));
  EXPECT_EQ(hole.stop_layer_ref, s->layer("B.Cu"));
  EXPECT_EQ(hole.process, pcb::PcbHoleProcess::mechanical);
  EXPECT_EQ(s->session.counts.vias, 3u);
  ASSERT_EQ(s->session.via_receipts.size(), 3u);
  EXPECT_EQ(s->session.via_receipts[2].source_index, 2);
  EXPECT_EQ(s->session.via_receipts[2].member_ref, (*board.vias)[2].id);
  EXPECT_LT(s->session.via_receipts[0].source_start, s->session.via_receipts[0].source_end);
  EXPECT_EQ(s->text.substr(s->session.via_receipts[0].source_start, 4), "(via");
  // The route's diagnostic comes first.
  EXPECT_EQ(codes(s->session), (std::vector<std::string>{"KICAD_ROUTE_LOCK_OMITTED"}));
}

TEST(ViaImport, SpanCategoriesProcessesAndBoardTenting) {
  auto s = routed(
      via("1 1") + via("2 2", "blind", "\"F.Cu\" \"In1.Cu\"") +
          via("3 3", "blind", "\"In2.Cu\" \"In1.Cu\"") +
          via("4 4", "micro", "\"B.Cu\" \"In2.Cu\"") +
          via("5 5", "blind (covering (front yes) (back yes))", "\"In1.Cu\" \"In2.Cu\"", "0.5"),
      "(tenting (front yes) (back yes))");
  ASSERT_EQ(s->error(), "ok");
  const pcb::PcbBoard& board = s->board();
  std::vector<pcb::PcbViaSpanCategory> categories;
  for (const pcb::PcbViaSpan& span : *board.construction.stackup_registry->front().via_spans) {
    categories.push_back(*span.span_type);
  }
  using C = pcb::PcbViaSpanCategory;
  EXPECT_EQ(categories,
            (std::vector<C>{C::through, C::blind, C::buried, C::stackedMicro, C::buried}));
  // The board tents both sides; the blind via reaches only the top.
  const auto& through = *(*board.via_stacks)[0].treatment;
  EXPECT_EQ(std::get<pcb::PcbViaTenting>(through.features->front()).side,
            pcb::PcbSurfaceSide::both);
  const auto& blind = *(*board.via_stacks)[1].treatment;
  EXPECT_EQ(std::get<pcb::PcbViaTenting>(blind.features->front()).side, pcb::PcbSurfaceSide::top);
  EXPECT_EQ((*board.padstacks)[1].layers->size(), 2u);
  EXPECT_FALSE((*board.via_stacks)[2].treatment);
  EXPECT_FALSE((*board.padstacks)[2].outer_layers);
  EXPECT_EQ((*board.holes)[3].process, pcb::PcbHoleProcess::unspecified);
  EXPECT_EQ((*board.vias)[3].native_ctx->at("via_type"), base::JsonValue::string("micro"));
  // The buried via's covering reaches no surface.
  ASSERT_EQ(s->session.diagnostics.size(), 1u);
  EXPECT_EQ(s->session.diagnostics[0].authored_locator, "vias[4]");
  EXPECT_EQ(s->session.diagnostics[0].message,
            "KiCad via treatment fields covering.bottom, covering.top do not apply because the "
            "via span does not reach those board surfaces; they were omitted from canonical "
            "treatment.");
}

TEST(ViaImport, IdentityEvidenceFreeViasAndLimitations) {
  auto s = routed(
      "(via (at 10 -3.5) (size 0.6) (drill 0.3) (layers \"F.Cu\" \"B.Cu\") (free yes) "
      "(remove_unused_layers no) (start_end_only no))\n"
      "(via (at 1 1) (size 0.6) (drill 0.3) (layers \"F.Cu\" \"B.Cu\") "
      "(uuid \"00000000-0000-0000-0000-00000000000a\"))\n"
      "(via (at 2 2) (size 0.6) (drill 0.3) (layers \"F.Cu\" \"B.Cu\") "
      "(uuid \"legacy-1\"))\n");
  ASSERT_EQ(s->error(), "ok");
  const std::vector<std::string> expected = {
      "Qualified source via UUIDs remain acquisition addresses in the original source and "
      "operation diagnostics; canonical via identities and emitted source identities are "
      "generated independently.",
      "via None at (10, -3.5) mm: geometry and current net mapped; KiCad free-via editor "
      "net-update policy is not represented in PCB A0",
      "Via source identity \"legacy-1\" is not a qualified UUID; its existing source archive and "
      "source-export validation remain unchanged. No legacy timestamp or source-version "
      "interpretation was inferred."};
  EXPECT_EQ(s->session.limitations, expected);
  const auto& vias = *s->board().vias;
  EXPECT_EQ(vias[0].native_ctx->at("remove_unused_layers"), base::JsonValue::boolean(false));
  EXPECT_EQ(vias[0].native_ctx->at("start_end_only"), base::JsonValue::boolean(false));
  EXPECT_FALSE(vias[1].native_ctx->contains("uuid"));
  EXPECT_EQ(vias[2].native_ctx->at("uuid"), base::JsonValue::string("legacy-1"));
}

TEST(ViaImport, AnAffectedViaRequestsItsPlottedLands) {
  auto s = routed(
      "(via (at 1 1) (size 0.6) (drill 0.3) (layers \"F.Cu\" \"B.Cu\") "
      "(remove_unused_layers yes) (uuid \"" +
      uuid(3) + "\"))\n");
  ASSERT_EQ(s->error(), "ok");
  ASSERT_EQ(s->session.land_presence_requests.size(), 1u);
  const auto& request = s->session.land_presence_requests[0];
  EXPECT_EQ(request.kind, pcb::authoring::LandPresenceKind::Via);
  EXPECT_EQ(request.member_ref, s->board().vias->front().id);
  EXPECT_FALSE(request.component_ref);
  const auto& facts = s->session.source_plot->via_layer_sets;
  ASSERT_EQ(facts.size(), 1u);
  ASSERT_EQ(request.layer_refs.size(), facts[0].layers.size());
  for (std::size_t i = 0; i < facts[0].layers.size(); ++i) {
    EXPECT_EQ(request.layer_refs[i], s->layer(facts[0].layers[i]));
  }
}

TEST(ViaImport, ViasTheModelCannotCarryEndTheImport) {
  struct Case {
    std::string items;
    std::string expected;
  };
  const std::string unsupported = "unsupported native KiCad mapping: ";
  const std::vector<Case> cases = {
      {via("1 1", "blind"), unsupported + "via type does not match its physical copper endpoints"},
      {via("1 1", "", "\"F.Cu\" \"In1.Cu\" \"B.Cu\""),
       unsupported + "via requires two source span endpoints"},
      {via("1 1", "", "\"F.Cu\" \"In7.Cu\""), unsupported + "via span stop layer absent"},
      {via("1 1", "", "\"In7.Cu\" \"F.Cu\""), unsupported + "via span start layer absent"},
      {"(via (at 1 1) (size 0.6) (drill 0.3) (layers \"F.Cu\" \"B.Cu\") "
       "(padstack (mode front_inner_back) (layer \"Inner\" (size 0.5))))",
       unsupported + "per-layer source via-stack mapping is not implemented yet"},
      {"(via (at 1 1) (size 0.6) (drill 0.3) (layers \"F.Cu\" \"B.Cu\") "
       "(backdrill (size 0.4) (layers \"B.Cu\" \"In2.Cu\")))",
       unsupported + "advanced-machining vias"},
      {via("1 1", "", "\"F.Cu\" \"B.Cu\"", "0.3"),
       "via land diameter must exceed its positive drill diameter"},
      {"(via (at 1 1) (size 0.6) (drill 0.3) (layers \"F.Cu\" \"B.Cu\") "
       "(uuid \"{5a0c4b32-0000-4000-8000-00000000000b}\"))\n"
       "(via (at 2 1) (size 0.6) (drill 0.3) (layers \"F.Cu\" \"B.Cu\") "
       "(uuid \"5A0C4B32000040008000000000000000B\"))",
       "ok"},
      {"(via (at 1 1) (size 0.6) (drill 0.3) (layers \"F.Cu\" \"B.Cu\") "
       "(uuid \"{5a0c4b32-0000-4000-8000-00000000000b}\"))\n"
       "(via (at 2 1) (size 0.6) (drill 0.3) (layers \"F.Cu\" \"B.Cu\") "
       "(uuid \"5A0C4B32-0000-4000-8000-00000000000B\"))",
       "invalid native KiCad input: duplicate qualified source via UUID"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items);
    EXPECT_EQ(routed(c.items)->error(), c.expected);
  }
}

}  // namespace
}  // namespace kicad_import
