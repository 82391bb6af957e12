#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_models/transforms/importers/kicad/pcb/dimensions.hpp"
#include "data_models/transforms/importers/kicad/pcb/tests/stage_harness.hpp"

// Board dimensions on small hand-made boards after stages 0 to 2.
namespace kicad_import::pad_import {
namespace {

using testing_stages::four_layer_board;
using testing_stages::Staged;

std::string dimension(std::string_view type, std::string_view points, std::string_view extra = "",
                      std::string_view text_layer = "Dwgs.User",
                      std::string_view text_at = "1.5 2 0") {
  return "(dimension (type " + std::string(type) + ") (layer \"Dwgs.User\") (pts " +
         std::string(points) + ") (height 2) " + std::string(extra) +
         " (style (thickness 0.15) (arrow_length 1.27) (text_position_mode 0) "
         "(extension_height 0.58642) (extension_offset 0.5) (keep_text_aligned yes)) "
         "(gr_text \"x\" (at " +
         std::string(text_at) + ") (layer \"" + std::string(text_layer) +
         "\") (effects (font (size 1 1) (thickness 0.15)))))\n";
}

struct Dimensions {
  Staged staged;
  ImportStatus status;
  explicit Dimensions(std::string_view items) : staged(four_layer_board(items)) {
    status = staged.status;
    if (status) {
      status = import_dimensions(*staged.session.board, staged.session.source_facts->document,
                                 staged.session.layer_ids_by_name);
    }
  }
  std::string error() const { return status ? std::string("ok") : status.error().to_string(); }
  const std::vector<pcb::PcbBoardDimension>& all() {
    return *staged.board().dimension_drawing_objects;
  }
};

TEST(BoardDimensions, MeasuredValuesPointsAndText) {
  Dimensions d(dimension("aligned", "(xy 0 0) (xy 3 4)") +
               dimension("aligned", "(xy 0 0) (xy 1 1)") +
               dimension("orthogonal", "(xy 0 0) (xy 3 4)", "(orientation 1)") +
               dimension("orthogonal", "(xy 0 0) (xy 3 4)", "(orientation 0)") +
               dimension("center", "(xy 0 10) (xy 1 10)") +
               dimension("aligned", "(xy 0 0) (xy 3 4)",
                         "(format (units 2) (precision 4) (override_value \" 12.5 \"))") +
               dimension("aligned", "(xy 0 0) (xy 3 4)",
                         "(format (units 2) (precision 4) (override_value \"abc\"))"));
  ASSERT_EQ(d.error(), "ok");
  const auto& all = d.all();
  ASSERT_EQ(all.size(), 7u);
  EXPECT_EQ(all[0].measured_value, 5.0);
  EXPECT_EQ(all[0].text_value, 5.0);
  EXPECT_EQ(all[1].measured_value, 1.414214);
  EXPECT_EQ(all[2].measured_value, 4.0);
  EXPECT_EQ(all[3].measured_value, 3.0);
  EXPECT_EQ(all[4].object_kind, pcb::PcbDimensionObjectKind::drawing);
  EXPECT_FALSE(all[4].measured_value || all[4].text_value);
  EXPECT_EQ((*all[4].points)[0], (geom::Coordinate2D{0, -10000000}));
  EXPECT_EQ(all[5].text_value, 12.5);
  EXPECT_EQ(all[5].measured_value, 5.0);
  EXPECT_EQ(all[5].is_text_overridden, true);
  EXPECT_FALSE(all[6].text_value);
  EXPECT_EQ(all[6].measured_value, 5.0);
  const pcb::PcbBoardDimension& first = all[0];
  EXPECT_EQ(first.object_kind, pcb::PcbDimensionObjectKind::dimension);
  EXPECT_EQ(first.dimension_kind, pcb::PcbDimensionKind::linear);
  EXPECT_EQ(first.layer_ref, d.staged.layer("Dwgs.User"));
  EXPECT_EQ(first.points, (std::vector<geom::Coordinate2D>{{0, 0}, {3000000, -4000000}}));
  EXPECT_EQ(first.text_position, (geom::Coordinate2D{1500000, -2000000}));
  EXPECT_EQ(first.text_height_nm, 1000000);
  EXPECT_EQ(first.text_line_width_nm, 150000);
  EXPECT_EQ(first.height_nm, 2000000);
  EXPECT_EQ(first.line_width_nm, 150000);
  EXPECT_EQ(first.arrow_length_nm, 1270000);
  EXPECT_EQ(first.extension_offset_nm, 500000);
  EXPECT_EQ(first.use_ttf, false);
  EXPECT_EQ(first.text, "x");
}

TEST(BoardDimensions, Refusals) {
  EXPECT_EQ(Dimensions(dimension("radial", "(xy 0 0) (xy 3 4)")).error(),
            "invalid native KiCad input: portable dimension family is not supported");
  EXPECT_EQ(Dimensions(dimension("aligned", "(xy 0 0) (xy 3 4)", "", "F.SilkS")).error(),
            "invalid native KiCad input: dimension text layer differs from owner layer");
  EXPECT_EQ(
      Dimensions(dimension("aligned", "(xy 0 0) (xy 3 4)", "", "Dwgs.User", "1e10 2 0")).error(),
      "invalid native KiCad input: coordinate exceeds supported nm range");
  const std::string one_point = Dimensions(dimension("aligned", "(xy 0 0)")).error();
  // The reader refuses the form before it is measured.
  EXPECT_TRUE(one_point.starts_with(
      "KiCad source read failed: Expected two dimension witness points at line"))
      << one_point;
}

}  // namespace
}  // namespace kicad_import::pad_import
