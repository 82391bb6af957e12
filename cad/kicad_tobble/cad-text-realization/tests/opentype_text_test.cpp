#include <gtest/gtest.h>

#include <gmpxx.h>

#include <cmath>

#include "cad/kicad_tobble/cad-text-realization/lib/opentype_text.hpp"
#include "cad/kicad_tobble/cad-text-realization/lib/text_placement.hpp"
#include "cad/kicad_tobble/cad-text-realization/tests/font_files.hpp"

namespace text {
namespace {

using cad_text_realization::realize_opentype_text;
using K = OpenTypeTextErrorKind;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

class OpenTypeText : public ::testing::Test {
 protected:
  void SetUp() override {
    font = testing::read_font(testing::kDejaVuSans);
    ASSERT_FALSE(font.empty());
    request.font_sha256 = testing::digest_of(font);
    request.size_x = 1.0;
    request.size_y = 1.0;
    request.tolerance = kBoardOpenTypeTolerance;
  }
  std::expected<OpenTypeTextResult, OpenTypeTextError> realize(
      const OpenTypeTextRequest& r, const OpenTypeTextLimits& limits = kBoardOpenTypeTextLimits) {
    return realize_opentype_text(font.data(), font.size(), r, limits);
  }
  OpenTypeTextRequest with_text(std::string text) const {
    OpenTypeTextRequest r = request;
    r.text = std::move(text);
    return r;
  }
  std::vector<std::uint8_t> font;
  OpenTypeTextRequest request;
};

TEST_F(OpenTypeText, GlyphsNestIntoPolygonsOneEntryPerInkedGlyph) {
  auto result = realize(with_text("A B"));
  ASSERT_TRUE(result);
  ASSERT_EQ(result->glyph_polygons.size(), 2u);
  EXPECT_EQ(result->glyph_polygons[0].size(), 1u);  // A: outer with its counter
  EXPECT_EQ(result->glyph_polygons[0][0].holes.size(), 1u);
  EXPECT_EQ(result->glyph_polygons[1][0].holes.size(), 2u);  // B
  EXPECT_EQ(result->contour_count, 5u);
  EXPECT_EQ(result->notdef_glyph_count, 0u);
  EXPECT_GT(result->point_count, 100u);
  EXPECT_GT(result->bezier_work, 0u);
  EXPECT_NEAR(result->advance, (1401.0 + 651 + 1405) / 2048 * 1.4, 0.002);
}

TEST_F(OpenTypeText, ChecksRunInOrderBeforeTheFontIsRead) {
  OpenTypeTextLimits limits = kBoardOpenTypeTextLimits;
  limits.max_glyphs = 3;
  EXPECT_TRUE(realize(with_text("ABC"), limits));
  const OpenTypeTextError over{"OpenType input exceeds a configured resource limit",
                               K::input_over_limit};
  EXPECT_EQ(realize(with_text("ABCD"), limits).error(), over);
  EXPECT_EQ(realize(with_text("AB\xC3\xA9\xC3\xA9"), limits).error(), over);  // limit before ASCII
  EXPECT_EQ(realize(with_text("A\xC3\xA9")).error(),
            (OpenTypeTextError{
                "exact OpenType realization currently supports ASCII left-to-right text only",
                K::request_unsupported}));
  const OpenTypeTextError geometry{"OpenType request contains invalid geometry",
                                   K::request_unsupported};
  for (auto edit : {+[](OpenTypeTextRequest& r) { r.size_x = 0; },
                    +[](OpenTypeTextRequest& r) { r.tolerance = 0; },
                    +[](OpenTypeTextRequest& r) { r.position_y = kNan; },
                    +[](OpenTypeTextRequest& r) { r.angle_degrees = INFINITY; }}) {
    OpenTypeTextRequest r = with_text("A");
    edit(r);
    EXPECT_EQ(realize(r).error(), geometry);
  }
  OpenTypeTextRequest upper = with_text("A");
  for (char& c : upper.font_sha256) c = static_cast<char>(std::toupper(c));
  EXPECT_EQ(realize(upper).error(),
            (OpenTypeTextError{"font SHA-256 must be 64 lowercase hexadecimal characters",
                               K::request_unsupported}));
  OpenTypeTextRequest wrong = with_text("A");
  wrong.font_sha256.back() = wrong.font_sha256.back() == 'a' ? 'b' : 'a';
  EXPECT_EQ(
      realize(wrong).error(),
      (OpenTypeTextError{"font bytes do not match the declared SHA-256", K::font_hash_mismatch}));
}

TEST_F(OpenTypeText, MissingCharactersDrawTheNotdefGlyph) {
  auto result = realize(with_text("A\x01"));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->notdef_glyph_count, 1u);
  EXPECT_EQ(result->glyph_polygons.size(), 2u);
}

TEST_F(OpenTypeText, MalformedFontsFailWithAMessage) {
  for (std::size_t keep : {std::size_t{0}, std::size_t{16}, std::size_t{400}, std::size_t{20000}}) {
    const std::vector<std::uint8_t> broken(font.begin(),
                                           font.begin() + static_cast<std::ptrdiff_t>(keep));
    OpenTypeTextRequest r = with_text("AO");
    r.font_sha256 = testing::digest_of(broken);
    auto result = realize_opentype_text(broken.data(), broken.size(), r, kBoardOpenTypeTextLimits);
    ASSERT_FALSE(result) << keep;
    EXPECT_FALSE(result.error().message.empty());
  }
}

TEST_F(OpenTypeText, DamagedFontsEitherRealizeOrFailWithAMessage) {
  // Bytes overwritten across the tables of a real font, with the digest declared to match: the
  // font engines must refuse or survive every one of them.
  std::uint32_t state = 12345;
  const auto next = [&] {
    state = state * 1664525u + 1013904223u;
    return state;
  };
  for (int round = 0; round < 60; ++round) {
    std::vector<std::uint8_t> damaged = font;
    for (int k = 0; k < 40; ++k)
      damaged[next() % damaged.size()] = static_cast<std::uint8_t>(next());
    OpenTypeTextRequest r = with_text("Ag8O");
    r.tolerance = 0.5;
    r.font_sha256 = testing::digest_of(damaged);
    auto result =
        realize_opentype_text(damaged.data(), damaged.size(), r, kBoardOpenTypeTextLimits);
    if (!result) {
      EXPECT_FALSE(result.error().message.empty());
    }
  }
}

// Twice the signed area of a ring, exactly.
mpq_class twice_area(const Contour& ring) {
  mpq_class sum = 0;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const ContourPoint& a = ring[i];
    const ContourPoint& b = ring[(i + 1) % ring.size()];
    sum += mpq_class(a.x) * mpq_class(b.y) - mpq_class(b.x) * mpq_class(a.y);
  }
  return sum;
}

