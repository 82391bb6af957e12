#include <gtest/gtest.h>
#include "data_models/model_ops/geom/geom_types.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "data_models/transforms/importers/kicad/pcb/graphic_polygon.hpp"
#include "data_models/transforms/importers/kicad/pcb/layer_roles.hpp"
#include "data_models/transforms/importers/kicad/pcb/source_arcs.hpp"
#include "data_models/transforms/importers/kicad/pcb/three_point_arc.hpp"
#include "data_models/transforms/importers/kicad/pcb/units.hpp"

namespace kicad_import {
namespace {

using geom::KernelPoint;
using kicad::pcb_file::PolygonArc;
using kicad::pcb_file::PolygonElement;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
const std::string kRange = "invalid native KiCad input: coordinate exceeds supported nm range";

template <class T>
std::string error_text(const ImportResult<T>& result) {
  return result ? "ok" : result.error().to_string();
}

TEST(MillimetreConversion, RoundsHalvesAwayFromZeroWithinTwoToTheFiftyThird) {
  const std::vector<std::pair<double, std::optional<std::int64_t>>> cases = {
      {1.5, 1'500'000},
      {0.0000025, 3},
      {-0.0000025, -3},
      {0.0000005, 1},
      {-0.0000005, -1},
      {0.1234565, 123'457},
      {9007199254.740992, 9'007'199'254'740'992},
      {-9007199254.740992, -9'007'199'254'740'992},
      {9007199254.740993, std::nullopt},
      {kNan, std::nullopt},
      {kInf, std::nullopt},
      {-kInf, std::nullopt},
  };
  for (const auto& [mm, nm] : cases) {
    const auto converted = mm_to_nm(mm);
    if (nm) {
      EXPECT_EQ(converted, *nm) << mm;
    } else {
      EXPECT_EQ(error_text(converted), kRange) << mm;
    }
  }
}

TEST(MillimetreConversion, PointsFlipYAndFailAsAWhole) {
  EXPECT_EQ(*mm_point_to_nm(1, 2), (KernelPoint{1'000'000, -2'000'000}));
  EXPECT_EQ(*mm_point_to_nm(0, -0.5), (KernelPoint{0, 500'000}));
  const std::vector<geom::FloatPoint2D> list = {{1, 1}, {2, 2}, {kNan, 0}};
  EXPECT_EQ(error_text(mm_points_to_nm(list)), kRange);
  EXPECT_TRUE(mm_points_to_nm({})->empty());

  const KernelPoint contour[] = {{5, 7}, {0, -(std::int64_t{1} << 53)}};
  EXPECT_EQ(*text_cache_points_to_canonical(contour, false),
            (std::vector<KernelPoint>{{5, -7}, {0, std::int64_t{1} << 53}}));
  EXPECT_EQ(*text_cache_points_to_canonical(contour, true),
            (std::vector<KernelPoint>{{-5, -7}, {0, std::int64_t{1} << 53}}));
  const KernelPoint far[] = {{5, 7}, {(std::int64_t{1} << 53) + 1, 0}};
  EXPECT_EQ(error_text(text_cache_points_to_canonical(far, false)),
            "invalid native KiCad input: text cache coordinate exceeds supported integer-nm range");
}

TEST(ThreePointArc, RoutedArcThroughAHalfCircle) {
  const auto arc = routed_arc_from_three_points({0, 0}, {1, 1}, {2, 0});
  ASSERT_TRUE(arc) << arc.error().to_string();
  EXPECT_EQ(arc->center, (geom::Coordinate2D{1'000'000, 0}));
  EXPECT_EQ(arc->rx, 1'000'000);
  EXPECT_EQ(arc->ry, 1'000'000);
  EXPECT_DOUBLE_EQ(arc->start_angle, 180);
  EXPECT_DOUBLE_EQ(arc->sweep_angle, 180);
  EXPECT_EQ(arc->x_rot, 0);
  // The same points in the other order run the other way.
  const auto back = routed_arc_from_three_points({2, 0}, {1, 1}, {0, 0});
  ASSERT_TRUE(back);
  EXPECT_DOUBLE_EQ(back->start_angle, 0);
  EXPECT_DOUBLE_EQ(back->sweep_angle, -180);
}

TEST(ThreePointArc, Refusals) {
  const std::string collinear =
      "invalid native KiCad input: source arc points are collinear or nonfinite";
  EXPECT_EQ(error_text(three_point_circle({0, 0}, {1, 1}, {2, 2})), collinear);
  EXPECT_EQ(error_text(three_point_circle({0, 0}, {1, 1}, {0, 0})), collinear);
  EXPECT_EQ(error_text(three_point_circle({0, 0}, {kNan, 1}, {2, 0})), collinear);
  EXPECT_EQ(error_text(graphic_arc_path_from_three_points({1e10, 0}, {1e10 + 1, 1}, {1e10 + 2, 0})),
            kRange);
}

TEST(ThreePointArc, GraphicArcKeepsACentreFormWhenTheCircleIsExact) {
  const auto path = graphic_arc_path_from_three_points({0, 0}, {1, 1}, {2, 0});
  ASSERT_TRUE(path) << path.error().to_string();
  EXPECT_EQ(path->points, (std::vector<KernelPoint>{{0, 0}, {2'000'000, 0}}));
  ASSERT_EQ(path->segs.size(), 1u);
  const auto& seg = std::get<geom::GeomPathSegmentCircularArc>(path->segs[0]);
  EXPECT_EQ(seg.center, (KernelPoint{1'000'000, 0}));
  EXPECT_EQ(seg.direction, geom::GeomDirection2D::counterClockwise);
  // Start and end are exactly opposite about the centre: never marked major.
  EXPECT_FALSE(seg.major_arc);
  // Three quarters of a circle are a major arc.
  const auto major = graphic_arc_path_from_three_points({1, 0}, {0, 1}, {0, -1});
  ASSERT_TRUE(major);
  EXPECT_TRUE(std::get<geom::GeomPathSegmentCircularArc>(major->segs[0]).major_arc);
}

TEST(ThreePointArc, GraphicArcsOffTheIntegerGridStayWithinTenNanometres) {
  // Centres that are no whole number of nanometres: the arc becomes one or two radius-authored
  // arcs between the converted end points (and the mid point when split), each radius within
  // 10 nm of the exact one.
  const double third = 1.0 / 3;
  const std::vector<std::array<geom::FloatPoint2D, 3>> arcs = {
      {{{0, 0}, {third, third}, {2 * third, 0}}},
      {{{0, 0}, {third, 0.1}, {2 * third, third}}},
      {{{0.1234567, 0}, {1, 0.7654321}, {2.2, 0.3}}},
  };
  for (const auto& [start, mid, end] : arcs) {
    const auto path = graphic_arc_path_from_three_points(start, mid, end);
    ASSERT_TRUE(path) << path.error().to_string();
    const auto circle = three_point_circle(start, mid, end);
    EXPECT_EQ(path->points.front(), *mm_point_to_nm(start));
    EXPECT_EQ(path->points.back(), *mm_point_to_nm(end));
    EXPECT_EQ(path->segs.size(), path->points.size() - 1);
    for (const geom::GeomPathSegment2D& seg : path->segs) {
      if (const auto* by_radius = std::get_if<geom::GeomPathSegmentCircularArcByRadius>(&seg)) {
        EXPECT_LE(std::fabs(static_cast<double>(by_radius->radius) - circle->exact_radius), 10);
      } else {
        EXPECT_TRUE(std::holds_alternative<geom::GeomPathSegmentCircularArc>(seg));
      }
    }
  }
}

TEST(SourceArcs, TransformsThePlotterArcIntoTheCanonicalPlane) {
  const auto plain = three_point_arc_from_source({1, 0}, {0, -1}, {-1, 0}, false);
  ASSERT_TRUE(plain) << plain.error().to_string();
  EXPECT_EQ(plain->center, (geom::Coordinate2D{0, 0}));
  EXPECT_EQ(plain->rx, 1'000'000);
  EXPECT_EQ(plain->start_angle, 0);
  EXPECT_TRUE(std::signbit(plain->start_angle));
  EXPECT_DOUBLE_EQ(plain->sweep_angle, 180);
  const auto mirrored = three_point_arc_from_source({1, 0}, {0, -1}, {-1, 0}, true);
  ASSERT_TRUE(mirrored);
  EXPECT_DOUBLE_EQ(mirrored->start_angle, 180);
  EXPECT_DOUBLE_EQ(mirrored->sweep_angle, -180);

  EXPECT_EQ(error_text(pcb_owner_arc_from_source({0, 0}, {1, 1}, {2, 2}, false)),
            "invalid native KiCad input: source arc points are collinear at PCB-IU precision");
  EXPECT_EQ(error_text(three_point_arc_from_source({0, 0}, {1, 1}, {2, 2}, false)),
            error_text(pcb_owner_arc_from_source({0, 0}, {1, 1}, {2, 2}, false)));
  const auto full = three_point_arc_from_source({1, 0}, {-1, 0}, {1, 0}, false);
  ASSERT_TRUE(full) << full.error().to_string();
  EXPECT_DOUBLE_EQ(full->sweep_angle, -360);
  EXPECT_EQ(error_text(three_point_arc_from_source({kNan, 0}, {0, 1}, {1, 0}, false)),
            "KiCad source read failed: effective PCB arc coordinates must be finite");
}

TEST(LayerRoles, KiCadNamesToCanonicalKeys) {
  struct Case {
    std::string name;
    std::string key;
    pcb::PcbLayerFamily family;
    pcb::PcbLayerKind kind;
    pcb::PcbLayerSide side;
  };
  using F = pcb::PcbLayerFamily;
  using K = pcb::PcbLayerKind;
  using S = pcb::PcbLayerSide;
  const std::vector<Case> cases = {
      {"F.Cu", "copper.top", F::copper, K::copper, S::top},
      {"f.cu", "copper.top", F::copper, K::copper, S::top},
      {"F.CU", "copper.top", F::copper, K::copper, S::top},
      {"B.Cu", "copper.bottom", F::copper, K::copper, S::bottom},
      {"In1.Cu", "copper.inner.1", F::copper, K::copper, S::internal},
      {"In007.Cu", "copper.inner.7", F::copper, K::copper, S::internal},
      {"In+3.Cu", "copper.inner.3", F::copper, K::copper, S::internal},
      {"F.Adhes", "adhesive.top", F::adhesive, K::other, S::top},
      {"F.Adhesive", "adhesive.top", F::adhesive, K::other, S::top},
      {"B.Fab", "fabrication.bottom", F::fabrication, K::document, S::bottom},
      {"B.CrtYd", "documentation.courtyard.bottom", F::documentation, K::document, S::bottom},
      {"F.Mask", "soldermask.top", F::soldermask, K::soldermask, S::top},
      {"B.Paste", "solderpaste.bottom", F::solderpaste, K::solderpaste, S::bottom},
      {"F.SilkS", "silkscreen.top", F::silkscreen, K::silkscreen, S::top},
      {"Edge.Cuts", "board_outline", F::boardOutline, K::boardOutline, S::other},
      {"Margin", "mechanical.margin", F::mechanical, K::mechanical, S::other},
      {"Cmts.User", "documentation.cmts_user", F::documentation, K::document, S::other},
      {"User.Drawings", "documentation.user_drawings", F::documentation, K::document, S::other},
      {"User.1", "documentation.user_1", F::documentation, K::document, S::other},
      {"Eco1.User", "documentation.eco1_user", F::documentation, K::document, S::other},
      {"eco", "documentation.eco", F::documentation, K::document, S::other},
  };
  for (const Case& c : cases) {
    const auto role = kicad_layer_canonical_role(c.name);
    ASSERT_TRUE(role) << c.name << ": " << role.error().to_string();
    EXPECT_EQ(role->layer_key.text(), c.key) << c.name;
    EXPECT_EQ(role->family, c.family) << c.name;
    EXPECT_EQ(role->kind, c.kind) << c.name;
    EXPECT_EQ(role->side, c.side) << c.name;
    EXPECT_TRUE(role->is_enabled);
    EXPECT_TRUE(role->roles.empty());
    EXPECT_FALSE(role->name);
  }
}

TEST(LayerRoles, Refusals) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"In0.Cu", "unsupported native KiCad mapping: copper layer In0.Cu"},
      {"In.Cu", "unsupported native KiCad mapping: copper layer In.Cu"},
      {"In+.Cu", "unsupported native KiCad mapping: copper layer In+.Cu"},
      {"In-.Cu", "unsupported native KiCad mapping: copper layer In-.Cu"},
      {"In-1.Cu", "unsupported native KiCad mapping: copper layer In-1.Cu"},
      {"InX.Cu", "unsupported native KiCad mapping: copper layer InX.Cu"},
      {"In18446744073709551616.Cu",
       "unsupported native KiCad mapping: copper layer In18446744073709551616.Cu"},
      {"Top.Cu", "unsupported native KiCad mapping: copper layer Top.Cu"},
      {"F.Silkscreen", "unsupported native KiCad mapping: logical layer F.Silkscreen"},
      {"", "unsupported native KiCad mapping: logical layer "},
      {"f.", "unsupported native KiCad mapping: logical layer f."},
      {"in", "unsupported native KiCad mapping: logical layer in"},
      {"User Layer", "invalid native KiCad input: canonical layer: doesn't match pattern \"" +
                         std::string(pcb::PcbLayerKey::pattern()) + "\""},
  };
  for (const auto& [name, text] : cases) {
    EXPECT_EQ(error_text(kicad_layer_canonical_role(name)), text) << name;
  }
}

std::vector<PolygonElement> points(std::initializer_list<geom::FloatPoint2D> list) {
  return std::vector<PolygonElement>(list.begin(), list.end());
}

TEST(SourcePolygon, ClosesOnceAndOrientsTheRegion) {
  const auto square =
      graphic_polygon::polygon_from_source_points(points({{0, 0}, {0, 0}, {1, 0}, {1, 1}}), false);
  ASSERT_TRUE(square) << square.error().to_string();
  EXPECT_EQ(square->second.points,
            (std::vector<KernelPoint>{{0, 0}, {1'000'000, 0}, {1'000'000, -1'000'000}, {0, 0}}));
  EXPECT_EQ(square->second.segs.size(), 3u);
  const auto closed =
      graphic_polygon::polygon_from_source_points(points({{0, 0}, {1, 0}, {1, 1}, {0, 0}}), false);
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->second.points, square->second.points);

  // A square listed clockwise in the canonical plane (A, B, C, D with Y flipped).
  const auto cw = graphic_polygon::polygon_from_source_points(
      points({{0, 0}, {0, -1}, {1, -1}, {1, 0}}), false);
  ASSERT_TRUE(cw);
  const KernelPoint a{0, 0}, b{0, 1'000'000}, c{1'000'000, 1'000'000}, d{1'000'000, 0};
  EXPECT_EQ(cw->second.points, (std::vector<KernelPoint>{a, b, c, d, a}));
  EXPECT_EQ(cw->first.outer.points, (std::vector<KernelPoint>{a, d, c, b}));
  EXPECT_FALSE(cw->first.holes);

  const auto mirrored =
      graphic_polygon::polygon_from_source_points(points({{1, 2}, {3, 2}, {3, 4}}), true);
  ASSERT_TRUE(mirrored);
  EXPECT_EQ(mirrored->second.points.front(), (KernelPoint{-1'000'000, -2'000'000}));
}

TEST(SourcePolygon, ArcsJoinWithALineOnlyWhenTheirStartDiffers) {
  const std::vector<PolygonElement> joined = {geom::FloatPoint2D{0, 0},
                                              PolygonArc{{0, 0}, {1, 1}, {2, 0}}};
  const auto j = graphic_polygon::polygon_from_source_points(joined, false);
  ASSERT_TRUE(j) << j.error().to_string();
  EXPECT_EQ(j->second.points.size(), 3u);  // start, arc end, closing copy
  const std::vector<PolygonElement> apart = {geom::FloatPoint2D{0, -1},
                                             PolygonArc{{0, 0}, {1, 1}, {2, 0}}};
  const auto a = graphic_polygon::polygon_from_source_points(apart, false);
  ASSERT_TRUE(a) << a.error().to_string();
  EXPECT_EQ(a->second.points.size(), 4u);
  EXPECT_TRUE(std::holds_alternative<geom::GeomPathSegmentLine>(a->second.segs[0]));
}

TEST(SourcePolygon, Refusals) {
  const std::vector<std::pair<std::vector<PolygonElement>, std::string>> cases = {
      {{}, "invalid native KiCad input: empty curved polygon"},
      {points({{1, 1}}),
       "invalid native KiCad input: curved polygon: path requires at least two points"},
      {points({{0, 0}, {2, 0}, {2, 2}, {1, 1}, {2, 0}, {0, 2}}),
       "unsupported native KiCad mapping: curved polygon with repeated bridge vertices requires "
       "hole decomposition"},
      {points({{0, 0}, {1, 1}, {2, 2}}),
       "invalid native KiCad input: ring curve-aware signed area is zero or cannot be established"},
      {points({{0, 0}, {kInf, 1}, {2, 2}}), kRange},
  };
  for (const auto& [items, text] : cases) {
    const auto result = graphic_polygon::polygon_from_source_points(items, false);
    const std::string got = result ? "ok" : result.error().to_string();
    EXPECT_EQ(got, text);
  }
}

}  // namespace
}  // namespace kicad_import
