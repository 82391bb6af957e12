#include <gtest/gtest.h>

#include <cmath>

#include "cad/kicad_tobble/kicad-tobble-core/fabrication/annular_ring.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/fabrication/dimension_measure.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/read_pcb.hpp"

namespace kicad {
namespace {

std::string measured(SourceDimensionFacts facts) {
  auto length = measure_source_dimension(facts);
  if (!length) return length.error().message;
  if (!*length) return "none";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6f", **length);
  return buffer;
}

TEST(DimensionMeasure, MeasuresFromClampedIntegerWitnessPoints) {
  struct Case {
    SourceDimensionFacts facts;
    const char* expected;
  };
  const Case cases[] = {
      {{"aligned", {{0, 0}, {3, 4}}, {}}, "5.000000"},
      {{"aligned", {{0, 0}, {1, 1}}, {}}, "1.414214"},
      {{"aligned", {{0, 0}, {0, -2}}, {}}, "2.000000"},
      {{"aligned", {{0, 0}, {-2, 0}}, {}}, "2.000000"},
      {{"orthogonal", {{0, 0}, {3, 4}}, {}}, "3.000000"},
      {{"orthogonal", {{0, 0}, {3, 4}}, 0}, "3.000000"},
      {{"orthogonal", {{0, 0}, {3, 4}}, 1}, "4.000000"},
      {{"center", {{0, 0}, {3000, 4}}, {}}, "none"},
      {{"leader", {{0, 0}, {3, 4}}, {}}, "none"},
      {{"radial", {{0, 0}}, {}}, "unsupported source dimension measurement family"},
      {{"aligned", {{0, 0}, {1, 1}, {2, 2}}, {}},
       "source dimension measurement requires two witness points"},
      {{"orthogonal", {{0, 0}, {2000, 0}}, {}}, "2000.000000"},
      {{"orthogonal", {{-0.000011, 0}, {2147.483637, 0}}, {}},
       "source dimension delta exceeds defined integer range"},
      {{"orthogonal", {{-3000, 0}, {3000, 0}}, {}},
       "source dimension delta exceeds defined integer range"},
      {{"aligned", {{0, 0}, {2000, 2000}}, {}},
       "source dimension measurement exceeds defined integer range"},
      {{"aligned", {{0, std::nan("")}, {1, 1}}, {}},
       "effective PCB arc coordinates must be finite"},
  };
  for (const auto& c : cases) EXPECT_EQ(measured(c.facts), c.expected) << c.facts.type;
  auto failed = measure_source_dimension({"radial", {}, {}});
  EXPECT_FALSE(failed.error().location);
  EXPECT_EQ(failed.error().stage, 2);
  EXPECT_EQ(failed.error().kind, 7);
  EXPECT_EQ(source_point_to_clamped_nm(0.0000005, -0.0000005)->x, 1);
  EXPECT_EQ(source_point_to_clamped_nm(0.0000005, -0.0000005)->y, -1);
}

TEST(AnnularRing, AddRoundsAndIgnoresNegativeRings) {
  AnnularRingObservation observation;
  observation.add(-0.1);
  EXPECT_FALSE(observation.minimum);
  observation.add(0.2500004);
  observation.add(0.25);
  EXPECT_EQ(observation.minimum, 0.25);
  EXPECT_EQ(observation.count, 2u);
  observation.add(0);
  EXPECT_EQ(observation.minimum, 0.0);
  EXPECT_EQ(observation.count, 3u);
}

const char* kBoard = R"((kicad_pcb (version 20240108) (generator "pcbnew")
  (net 0 "") (net 1 "GND")
  (footprint "A" (layer "F.Cu") (at 0 0)
    (pad "1" thru_hole circle (at 0 0) (size 1.7 1.7) (drill 1) (layers "*.Cu") (net 1 "GND"))
    (pad "2" THRU_HOLE oval (at 2 0) (size 2.0 1.2) (drill oval 1.0 0.8) (layers "*.Cu"))
    (pad "3" np_thru_hole circle (at 4 0) (size 1 1) (drill 0.5) (layers "*.Cu"))
    (pad "4" smd rect (at 6 0) (size 1 1) (layers "F.Cu")))
  (via (at 1 1) (size 0.6) (drill 0.3) (layers "F.Cu" "B.Cu") (net 1))
  (via (at 2 2) (size 0.6) (drill 0) (layers "F.Cu" "B.Cu") (net 1))
  (via (at 3 3) (size 0.3) (drill 0.6) (layers "F.Cu" "B.Cu") (net 1)))
)";

