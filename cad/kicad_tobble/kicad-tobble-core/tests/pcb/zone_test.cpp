// Zone forms: fields and defaults, net and net_name, hatch, pad connection, fill settings,
// outlines and cached fills under their limits, islands, keepouts and placement rules.
#include <gtest/gtest.h>
#include "data_models/model_ops/geom/geom_types.hpp"

#include "cad/kicad_tobble/kicad-tobble-core/pcb/zone.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/tests/pcb/pcb_test_support.hpp"

namespace kicad::pcb_file {
namespace {

using testing::error_text;
using testing::whole_form;

Read<TypedZone> zone_of(const std::string& source, const PcbReadLimits& limits = {}) {
  return read_pcb_zone_form(source, whole_form(source), limits);
}

TEST(PcbZone, TypicalZone) {
  auto zone = zone_of(
      "(zone (net 3) (net_name GND) (layer F.Cu) (hatch edge 0.508) (connect_pads (clearance 0.2)) "
      "(min_thickness 0.25) (fill yes (thermal_gap 0.3) (thermal_bridge_width 0.4)) "
      "(polygon (pts (xy 0 0) (xy 10 0) (xy 10 10))))");
  ASSERT_TRUE(zone) << zone.error().to_string();
  EXPECT_EQ(zone->net, (PcbNetRef{3, "GND"}));
  EXPECT_EQ(zone->layers, std::vector<std::string>{"F.Cu"});
  EXPECT_FALSE(zone->layers_plural);
  EXPECT_EQ(zone->hatch_style, "edge");
  EXPECT_EQ(zone->hatch_pitch, 0.508);
  EXPECT_FALSE(zone->connect_pads_mode);
  EXPECT_EQ(zone->connect_pads_clearance, 0.2);
  EXPECT_TRUE(zone->fill_enabled);
  EXPECT_EQ(zone->thermal_gap, 0.3);
  EXPECT_EQ(zone->thermal_bridge_width, 0.4);
  ASSERT_EQ(zone->polygons.size(), 1u);
  EXPECT_EQ(zone->polygons[0].points.size(), 3u);
  EXPECT_TRUE(zone->unmodeled_fill_settings.empty());
}

TEST(PcbZone, LayersNetsAndDefaults) {
  auto plural = zone_of("(zone (layers F.Cu \"B.Cu\"))");
  EXPECT_EQ(plural->layers, (std::vector<std::string>{"F.Cu", "B.Cu"}));
  EXPECT_TRUE(plural->layers_plural);
  auto fallback = zone_of("(zone (layers) (layer In1.Cu))");
  EXPECT_EQ(fallback->layers, std::vector<std::string>{"In1.Cu"});
  EXPECT_FALSE(fallback->layers_plural);
  EXPECT_EQ(zone_of("(zone (net 0 \"\"))")->net, (PcbNetRef{0, std::nullopt}));
  EXPECT_EQ(zone_of("(zone (net GND))")->net, (PcbNetRef{std::nullopt, "GND"}));
  EXPECT_EQ(zone_of("(zone (net 5 VCC) (net_name))")->net, (PcbNetRef{5, ""}));
  auto bare = zone_of("(zone (priority) (min_thickness) (locked) (filled_areas_thickness no))");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->hatch_style, "edge");
  EXPECT_EQ(bare->hatch_pitch, 0.5);
  EXPECT_EQ(bare->priority, 0);
  EXPECT_EQ(bare->min_thickness, 0.25);
  EXPECT_TRUE(bare->locked);
  EXPECT_FALSE(bare->filled_areas_thickness);
  EXPECT_EQ(zone_of("(zone (hatch full))")->hatch_pitch, 0.5);
  auto modes = zone_of("(zone (connect_pads thru_hole_only no (clearance 0.5)))");
  EXPECT_EQ(modes->connect_pads_mode, "no");
  auto fill = zone_of(
      "(zone (island_removal_mode 1) (fill (mode hatch) (radius 0.5) (corner 1) (radius 1) "
      "(thermal_gap 0.5) (island_removal_mode 2)))");
  ASSERT_TRUE(fill);
  EXPECT_FALSE(fill->fill_enabled);
  EXPECT_EQ(fill->unmodeled_fill_settings,
            (std::vector<std::string>{"mode=hatch", "radius", "corner", "radius"}));
  EXPECT_EQ(fill->island_removal_mode, 2);
  EXPECT_FALSE(zone_of("(zone (island_removal_mode 2))")->island_removal_mode);
}

TEST(PcbZone, Errors) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"(zone (hatch none 0.5 1))", "PCB typed read exceeds configured limits"},
      {"(zone (connect_pads \"yes\"))", "Expected known connect_pads mode atom"},
      {"(zone (connect_pads (clearance 0.1) (gap 1)))", "Expected connect_pads clearance child"},
      {"(zone (connect_pads (clearance)))", "Expected one connect_pads clearance number"},
      {"(zone (connect_pads (clearance wide)))", "Expected connect_pads clearance number"},
      {"(zone (fill yes no))", "PCB typed read exceeds configured limits"},
      {"(zone (priority 1.5))", "Expected integer value"},
      {"(zone (polygon (pts (xy 0 0) (arc (start 0 0) (mid 1 1) (end 2 0)))))",
       "Zone outline and filled-polygon readers currently require XY elements; arc or unknown "
       "elements are not omitted"},
      {"(zone (polygon (pts (xy 1))))", "Expected zone point y"},
      {"(zone (polygon (pts (xy))))", "Expected zone point x"},
      {"(zone (polygon (pts (xy 1 2 3))))", "PCB typed read exceeds configured limits"},
      {"(zone (polygon (pts (xy 1 inf))))", "Expected finite numeric value"},
      {"(zone (filled_polygon (island maybe)))", "Expected island yes/no/true/false atom"},
      {"(zone (filled_polygon (island 1)))", "Expected one island boolean atom or bare form"},
      {"(zone (filled_polygon (island yes no)))", "Expected one island boolean atom or bare form"},
      {"(zone (filled_polygon (island) (island)))",
       "Repeated or nested island forms are unqualified"},
      {"(zone (filled_polygon (island (x))))", "Repeated or nested island forms are unqualified"},
      {"(zone (keepout no_tracks))", "Expected keepout restriction child"},
      {"(zone (keepout (tracks)))", "Expected one keepout allowed/not_allowed atom"},
      {"(zone (keepout (tracks maybe)))", "Expected keepout allowed/not_allowed atom"},
      {"(zone (keepout (zones allowed)))", "Unknown keepout restriction"},
      {"(zone (keepout (\"tracks\" allowed)))", "Expected keepout restriction atom"},
      {"(zone (placement (enabled true)))", "Expected enabled yes/no atom"},
      {"(zone (placement (sheetname 5)))", "Expected placement selector string"},
      {"(zone (placement (enabled)))", "Expected one placement value"},
      {"(zone (placement (origin x)))", "Unknown placement child"},
      {"(zone (placement) (placement))",
       "Repeated placement stanzas require ordered interpretation"},
      {"(zone (placement x))", "Expected placement child"},
  };
  for (const auto& [source, error] : cases) {
    SCOPED_TRACE(source);
    EXPECT_EQ(error_text(zone_of(source)), error);
  }
  PcbReadLimits narrow;
  narrow.max_form_items = 2;
  EXPECT_EQ(error_text(zone_of("(zone (a) (b) (c))", narrow)),
            "Projection selection exceeds max_selected_forms");
}

