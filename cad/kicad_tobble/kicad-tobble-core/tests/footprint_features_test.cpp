#include "cad/kicad_tobble/kicad-tobble-core/fabrication/footprint_features.hpp"

#include <gtest/gtest.h>

#include "base/sha256.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/read_pcb.hpp"

namespace kicad {
namespace {

std::string footprint(const std::string& reference, const std::string& uuid,
                      const std::string& extra) {
  return "  (footprint \"Lib:FP\" (layer \"F.Cu\") (uuid \"" + uuid +
         "\") (at 10 20)\n"
         "    (property \"Reference\" \"" +
         reference + "\" (at 0 0 0) (layer \"F.SilkS\") (uuid \"r-" + uuid +
         "\") (effects (font (size 1 1) (thickness 0.15))))\n"
         "    (property \"Value\" \"V\" (at 0 0 0) (layer \"F.Fab\") (uuid \"v-" +
         uuid + "\") (effects (font (size 1 1) (thickness 0.15))))\n" + extra + "  )\n";
}

const std::string kBoard =
    "(kicad_pcb (version 20240108) (generator \"pcbnew\")\n"
    "  (net 0 \"\") (net 1 \"GND\")\n" +
    footprint("J1", "f1",
              "    (fp_line (start 0 0) (end 1 0) (stroke (width 0.1) (type solid)) (layer "
              "\"Edge.Cuts\") (uuid \"g1\"))\n"
              "    (fp_line (start 0 0) (end 1 0) (stroke (width 0.1) (type solid)) (layer "
              "\"F.SilkS\") (uuid \"g2\"))\n"
              "    (pad \"1\" thru_hole circle (at 0 0) (size 1.7 1.7) (drill 1) (layers "
              "\"*.Cu\") (net 1))\n"
              "    (pad \"2\" smd rect (at 2 0) (size 1 1) (layers \"F.Cu\"))\n") +
    footprint("J2", "f2", "") + footprint("J2", "f3", "") +
    footprint("U1", "f4", "    (pad \"1\" smd rect (at 0 0) (size 1 1) (layers \"F.Cu\"))\n") +
    ")\n";

const PcbSourceFamilies kFamilies =
    family::bit(family::kNets) | family::bit(family::kFootprints) |
    family::bit(family::kFootprintProperties) | family::bit(family::kFootprintTexts) |
    family::bit(family::kFootprintTransforms) | family::bit(family::kPads) |
    family::bit(family::kFootprintGraphics);

using Kind = FootprintFeatureSelector::Kind;

TEST(FootprintFeatures, ResolvesPadsAndEdgeCutsGeometryByReference) {
  auto document = read_kicad_pcb(kBoard, PcbReadLimits{}, kFamilies);
  ASSERT_TRUE(document) << document.error().to_string();
  const std::vector<FootprintFeatureSelector> selectors = {
      {Kind::Pads, "J1", ""},
      {Kind::EdgeCutsGeometry, "J1", "g1"},
      {Kind::Pads, "J2", ""},
      {Kind::Pads, " ", ""},
      {Kind::Pads, "j1", ""},
      {Kind::EdgeCutsGeometry, "J1", "g2"},
      {Kind::EdgeCutsGeometry, "U1", "g1"},
      {Kind::Pads, "J1", ""},
  };
  auto selection = select_footprint_features(*document, selectors);
  ASSERT_TRUE(selection) << selection.error().to_string();
  EXPECT_EQ(selection->source_sha256, base::sha256_hex(kBoard));
  EXPECT_EQ(selection->selectors, selectors);
  ASSERT_EQ(selection->resolutions.size(), 3u);
  EXPECT_EQ(selection->resolutions[0].selector_index, 0u);
  EXPECT_EQ(selection->resolutions[1].selector_index, 1u);
  ASSERT_TRUE(selection->resolutions[1].graphic);
  EXPECT_EQ(selection->resolutions[1].graphic->uuid, "g1");
  EXPECT_EQ(selection->resolutions[2].selector_index, 7u);
  const std::vector<FeatureSelectionIssue> issues = {
      {"Multiple Source footprints have this exact effective reference", 2, 2},
      {"Source selector strings must be nonblank and at most 4096 bytes", 3, 0},
      {"Exact effective Source footprint reference was not found", 4, 1},
      {"Exact Source geometry token was not found on this footprint's Edge.Cuts members", 5, 3},
      {"Exact Source geometry token was not found on this footprint's Edge.Cuts members", 6, 3},
  };
  EXPECT_EQ(selection->issues, issues);
  ASSERT_EQ(selection->footprints.size(), 1u);
  const LocatedFootprint& j1 = selection->footprints.at(0);
  EXPECT_EQ(j1.reference, "J1");
  EXPECT_EQ(j1.placement.x, 10);
  ASSERT_TRUE(j1.pads);
  ASSERT_EQ(j1.pads->size(), 2u);
  EXPECT_EQ((*j1.pads)[0].net.name, "GND");  // completed from the net code
}

TEST(FootprintFeatures, BoundsAndFamiliesAreCheckedFirst) {
  auto document = read_kicad_pcb(kBoard, PcbReadLimits{}, kFamilies);
  ASSERT_TRUE(document);
  std::vector<FootprintFeatureSelector> many(4096, {Kind::Pads, "J1", ""});
  EXPECT_TRUE(select_footprint_features(*document, many));
  many.push_back({Kind::Pads, "J1", ""});
  EXPECT_EQ(select_footprint_features(*document, many).error().message,
            "footprint feature selector count exceeds 4096");
  EXPECT_TRUE(select_footprint_features(*document, {{Kind::Pads, std::string(4096, 'x'), ""}}));
  EXPECT_EQ(select_footprint_features(*document, {{Kind::Pads, std::string(4097, 'x'), ""}})
                .error()
                .message,
            "footprint feature selector text exceeds its 4096-byte bound");

  auto pads_only =
      read_kicad_pcb(kBoard, PcbReadLimits{}, kFamilies & ~family::bit(family::kFootprintGraphics));
  ASSERT_TRUE(pads_only);
  EXPECT_TRUE(select_footprint_features(*pads_only, {{Kind::Pads, "J1", ""}}));
  auto refused = select_footprint_features(*pads_only, {{Kind::EdgeCutsGeometry, "J1", "g1"}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message,
            "footprint feature operation requires acquired footprint/property/text/transform and "
            "requested pad/footprint-graphic families");
  EXPECT_FALSE(refused.error().location);

  auto none = select_footprint_features(*document, {});
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->resolutions.empty() && none->issues.empty() && none->footprints.empty());

  // A footprint named only by a geometry selector keeps its pads absent.
  auto geometry = select_footprint_features(*document, {{Kind::EdgeCutsGeometry, "J1", "g1"}});
  ASSERT_TRUE(geometry);
  EXPECT_FALSE(geometry->footprints.at(0).pads);
}

}  // namespace
}  // namespace kicad