// The bridge points of a fractured ring are the points that are no input vertex and appear twice:
// first after the start a of the edge they split, last before its end b. Twice the signed area
// of each triangle a, bridge, b, summed.
mpq_class bridge_triangles(const Contour& ring, const std::vector<Contour>& input) {
  const auto is_input = [&](const ContourPoint& p) {
    for (const Contour& c : input) {
      if (std::find(c.begin(), c.end(), p) != c.end()) return true;
    }
    return false;
  };
  mpq_class sum = 0;
  const std::size_t n = ring.size();
  for (std::size_t i = 0; i < n; ++i) {
    const ContourPoint p = ring[i];
    if (is_input(p) || std::find(ring.begin(), ring.begin() + i, p) != ring.begin() + i) continue;
    std::size_t last = i;
    for (std::size_t j = i + 1; j < n; ++j) {
      if (ring[j] == p) last = j;
    }
    sum += twice_area({ring[(i + n - 1) % n], p, ring[(last + 1) % n]});
  }
  return sum;
}

double orient(ContourPoint a, ContourPoint b, ContourPoint c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// No two edges of the ring cross properly (keyhole bridges run along each other and touch only).
bool has_no_proper_crossing(const Contour& ring) {
  const std::size_t n = ring.size();
  for (std::size_t i = 0; i < n; ++i) {
    const ContourPoint a = ring[i], b = ring[(i + 1) % n];
    for (std::size_t j = i + 2; j < n; ++j) {
      if (i == 0 && j == n - 1) continue;
      const ContourPoint c = ring[j], d = ring[(j + 1) % n];
      const double o1 = orient(a, b, c), o2 = orient(a, b, d);
      const double o3 = orient(c, d, a), o4 = orient(c, d, b);
      if (((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) &&
          ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0))) {
        return false;
      }
    }
  }
  return true;
}