TEST(PcbZone, GeometryLimitsIslandsAndProperties) {
  PcbReadLimits limits;
  limits.max_zone_points = 5;
  const std::string three_three =
      "(zone (polygon (pts (xy 0 0) (xy 1 0) (xy 1 1))) (polygon (pts (xy 0 0) (xy 1 0) (xy 1 "
      "1))))";
  auto over = zone_of(three_three, limits);
  EXPECT_EQ(error_text(over), "PCB zone points exceed max_zone_points");
  EXPECT_TRUE(
      zone_of("(zone (polygon (pts (xy 0 0) (xy 1 0))) (polygon (pts (xy 0 0) (xy 1 0) (xy 1 1))))",
              limits));
  limits = {};
  limits.max_zone_polygons = 2;
  EXPECT_TRUE(zone_of("(zone (polygon) (filled_polygon))", limits));
  auto third = zone_of("(zone (polygon) (filled_polygon) (polygon))", limits);
  EXPECT_EQ(error_text(third), "PCB zone polygons exceed max_zone_polygons");
  EXPECT_EQ(*third.error().location, (SourceLocation{0, 1, 1}));

  auto filled = zone_of(
      "(zone (filled_polygon (layer F.Cu) (island) (pts (xy 0 0))) (filled_polygon (island no)) "
      "(property (layer B.Cu) (hatch_position (xy 1.5 2.5))) (property (layer F.Cu)) "
      "(property (hatch_position (xy 1))))");
  ASSERT_TRUE(filled) << filled.error().to_string();
  EXPECT_TRUE(filled->filled_polygons[0].island);
  EXPECT_EQ(filled->filled_polygons[0].layer, "F.Cu");
  EXPECT_FALSE(filled->filled_polygons[1].island);
  EXPECT_EQ(filled->filled_polygons[1].layer, "");
  ASSERT_EQ(filled->layer_properties.size(), 1u);
  EXPECT_EQ(filled->layer_properties[0].hatch_position, (geom::FloatPoint2D{1.5, 2.5}));
}

