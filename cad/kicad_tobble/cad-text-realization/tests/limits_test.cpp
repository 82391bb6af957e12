// Every limits record of text realization, default-constructed, accepts a small real input.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "cad/kicad_tobble/cad-text-realization/font_outline/font_face.hpp"
#include "cad/kicad_tobble/cad-text-realization/lib/font_source.hpp"
#include "cad/kicad_tobble/cad-text-realization/lib/newstroke.hpp"
#include "cad/kicad_tobble/cad-text-realization/lib/opentype_text.hpp"
#include "cad/kicad_tobble/cad-text-realization/tests/font_files.hpp"
#include "cad/kicad_tobble/cad-text-realization/text_contours/text_contours.hpp"
#include "cad/kicad_tobble/cad-text-realization/text_shaping/shaping.hpp"
#include "cad/kicad_tobble/cad-text-realization/text_topology/topology.hpp"

namespace text {
namespace {

// Runs one call with a default-constructed limits record; empty when it succeeded, else the
// error's message.
struct DefaultCase {
  const char* record;
  std::function<std::string()> run;
};

template <class Outcome>
std::string failure(const Outcome& outcome) {
  return outcome ? std::string() : outcome.error().message;
}

TEST(Limits, DefaultRecordsAcceptASmallRealInput) {
  const std::vector<std::uint8_t> font = testing::read_font(testing::kDejaVuSans);
  ASSERT_FALSE(font.empty());
  const std::string digest = testing::digest_of(font);
  ShapingRequest shaping;
  shaping.text = "R1";
  shaping.font_id = "embedded_font";
  shaping.font_sha256 = digest;
  shaping.x_scale = shaping.y_scale = 1433;

  const DefaultCase cases[] = {
      {"NewstrokeLimits",
       [] {
         NewstrokeTextRequest request;
         request.text = "R1";
         request.size_x = request.size_y = 1.0;
         return failure(cad_text_realization::realize_plain_newstroke_text(request, {}));
       }},
      {"OpenTypeTextLimits",
       [&] {
         OpenTypeTextRequest request;
         request.text = "R1";
         request.font_sha256 = digest;
         request.size_x = request.size_y = 1.0;
         request.tolerance = kBoardOpenTypeTolerance;
         return failure(cad_text_realization::realize_opentype_text(font.data(), font.size(),
                                                                    request, OpenTypeTextLimits{}));
       }},
      {"TextContourLimits",
       [&] {
         TextContourRequest request;
         request.size_x = request.size_y = 1.0;
         request.tolerance = 1.0;
         request.shaping = shaping;
         return failure(cad_text_realization::build_unhinted_text_contours(font, request,
                                                                           TextContourLimits{}));
       }},
      {"ShapingLimits",
       [&] {
         auto face = text_shaping::load_shaping_face(font, shaping, ShapingLimits{});
         if (!face) return face.error().message;
         return failure(text_shaping::shape_with_face(*face, shaping, ShapingLimits{}));
       }},
      {"FontOutlineLimits",
       [&] {
         FontOutlineRequest request{"embedded_font", digest, {}, 0};
         return failure(font_outline::load_outline_face(font, request, FontOutlineLimits{}));
       }},
      {"TopologyLimits",
       [] {
         const std::vector<Contour> ring_with_hole = {{{0, 0}, {10, 0}, {10, 10}, {0, 10}},
                                                      {{2, 2}, {2, 8}, {8, 8}, {8, 2}}};
         return failure(text_topology::fracture_contours(ring_with_hole, TopologyLimits{}));
       }},
      {"FontSourceBudget",
       [&] {
         return failure(cad_text_realization::decode_font_source(font.data(), font.size(),
                                                                 FontSourceBudget{}));
       }},
  };
  for (const auto& c : cases) EXPECT_EQ(c.run(), "") << c.record;
}

}  // namespace
}  // namespace text