TEST(AnnularRing, ObservesPlatedPadsAndVias) {
  const PcbSourceFamilies families = family::bit(family::kFootprints) | family::bit(family::kPads) |
                                     family::bit(family::kVias) | family::bit(family::kNets);
  auto document = read_kicad_pcb(kBoard, PcbReadLimits{}, families);
  ASSERT_TRUE(document) << document.error().to_string();
  auto observation = observe_annular_rings(*document);
  ASSERT_TRUE(observation) << observation.error().to_string();
  EXPECT_EQ(observation->minimum, 0.15);
  EXPECT_EQ(observation->count, 3u);  // 0.35, 0.2 and 0.15

  auto no_vias = read_kicad_pcb(kBoard, PcbReadLimits{}, families & ~family::bit(family::kVias));
  ASSERT_TRUE(no_vias);
  auto refused = observe_annular_rings(*no_vias);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message,
            "Annular-ring observation requires selected pad and via families");
  EXPECT_EQ(refused.error().stage, 2);
  EXPECT_EQ(refused.error().kind, 10);
}

}  // namespace
}  // namespace kicad

namespace kicad {
namespace {

const char* kDimensionBoard = R"((kicad_pcb (version 20240108) (generator "pcbnew")
  (dimension (type aligned) (layer "Cmts.User") (pts (xy 0 0) (xy 3 4)) (height 1)
    (gr_text "5.0000 mm" (at 1 1 0) (layer "Cmts.User") (effects (font (size 1 1))))
    (gr_text "second" (at 2 2 0) (layer "Cmts.User") (effects (font (size 1 1)))))
  (dimension (type orthogonal) (layer "Cmts.User") (pts (xy 0 0) (xy 3 4)) (height 1)
    (orientation 1)))
)";

TEST(DimensionMeasure, TypedDimensionsOfTheBoardReader) {
  const PcbSourceFamilies families = family::bit(family::kDimensions);
  auto document = read_kicad_pcb(kDimensionBoard, PcbReadLimits{}, families);
  ASSERT_TRUE(document) << document.error().to_string();
  ASSERT_EQ(document->dimensions.size(), 2u);
  auto first =
      pcb_file::read_pcb_dimension_form(kDimensionBoard, document->dimensions[0], document->limits);
  ASSERT_TRUE(first) << first.error().to_string();
  EXPECT_EQ(measure_source_dimension(*first).value(), 5.0);
  auto second =
      pcb_file::read_pcb_dimension_form(kDimensionBoard, document->dimensions[1], document->limits);
  ASSERT_TRUE(second);
  EXPECT_EQ(measure_source_dimension(*second).value(), 4.0);

  auto text = resolve_selected_dimension(*document, 0);
  ASSERT_TRUE(text) << text.error().to_string();
  ASSERT_TRUE(text->has_value());
  EXPECT_EQ((*text)->text, "5.0000 mm");
  auto none = resolve_selected_dimension(*document, 1);
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->has_value());
  EXPECT_EQ(resolve_selected_dimension(*document, 2).error().message,
            "dimension index does not resolve");

  auto without = read_kicad_pcb(kDimensionBoard, PcbReadLimits{}, family::bit(family::kVias));
  ASSERT_TRUE(without);
  auto refused = resolve_selected_dimension(*without, 0);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "dimensions were not selected");
  EXPECT_EQ(refused.error().stage, 2);
}

}  // namespace
}  // namespace kicad
