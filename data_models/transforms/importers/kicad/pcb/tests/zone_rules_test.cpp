#include <gtest/gtest.h>
#include "data_models/model_ops/geom/geom_types.hpp"

#include <string>
#include <vector>

#include "base/json_write.hpp"
#include "data_models/transforms/importers/kicad/pcb/tests/stage_harness.hpp"
#include "data_models/transforms/importers/kicad/pcb/zone_evidence.hpp"
#include "data_models/transforms/importers/kicad/pcb/zone_keepout.hpp"
#include "data_models/transforms/importers/kicad/pcb/zone_outline.hpp"

// The outline check, layers, policy and evidence of zones, and the keepouts made of them.
namespace kicad_import {
namespace {


kicad::pcb_file::TypedZone zone_with(std::vector<std::vector<geom::FloatPoint2D>> polygons) {
  kicad::pcb_file::TypedZone zone;
  for (auto& points : polygons) zone.polygons.push_back({std::move(points), {}});
  return zone;
}

std::string outline_error(const kicad::pcb_file::TypedZone& zone) {
  const auto region = zone_outline::checked_zone_outline(zone);
  return region ? std::string("ok") : region.error().to_string();
}

TEST(ZoneOutline, FirstPolygonOuterCounterClockwiseFurtherOnesClockwiseHoles) {
  // Clockwise in KiCad's Y-down frame is counter-clockwise once Y is flipped: kept.
  const std::vector<geom::FloatPoint2D> square = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
  const auto region = zone_outline::checked_zone_outline(zone_with({square}));
  ASSERT_TRUE(region) << region.error().to_string();
  EXPECT_EQ(region->outer.points,
            (std::vector<geom::KernelPoint>{
                {0, 0}, {0, -10000000}, {10000000, -10000000}, {10000000, 0}}));
  EXPECT_EQ(region->outer.segs.size(), 4u);
  EXPECT_FALSE(region->holes);
  // The other way round it is reversed: the same first point, the others in reverse order.
  const std::vector<geom::FloatPoint2D> reversed = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  EXPECT_EQ(zone_outline::checked_zone_outline(zone_with({reversed}))->outer.points,
            region->outer.points);

  // Repeats and a closing repeat are dropped; holes follow in file order, clockwise.
  const std::vector<geom::FloatPoint2D> repeated = {{0, 0},   {0, 0},  {0, 10}, {10, 10},
                                                    {10, 10}, {10, 0}, {0, 0}};
  const std::vector<geom::FloatPoint2D> hole_a = {{1, 1}, {2, 1}, {2, 2}};
  const std::vector<geom::FloatPoint2D> hole_b = {{5, 5}, {5, 6}, {6, 6}};
  const auto with_holes = zone_outline::checked_zone_outline(zone_with({repeated, hole_a, hole_b}));
  ASSERT_TRUE(with_holes) << with_holes.error().to_string();
  EXPECT_EQ(with_holes->outer.points, region->outer.points);
  ASSERT_EQ(with_holes->holes->size(), 2u);
  EXPECT_EQ((*with_holes->holes)[0].points.front(), (geom::KernelPoint{1000000, -1000000}));
  EXPECT_EQ((*with_holes->holes)[1].points.front(), (geom::KernelPoint{5000000, -5000000}));
}

TEST(ZoneOutline, OutlinesTheKernelRefuses) {
  EXPECT_EQ(outline_error(kicad::pcb_file::TypedZone{}),
            "invalid native KiCad input: zone has no authored outline");
  EXPECT_EQ(outline_error(zone_with({{{1, 1}, {1, 1}, {1, 1}}})),
            "invalid native KiCad input: authored zone outline: ring requires at least two points");
  EXPECT_EQ(outline_error(zone_with({{{0, 0}, {1, 0}, {2, 0}}})),
            "invalid native KiCad input: authored zone outline: ring curve-aware signed area is "
            "zero or cannot be established");
  EXPECT_EQ(outline_error(zone_with({{{0, 0}, {1e10, 0}, {1, 1}}})),
            "invalid native KiCad input: coordinate exceeds supported nm range");
  EXPECT_EQ(outline_error(zone_with({{{0, 0}, {10, 0}, {10, 10}}, {{1, 1}, {1, 1}}})),
            "invalid native KiCad input: authored zone outline: ring requires at least two points");
  // A figure eight keeps its authored intent: the kernel's winding decides, no repair.
  EXPECT_EQ(outline_error(zone_with({{{0, 0}, {10, 10}, {10, 0}, {0, 10}}})),
            "invalid native KiCad input: authored zone outline: ring curve-aware signed area is "
            "zero or cannot be established");
  EXPECT_EQ(outline_error(zone_with({{{0, 0}, {10, 10}, {10, 0}, {0, 12}}})), "ok");
}

import_hashmap::TextKeyedMap<pcb::UuidV7> layer_map(std::vector<std::string> names) {
  import_hashmap::TextKeyedMap<pcb::UuidV7> map;
  std::uint8_t n = 1;
  for (std::string& name : names) {
    pcb::UuidV7 id;
    id.bytes[15] = n++;
    map.emplace(std::move(name), id);
  }
  return map;
}

TEST(ZoneLayers, ConcreteRegisteredCopperLayersInFirstSeenOrder) {
  const auto layers = layer_map({"F.Cu", "In1.Cu", "B.Cu", "F.SilkS"});
  const auto resolve = [&](std::vector<std::string> names) {
    auto result = zones::resolve_zone_copper_layers(names, layers);
    if (!result) return result.error().to_string();
    std::string joined;
    for (const std::string& name : *result) joined += name + " ";
    return joined;
  };
  EXPECT_EQ(resolve({"F.Cu", "*.Cu"}), "F.Cu B.Cu In1.Cu ");
  EXPECT_EQ(resolve({"F&B.Cu", "F.Cu"}), "F.Cu B.Cu ");
  EXPECT_EQ(resolve({"F.Cu", "F.SilkS"}),
            "unsupported native KiCad mapping: non-copper zone layer \"F.SilkS\"");
  EXPECT_EQ(resolve({"In5.Cu"}),
            "invalid native KiCad input: zone layer \"In5.Cu\" is not registered");
  EXPECT_EQ(resolve({}), "invalid native KiCad input: zone has no concrete copper layer");
}

TEST(ZoneEvidence, PolicyMetadataContextAndPassthrough) {
  kicad::pcb_file::TypedZone zone;
  zone.layers = {"F.Cu"};
  zone.hatch_style = "full";
  zone.hatch_pitch = 0.508;
  zone.priority = 3;
  zone.fill_enabled = true;
  zone.island_area_min = 10;
  zone.connect_pads_mode = "thru_hole_only";
  const auto policy = zones::pour_policy_object(zone);
  ASSERT_TRUE(policy);
  EXPECT_EQ(base::json_compact_text(*policy),
            R"({"fill_enabled":true,"hatch_style":"full","hatch_pitch_nm":508000,"priority":3,)"
            R"("connect_pads_clearance_nm":500000,"min_thickness_nm":250000,)"
            R"("thermal_gap_nm":500000,"thermal_bridge_width_nm":500000,)"
            R"("filled_areas_thickness":false,"connect_pads_mode":"thru_hole_only",)"
            R"("island_area_min_nm2":10000000000000})");
  zone.island_area_min = -0.0;
  EXPECT_EQ(base::json_compact_text(*zones::pour_policy_object(zone)->find("island_area_min_nm2")),
            "0");
  zone.island_area_min = -1;
  EXPECT_EQ(zones::pour_policy_object(zone).error().to_string(),
            "invalid native KiCad input: zone island area exceeds the supported nm2 range.");
  zone.island_area_min.reset();

  const auto plain = zones::build_zone_evidence_object(zone, 4);
  ASSERT_TRUE(plain);
  EXPECT_EQ(base::json_compact_text(plain->metadata),
            R"({"kicad_zone_layers":["F.Cu"],"kicad_zone_layers_plural":false,)"
            R"("kicad_zone_hatch_style":"full","kicad_zone_hatch_pitch_nm":508000})");
  EXPECT_EQ(base::json_compact_text(plain->native_ctx),
            R"({"source_cad":"kicad","kind":"zone","zone_index":4})");
  EXPECT_FALSE(plain->passthrough);

  zone.locked = true;
  zone.uuid = "u";
  zone.layer_properties.push_back({"F.Cu", {1.5, -2}, {}});
  zone.placement =
      kicad::pcb_file::TypedZonePlacement{.enabled = false, .has_enabled = true, .source = ""};
  const auto full = zones::build_zone_evidence_object(zone, 4);
  ASSERT_TRUE(full);
  EXPECT_EQ(base::json_compact_text(*full->passthrough),
            R"({"kicad":{"locked":true,"zone_layer_properties":[{"layer":"F.Cu",)"
            R"("hatch_position_nm":[1500000,-2000000]}]}})");
  EXPECT_EQ(base::json_compact_text(*full->metadata.find("kicad_zone_placement")),
            R"({"enabled":false,"has_enabled":true,"source_type":"sheetname","source":""})");
  EXPECT_EQ(*full->metadata.find("kicad_zone_uuid"), base::JsonValue::string("u"));
}

struct KeepoutBoard : testing::Test {
  testing_stages::Staged staged{testing_stages::four_layer_board("")};
  kicad::pcb_file::TypedZone zone = zone_with({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}});
  void SetUp() override {
    ASSERT_EQ(staged.error(), "ok");
    zone.layers = {"F&B.Cu"};
    zone.keepout = kicad::pcb_file::TypedZoneKeepout{};
  }
  std::string import() {
    const auto status = zone_keepout::import_keepouts(*staged.session.board, zone, 7,
                                                      staged.session.layer_ids_by_name);
    return status ? std::string("ok") : status.error().to_string();
  }
  const pcb::PcbBoardKeepout& last() {
    return std::get<pcb::PcbBoardKeepout>(staged.board().features->back());
  }
};

TEST_F(KeepoutBoard, RestrictionsBecomeTargetsOnConcreteCopperLayers) {
  zone.keepout = kicad::pcb_file::TypedZoneKeepout{"not_allowed", "not_allowed", "not_allowed",
                                                   "not_allowed", "not_allowed", {}};
  ASSERT_EQ(import(), "ok");
  using T = pcb::PcbKeepoutTarget;
  EXPECT_EQ(last().keepout_policy->restricted_targets,
            (std::vector<T>{T::path, T::arc, T::via, T::pad, T::pour, T::component}));
  EXPECT_EQ(std::get<pcb::PcbBoardLayerScope>(last().layer_scope).layer_refs,
            (std::vector<pcb::UuidV7>{staged.layer("F.Cu"), staged.layer("B.Cu")}));
  EXPECT_EQ(last().owner_type, "board");
  EXPECT_EQ(last().native_ctx->at("zone_index"), base::JsonValue::unsigned_integer(7));
  zone.keepout =
      kicad::pcb_file::TypedZoneKeepout{"allowed", "allowed", "allowed", "allowed", "allowed", {}};
  ASSERT_EQ(import(), "ok");
  EXPECT_TRUE(last().keepout_policy->restricted_targets.empty());
}

TEST_F(KeepoutBoard, WhatAnOrdinaryKeepoutCannotExpress) {
  const std::string prefix = "unsupported native KiCad mapping: keepout zone 7: ";
  zone.placement =
      kicad::pcb_file::TypedZonePlacement{.enabled = false, .has_enabled = false, .source = ""};
  EXPECT_EQ(import(), prefix + "active or ambiguous placement stanza is not ordinary obstruction");
  zone.placement->enabled = true;
  zone.placement->has_enabled = true;
  EXPECT_EQ(import(), prefix + "active or ambiguous placement stanza is not ordinary obstruction");
  zone.placement->enabled = false;
  zone.filled_polygons.push_back({});
  zone.keepout->tracks = "Allowed";
  EXPECT_EQ(import(), prefix + "keepout has unexpected cached copper fills");
  zone.filled_polygons.clear();
  EXPECT_EQ(import(), prefix + "unknown tracks restriction \"Allowed\"");
  zone.keepout->tracks = "allowed";
  zone.polygons.clear();
  EXPECT_EQ(import(),
            "keepout zone 7 (None): invalid native KiCad input: zone has no authored outline");
  zone.polygons.push_back({{{0, 0}, {1, 0}, {1, 1}}, {}});
  zone.layers = {"F.SilkS"};
  EXPECT_EQ(import(), "unsupported native KiCad mapping: non-copper zone layer \"F.SilkS\"");
  zone.layers = {"F.Cu"};
  EXPECT_EQ(import(), "ok");
}

}  // namespace
}  // namespace kicad_import