TEST(PcbZone, PlainAndElementwisePointReadingAgree) {
  // The first list takes the one-pass reading, the second (a stray atom) the element reading.
  auto plain = zone_of("(zone (polygon (pts (xy 1 2) (xy -3.5 4e1)\n (xy 0 0))))");
  auto elementwise = zone_of("(zone (polygon (pts 7 (xy 1 2) (xy -3.5 4e1)\n (xy 0 0))))");
  ASSERT_TRUE(plain && elementwise);
  EXPECT_EQ(plain->polygons[0].points, elementwise->polygons[0].points);
  EXPECT_EQ(plain->polygons[0].points[1], (geom::FloatPoint2D{-3.5, 40}));
}

TEST(PcbZone, KeepoutAndPlacement) {
  auto all = zone_of(
      "(zone (keepout (tracks not_allowed) (vias not_allowed) (pads not_allowed) (copperpour "
      "allowed) "
      "(footprints allowed)))");
  ASSERT_TRUE(all->keepout);
  EXPECT_EQ(all->keepout->pads, "not_allowed");
  EXPECT_EQ(all->keepout->declared, (std::array<bool, 5>{true, true, true, true, true}));
  auto two =
      zone_of("(zone (keepout (pads not_allowed) (tracks allowed)) (keepout (vias allowed)))");
  ASSERT_TRUE(two);
  EXPECT_EQ(two->keepout->tracks, "allowed");
  EXPECT_EQ(two->keepout->vias, "allowed");
  EXPECT_EQ(two->keepout->pads, "allowed");
  EXPECT_EQ(two->keepout->declared, (std::array<bool, 5>{true, true, false, false, false}));
  EXPECT_FALSE(zone_of("(zone)")->keepout);

  auto placement = zone_of("(zone (placement (enabled yes) (sheetname /power/)))");
  ASSERT_TRUE(placement->placement);
  EXPECT_TRUE(placement->placement->enabled);
  EXPECT_EQ(placement->placement->source, "/power/");
  auto later = zone_of("(zone (placement (group g1) (component_class \"C\")))");
  EXPECT_EQ(later->placement->source_type, ZonePlacementSourceType::ComponentClass);
  EXPECT_EQ(later->placement->source, "C");
  auto empty = zone_of("(zone (placement))");
  EXPECT_EQ(*empty->placement, TypedZonePlacement{});
}

}  // namespace
}  // namespace kicad::pcb_file
