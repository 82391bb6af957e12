#include <gtest/gtest.h>
#include "data_models/model_ops/geom/geom_types.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/json_write.hpp"
#include "data_models/transforms/importers/kicad/pcb/profile.hpp"

// One Edge.Cuts item at a time: its path, its placement from a footprint, its evidence, its lock
// diagnostic and whether it is plain.
namespace kicad_import::profile {
namespace {

using geom::KernelPoint;
using kicad::pcb_file::GraphicKind;
using kicad::pcb_file::KicadPcbGraphic;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

KicadPcbGraphic graphic(GraphicKind kind, std::optional<geom::FloatPoint2D> start = {},
                        std::optional<geom::FloatPoint2D> end = {}) {
  KicadPcbGraphic g;
  g.kind = kind;
  g.start = start;
  g.end = end;
  g.layer = "Edge.Cuts";
  return g;
}

KicadPcbGraphic circle(geom::FloatPoint2D center, geom::FloatPoint2D end) {
  KicadPcbGraphic g = graphic(GraphicKind::Circle);
  g.center = center;
  g.end = end;
  return g;
}

KicadPcbGraphic curve(std::vector<geom::FloatPoint2D> points) {
  KicadPcbGraphic g = graphic(GraphicKind::Curve);
  g.points = std::move(points);
  for (const geom::FloatPoint2D& p : g.points) g.elements.push_back(p);
  return g;
}

template <class T>
std::string error_text(const ImportResult<T>& result) {
  return result ? "ok" : result.error().to_string();
}

std::string json(const base::JsonValue& value) {
  std::string out;
  base::write_json_compact(out, value);
  return out;
}

TEST(EdgeCutsPrimitives, PathsOfEachKind) {
  const auto line = read_edge_cuts_primitives(
      graphic(GraphicKind::Line, geom::FloatPoint2D{0, 0}, geom::FloatPoint2D{1, 2}));
  ASSERT_TRUE(line);
  EXPECT_EQ(line->points, (std::vector<KernelPoint>{{0, 0}, {1'000'000, -2'000'000}}));
  EXPECT_EQ(line->segs.size(), 1u);

  const auto rect = read_edge_cuts_primitives(
      graphic(GraphicKind::Rect, geom::FloatPoint2D{0, 0}, geom::FloatPoint2D{2, 1}));
  ASSERT_TRUE(rect);
  EXPECT_EQ(rect->points,
            (std::vector<KernelPoint>{
                {0, 0}, {2'000'000, 0}, {2'000'000, -1'000'000}, {0, -1'000'000}, {0, 0}}));
  EXPECT_EQ(rect->segs.size(), 4u);
  KicadPcbGraphic zero_radius =
      graphic(GraphicKind::Rect, geom::FloatPoint2D{0, 0}, geom::FloatPoint2D{2, 1});
  zero_radius.radius = -0.0;
  EXPECT_EQ(read_edge_cuts_primitives(zero_radius)->points, rect->points);
  const auto flat = read_edge_cuts_primitives(
      graphic(GraphicKind::Rect, geom::FloatPoint2D{0, 1}, geom::FloatPoint2D{2, 1}));
  ASSERT_TRUE(flat);
  EXPECT_EQ(flat->points.size(), 4u);
  EXPECT_EQ(flat->segs.size(), 3u);

  const auto disk = read_edge_cuts_primitives(circle({0, 0}, {1, 0}));
  ASSERT_TRUE(disk);
  EXPECT_EQ(disk->points,
            (std::vector<KernelPoint>{
                {1'000'000, 0}, {0, 1'000'000}, {-1'000'000, 0}, {0, -1'000'000}, {1'000'000, 0}}));
  for (const geom::GeomPathSegment2D& seg : disk->segs) {
    const auto& arc = std::get<geom::GeomPathSegmentCircularArc>(seg);
    EXPECT_EQ(arc.center, (KernelPoint{0, 0}));
    EXPECT_EQ(arc.direction, geom::GeomDirection2D::counterClockwise);
    EXPECT_FALSE(arc.major_arc);
  }
  const auto half_nm = read_edge_cuts_primitives(circle({0, 0}, {0.0000005, 0}));
  ASSERT_TRUE(half_nm);
  EXPECT_EQ(half_nm->points.front(), (KernelPoint{1, 0}));

  const auto bezier = read_edge_cuts_primitives(curve({{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
  ASSERT_TRUE(bezier);
  EXPECT_EQ(bezier->points, (std::vector<KernelPoint>{{0, 0}, {0, -1'000'000}}));
  EXPECT_EQ(std::get<geom::GeomPathSegmentBezier>(bezier->segs[0]).control_points,
            (std::vector<KernelPoint>{{1'000'000, 0}, {1'000'000, -1'000'000}}));

  const auto halves = read_edge_cuts_primitives(graphic(GraphicKind::Line,
                                                        geom::FloatPoint2D{0.0000025, -0.0000005},
                                                        geom::FloatPoint2D{9007199254.740992, 0}));
  ASSERT_TRUE(halves);
  EXPECT_EQ(halves->points.front(), (KernelPoint{3, 1}));
}

TEST(EdgeCutsPrimitives, ARoundedRectangleBecomesLinesAndQuarterArcs) {
  KicadPcbGraphic rounded =
      graphic(GraphicKind::Rect, geom::FloatPoint2D{0, 0}, geom::FloatPoint2D{4, 2});
  rounded.radius = 0.5;
  const auto path = read_edge_cuts_primitives(rounded);
  ASSERT_TRUE(path) << path.error().to_string();
  ASSERT_EQ(path->points.size(), 9u);
  EXPECT_EQ(path->points.front(), path->points.back());
  int arcs = 0;
  for (std::size_t i = 0; i < path->segs.size(); ++i) {
    const auto* arc = std::get_if<geom::GeomPathSegmentCircularArc>(&path->segs[i]);
    if (!arc) continue;
    ++arcs;
    const auto radius = [&](const KernelPoint& p) {
      return std::hypot(double(p.x - arc->center.x), double(p.y - arc->center.y));
    };
    EXPECT_EQ(radius(path->points[i]), 500'000);
    EXPECT_EQ(radius(path->points[i + 1]), 500'000);
  }
  EXPECT_EQ(arcs, 4);
}

TEST(EdgeCutsPrimitives, RefusalsInTheirOrder) {
  KicadPcbGraphic rounded_open = graphic(GraphicKind::Rect, geom::FloatPoint2D{0, 0});
  rounded_open.radius = 0.1;
  KicadPcbGraphic open_rect = graphic(GraphicKind::Rect, geom::FloatPoint2D{0, 0});
  open_rect.radius = 0;
  KicadPcbGraphic too_round =
      graphic(GraphicKind::Rect, geom::FloatPoint2D{0, 0}, geom::FloatPoint2D{4, 1});
  too_round.radius = 0.6;
  KicadPcbGraphic nan_round =
      graphic(GraphicKind::Rect, geom::FloatPoint2D{0, 0}, geom::FloatPoint2D{4, 1});
  nan_round.radius = kNan;
  KicadPcbGraphic arc_without_mid =
      graphic(GraphicKind::Arc, geom::FloatPoint2D{0, 0}, geom::FloatPoint2D{1, 0});
  const std::string missing =
      "invalid native KiCad input: Edge.Cuts primitive is missing a required point";
  const std::string rounded =
      "unsupported native KiCad mapping: rounded Edge.Cuts rectangles require canonical "
      "rounded-profile support";
  const std::vector<std::pair<KicadPcbGraphic, std::string>> cases = {
      {graphic(GraphicKind::Line, geom::FloatPoint2D{0, 0}), missing},
      {open_rect, missing},
      {rounded_open, rounded},
      {too_round, rounded},
      {nan_round, rounded},
      {arc_without_mid, missing},
      {graphic(GraphicKind::Circle, std::nullopt, geom::FloatPoint2D{1, 0}), missing},
      {circle({0, 0}, {0, 0}),
       "invalid native KiCad input: Edge.Cuts circle radius must be positive"},
      {circle({0, 0}, {0.0000004, 0}),
       "invalid native KiCad input: Edge.Cuts circle radius must be positive"},
      {circle({0, 0}, {kInf, 0}),
       "invalid native KiCad input: coordinate exceeds supported nm range"},
      {curve({{0, 0}, {1, 0}, {1, 1}}),
       "invalid native KiCad input: Edge.Cuts curve requires exactly four ordered points"},
      {curve({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 2}}),
       "invalid native KiCad input: Edge.Cuts curve requires exactly four ordered points"},
      {graphic(GraphicKind::Text),
       "unsupported native KiCad mapping: Edge.Cuts primitive Text is outside this profile "
       "extraction"},
      {graphic(GraphicKind::TextBox),
       "unsupported native KiCad mapping: Edge.Cuts primitive TextBox is outside this profile "
       "extraction"},
      {graphic(GraphicKind::Line, geom::FloatPoint2D{9007199254.740993, 0},
               geom::FloatPoint2D{0, 0}),
       "invalid native KiCad input: coordinate exceeds supported nm range"},
  };
  for (const auto& [item, text] : cases)
    EXPECT_EQ(error_text(read_edge_cuts_primitives(item)), text);
}

kicad::pcb_file::FootprintSheetAttrs at(double x, double y, double angle) {
  kicad::pcb_file::FootprintSheetAttrs attrs;
  attrs.x = x;
  attrs.y = y;
  attrs.angle = angle;
  return attrs;
}

TEST(FootprintEdgeCuts, RotatesThenTranslatesWithoutMirroring) {
  const auto shifted = footprint_edge_cuts_transform(
      graphic(GraphicKind::Line, geom::FloatPoint2D{1, 0}, geom::FloatPoint2D{0, 1}),
      at(10, 20, 0));
  ASSERT_TRUE(shifted);
  EXPECT_EQ(*shifted->start, (geom::FloatPoint2D{11, 20}));
  EXPECT_EQ(*shifted->end, (geom::FloatPoint2D{10, 21}));

  const auto turned = footprint_edge_cuts_transform(
      graphic(GraphicKind::Line, geom::FloatPoint2D{1, 0}, geom::FloatPoint2D{0, 1}),
      at(10, 20, 90));
  ASSERT_TRUE(turned);
  EXPECT_NEAR(turned->start->x, 10, 1e-12);
  EXPECT_NEAR(turned->start->y, 19, 1e-12);
  EXPECT_NEAR(turned->end->x, 11, 1e-12);
  EXPECT_NEAR(turned->end->y, 20, 1e-12);

  const auto rect = footprint_edge_cuts_transform(
      graphic(GraphicKind::Rect, geom::FloatPoint2D{0, 0}, geom::FloatPoint2D{2, 1}), at(5, 5, 0));
  ASSERT_TRUE(rect);
  EXPECT_EQ(rect->kind, GraphicKind::Poly);
  EXPECT_FALSE(rect->start);
  EXPECT_EQ(rect->points, (std::vector<geom::FloatPoint2D>{{5, 5}, {7, 5}, {7, 6}, {5, 6}}));
  const auto path = read_edge_cuts_primitives(*rect);
  ASSERT_TRUE(path);
  EXPECT_EQ(path->segs.size(), 4u);

  const auto ring = footprint_edge_cuts_transform(circle({1, 0}, {2, 0}), at(3, 4, 37));
  ASSERT_TRUE(ring);
  EXPECT_NEAR(std::hypot(ring->end->x - ring->center->x, ring->end->y - ring->center->y), 1, 1e-12);
}

TEST(FootprintEdgeCuts, RefusalsInTheirOrder) {
  KicadPcbGraphic rounded = graphic(GraphicKind::Rect, geom::FloatPoint2D{0, 0});
  rounded.radius = 0.2;
  KicadPcbGraphic far =
      graphic(GraphicKind::Line, geom::FloatPoint2D{kInf, 0}, geom::FloatPoint2D{0, 0});
  const std::vector<std::tuple<KicadPcbGraphic, kicad::pcb_file::FootprintSheetAttrs, std::string>>
      cases = {
          {graphic(GraphicKind::TextBox), at(0, 0, kNan),
           "unsupported native KiCad mapping: footprint Edge.Cuts primitive TextBox"},
          {graphic(GraphicKind::Text), at(0, 0, 0),
           "unsupported native KiCad mapping: footprint Edge.Cuts primitive Text"},
          {graphic(GraphicKind::Line), at(kInf, 0, 0),
           "invalid native KiCad input: footprint Edge.Cuts placement: translation is not finite"},
          {graphic(GraphicKind::Line), at(0, 0, kNan),
           "invalid native KiCad input: footprint Edge.Cuts placement: rotation angle is not "
           "finite"},
          {rounded, at(0, 0, 0),
           "unsupported native KiCad mapping: rounded footprint Edge.Cuts rectangles require "
           "canonical rounded-profile support"},
          {graphic(GraphicKind::Rect, geom::FloatPoint2D{0, 0}), at(0, 0, 0),
           "invalid native KiCad input: footprint Edge.Cuts rectangle is missing a required "
           "corner"},
          {far, at(0, 0, 0),
           "invalid native KiCad input: footprint Edge.Cuts placement: input point is not finite"},
      };
  for (const auto& [item, placement, text] : cases) {
    EXPECT_EQ(error_text(footprint_edge_cuts_transform(item, placement)), text);
  }
}

TEST(EdgeCutsEvidence, MembersInTheirOrderInTheSourcesTerms) {
  KicadPcbGraphic g =
      graphic(GraphicKind::Line, geom::FloatPoint2D{1.5, kNan}, geom::FloatPoint2D{2, 3});
  g.stroke_type = "solid";
  g.width_present = true;
  g.width = 0.05;
  g.uuid = "u-1";
  g.locked = true;
  g.span = {1200, 1265};
  EXPECT_EQ(json(edge_cuts_evidence({std::nullopt, g}, nullptr)),
            R"({"owner":{"kind":"board"},"kind":"line","start":[1.5,null],"end":[2.0,3.0],)"
            R"("layer":"Edge.Cuts","stroke_kind":"solid","uuid":"u-1","stroke_width_mm":0.05,)"
            R"("locked":true,"source_range":[1200,1265]})");
  KicadPcbGraphic poly = graphic(GraphicKind::Poly);
  poly.elements = {geom::FloatPoint2D{0, 0}, kicad::pcb_file::PolygonArc{{1, 0}, {2, 1}, {1, 2}}};
  poly.points = {{0, 0}};
  poly.fill = "none";
  kicad::pcb_file::FootprintSheetAttrs placement = at(10, 20, 90);
  placement.layer = "B.Cu";
  EXPECT_EQ(json(edge_cuts_evidence({3, poly}, &placement)),
            R"({"owner":{"kind":"footprint","footprint_index":3,"source_footprint_at":[10.0,20.0],)"
            R"("source_footprint_angle":90.0,"source_footprint_layer":"B.Cu"},"kind":"poly",)"
            R"("points":[[0.0,0.0]],"polygon_points":[{"kind":"xy","point":[0.0,0.0]},)"
            R"({"kind":"arc","start":[1.0,0.0],"mid":[2.0,1.0],"end":[1.0,2.0]}],)"
            R"("layer":"Edge.Cuts",)"
            R"("fill":"none","source_range":[0,0]})");
}

TEST(EdgeCutsEvidence, LockDiagnosticNamesTheItemOnce) {
  KicadPcbGraphic line =
      graphic(GraphicKind::Line, geom::FloatPoint2D{0, 0}, geom::FloatPoint2D{1, 0});
  line.locked = true;
  line.span = {1200, 1265};
  const pcb::PcbImportDiagnostic d = edge_cuts_lock_diagnostic({7, line});
  EXPECT_EQ(d.to_json(),
            R"({"code":"KICAD_PROFILE_LOCK_OMITTED","severity":"warning","disposition":)"
            R"("recovered","outcome":"omitted","source_kind":"kicad.pcb.gr_line","message":)"
            R"("The source profile edit lock is outside canonical board-profile geometry; the )"
            R"(geometry was retained unlocked.","authored_locator":"Edge.Cuts[1200..1265]",)"
            R"("owner":"board","layer":"Edge.Cuts"})");
  KicadPcbGraphic ring = circle({0, 0}, {1, 0});
  ring.uuid = "c-1";
  const pcb::PcbImportDiagnostic c = edge_cuts_lock_diagnostic({std::nullopt, ring});
  EXPECT_EQ(c.source_uuid, "c-1");
  EXPECT_FALSE(c.authored_locator);
  EXPECT_EQ(c.source_kind, "kicad.pcb.gr_circle");
  EXPECT_EQ(edge_cuts_lock_diagnostic({std::nullopt, curve({})}).source_kind, "kicad.pcb.gr_curve");
}

TEST(EdgeCutsEvidence, PlainItems) {
  const auto with = [](auto change) {
    KicadPcbGraphic g = graphic(GraphicKind::Poly);
    g.elements = {geom::FloatPoint2D{0, 0}, geom::FloatPoint2D{1, 0}, geom::FloatPoint2D{1, 1}};
    change(g);
    return is_plain_edge_cuts_item(g);
  };
  EXPECT_TRUE(with([](KicadPcbGraphic&) {}));
  EXPECT_TRUE(with([](KicadPcbGraphic& g) { g.stroke_type = "default"; }));
  EXPECT_TRUE(with([](KicadPcbGraphic& g) { g.fill = "no"; }));
  EXPECT_FALSE(with([](KicadPcbGraphic& g) { g.stroke_type = "dash"; }));
  EXPECT_FALSE(with([](KicadPcbGraphic& g) { g.fill = "yes"; }));
  EXPECT_FALSE(with([](KicadPcbGraphic& g) { g.fill = "solid"; }));
  EXPECT_FALSE(with([](KicadPcbGraphic& g) {
    g.elements.push_back(kicad::pcb_file::PolygonArc{{1, 1}, {0.5, 1.5}, {0, 1}});
  }));
  EXPECT_FALSE(with([](KicadPcbGraphic& g) { g.at = geom::FloatPoint2D{0, 0}; }));
  EXPECT_FALSE(with([](KicadPcbGraphic& g) { g.radius = 0; }));
  EXPECT_FALSE(with([](KicadPcbGraphic& g) { g.net = kicad::PcbNetRef{}; }));
  EXPECT_FALSE(with([](KicadPcbGraphic& g) { g.border = false; }));
  EXPECT_FALSE(with([](KicadPcbGraphic& g) { g.text = ""; }));
  EXPECT_FALSE(with([](KicadPcbGraphic& g) { g.unsupported_members = {"tstamp"}; }));
}

}  // namespace
}  // namespace kicad_import::profile