TEST_F(OpenTypeText, GlyphsWithHolesFractureIntoSimplePolygonsOfTheSameArea) {
  for (const char* path : {testing::kDejaVuSans, testing::kCantarell}) {
    font = testing::read_font(path);
    OpenTypeTextRequest r = with_text("O8");
    r.font_sha256 = testing::digest_of(font);
    r.tolerance = 0.5;  // coarse enough to check every pair of edges below
    r.angle_degrees = 30.0;
    auto result = realize(r);
    ASSERT_TRUE(result) << path;
    ASSERT_EQ(result->glyph_polygons.size(), 2u);
    EXPECT_EQ(result->glyph_polygons[0][0].holes.size(), 1u);
    EXPECT_EQ(result->glyph_polygons[1][0].holes.size(), 2u);
    constexpr std::uint64_t kMany = 100'000'000;
    const TopologyLimits limits{kMany, kMany, kMany, kMany, kMany, kMany, kMany, kMany};
    for (const std::vector<PolygonWithHoles>& glyph : result->glyph_polygons) {
      std::vector<Contour> contours;
      mpq_class expected = 0;
      for (const PolygonWithHoles& polygon : glyph) {
        contours.push_back(polygon.outer);
        expected += abs(twice_area(polygon.outer));
        for (const Contour& hole : polygon.holes) {
          contours.push_back(hole);
          expected -= abs(twice_area(hole));
        }
      }
      auto fractured = text_topology::fracture_contours(contours, limits);
      ASSERT_TRUE(fractured);
      ASSERT_EQ(fractured->polygons.size(), glyph.size());
      mpq_class area = 0;
      mpq_class bridge_rounding = 0;
      for (const Contour& polygon : fractured->polygons) {
        EXPECT_TRUE(has_no_proper_crossing(polygon));
        area += twice_area(polygon);
        bridge_rounding += bridge_triangles(polygon, contours);
      }
      // Each bridge travels its cut once each way, so the cuts add nothing; what remains is the
      // outer area less the holes, plus the sliver between each split edge and its bridge point
      // (the bridge point is the crossing rounded to the nearest double, a hair off the edge).
      EXPECT_EQ(area, expected + bridge_rounding) << path;
      EXPECT_LT(abs(bridge_rounding), expected * 1e-14) << path;
    }
  }
}

TEST(TextPlacementTest, TransformsMirrorAndTurnAboutTheAnchor) {
  PlacedRunRequest request;
  request.position_x = 10;
  request.position_y = 20;
  const auto place = [&](double px, double py, double ox, double oy) {
    auto placement = cad_text_realization::place_text_transform(request);
    std::vector<Contour> contours{{{px, py}}};
    EXPECT_TRUE(cad_text_realization::transform_text_points(contours, ox, oy, *placement));
    return contours[0][0];
  };
  EXPECT_EQ(place(1, 2, 10, 20), (ContourPoint{11, 22}));
  request.angle_degrees = 90;
  const ContourPoint up = place(1, 0, 10, 20);
  EXPECT_NEAR(up.x, 10, 1e-12);
  EXPECT_NEAR(up.y, 19, 1e-12);
  request.angle_degrees = 0;
  request.mirrored = true;
  EXPECT_EQ(place(2, 0, 10, 20), (ContourPoint{8, 20}));

  request.shaping.direction = 2;
  request.position_x = kNan;
  EXPECT_EQ(cad_text_realization::place_text_transform(request).error().path,
            "$.shaping.direction");
  request.shaping.direction = 1;
  EXPECT_EQ(cad_text_realization::place_text_transform(request).error(),
            (TextContourError{"$.transform", "text angle and authored position must be finite",
                              TextContourErrorKind::invalid_request}));
}

TEST_F(OpenTypeText, JustificationMovesTheRunBeforeItTurns) {
  auto left = realize(with_text("H"));
  OpenTypeTextRequest centred = with_text("H");
  centred.horizontal_justify = 1;
  centred.vertical_justify = 2;
  auto moved = realize(centred);
  ASSERT_TRUE(left && moved);
  const ContourPoint a = left->glyph_polygons[0][0].outer[0];
  const ContourPoint b = moved->glyph_polygons[0][0].outer[0];
  EXPECT_NEAR(b.x - a.x, -0.5 * left->advance, 1e-12);
  EXPECT_NEAR(b.y - a.y, -1.17, 1e-12);  // baseline from h below the anchor to 0.17 h above it
}

}  // namespace
}  // namespace text
