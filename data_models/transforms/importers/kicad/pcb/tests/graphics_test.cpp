#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/json_write.hpp"
#include "data_models/transforms/importers/kicad/pcb/graphics.hpp"

// Board and footprint graphics: their canonical pieces, their source evidence and the diagnostics
// of what the import leaves out of them.
namespace kicad_import::graphics {
namespace {

using kicad::pcb::GraphicKind;
using kicad::pcb::KicadPcbGraphic;
using kicad::pcb::Point2;

KicadPcbGraphic graphic(GraphicKind kind, std::string layer = "F.SilkS") {
  KicadPcbGraphic g;
  g.kind = kind;
  g.layer = std::move(layer);
  return g;
}

KicadPcbGraphic line(Point2 a, Point2 b, std::optional<double> width) {
  KicadPcbGraphic g = graphic(GraphicKind::Line);
  g.start = a;
  g.end = b;
  g.width_present = width.has_value();
  g.width = width.value_or(0);
  return g;
}

KicadPcbGraphic poly(std::vector<Point2> points, std::optional<std::string> fill,
                     std::string layer = "F.SilkS") {
  KicadPcbGraphic g = graphic(GraphicKind::Poly, std::move(layer));
  for (const Point2& p : points) g.elements.emplace_back(p);
  g.points = points;
  g.fill = std::move(fill);
  return g;
}

// One word per piece: "area:KIND", "stroke:POINTS" or "arc".
std::string pieces_text(const ImportResult<std::vector<GraphicGeometryItem>>& result) {
  if (!result) return result.error().to_string();
  std::string text;
  for (const GraphicGeometryItem& item : *result) {
    if (!text.empty()) text += " ";
    if (const auto* area = std::get_if<geom::GeomArea2D>(&item)) {
      text += std::holds_alternative<geom::GeomDisk2D>(*area) ? "area:disk" : "area:region";
    } else if (const auto* path = std::get_if<geom::GeomSweptPath2D>(&item)) {
      text += "stroke:" + std::to_string(path->path.points.size());
    } else {
      text += "arc";
    }
  }
  return text;
}

TEST(GraphicGeometry, PiecesByKindAndRefusals) {
  struct Case {
    const char* name;
    std::function<KicadPcbGraphic()> make;
    std::string expected;
  };
  const auto rect = [](std::optional<std::string> fill, std::optional<double> width) {
    KicadPcbGraphic g = graphic(GraphicKind::Rect);
    g.start = Point2{0, 0};
    g.end = Point2{10, 5};
    g.fill = std::move(fill);
    g.width_present = width.has_value();
    g.width = width.value_or(0);
    return g;
  };
  const auto circle = [](std::optional<std::string> fill, std::optional<double> width, Point2 end) {
    KicadPcbGraphic g = graphic(GraphicKind::Circle);
    g.center = Point2{0, 0};
    g.end = end;
    g.fill = std::move(fill);
    g.width_present = width.has_value();
    g.width = width.value_or(0);
    return g;
  };
  const auto arc = [](std::string layer, Point2 mid, Point2 end) {
    KicadPcbGraphic g = graphic(GraphicKind::Arc, std::move(layer));
    g.start = Point2{1, 0};
    g.mid = mid;
    g.end = end;
    g.width_present = true;
    g.width = 0.1;
    return g;
  };
  const std::vector<Case> cases = {
      {"zero-length line",
       [&] {
         return line({1, 1}, {1, 1}, 0.2);
       },
       "area:disk"},
      {"line",
       [&] {
         return line({0, 0}, {1, 1}, 0.2);
       },
       "stroke:2"},
      {"line without width",
       [&] {
         return line({0, 0}, {1, 1}, std::nullopt);
       },
       "unsupported native KiCad mapping: unfilled graphic without an explicit positive stroke "
       "width"},
      {"filled line",
       [&] {
         KicadPcbGraphic g = line({0, 0}, {1, 1}, 0.2);
         g.fill = "yes";
         return g;
       },
       "unsupported native KiCad mapping: filled line graphic"},
      {"rect without fill or width is filled", [&] { return rect(std::nullopt, std::nullopt); },
       "area:region"},
      {"outlined rect", [&] { return rect("none", 0.1); }, "stroke:5"},
      {"open rect of zero width is its stroked side",
       [&] {
         KicadPcbGraphic g = rect("none", 0.1);
         g.end = Point2{0, 5};
         return g;
       },
       "stroke:2"},
      {"filled rect of zero width",
       [&] {
         KicadPcbGraphic g = rect("solid", 0.1);
         g.end = Point2{0, 5};
         return g;
       },
       "invalid native KiCad input: source polygon requires at least three vertices"},
      {"rect with radius 0",
       [&] {
         KicadPcbGraphic g = rect("none", 0.1);
         g.radius = 0;
         return g;
       },
       "stroke:5"},
      {"rounded rect",
       [&] {
         KicadPcbGraphic g = rect("none", 0.1);
         g.radius = 0.5;
         return g;
       },
       "unsupported native KiCad mapping: rounded graphic rectangle mapping is not implemented"},
      {"mask margin",
       [&] {
         KicadPcbGraphic g = rect("none", 0.1);
         g.solder_mask_margin = 0;
         return g;
       },
       "unsupported native KiCad mapping: graphic solder-mask margin mapping is not implemented"},
      {"negative width", [&] { return rect("none", -0.1); },
       "invalid native KiCad input: graphic stroke width is negative"},
      {"filled circle with outline",
       [&] {
         return circle("yes", 0.1, {1, 0});
       },
       "area:disk stroke:5"},
      {"filled circle",
       [&] {
         return circle("yes", std::nullopt, {1, 0});
       },
       "area:disk"},
      {"tiny circle",
       [&] {
         return circle("yes", 0.1, {0.0000004, 0});
       },
       "invalid native KiCad input: graphic circle radius is not positive"},
      {"silkscreen arc",
       [&] {
         return arc("F.SilkS", {0.70710678118654757, 0.70710678118654757}, {0, 1});
       },
       "arc"},
      {"copper arc",
       [&] {
         return arc("F.Cu", {0.70710678118654757, 0.70710678118654757}, {0, 1});
       },
       "stroke:2"},
      {"full-circle arc",
       [&] {
         return arc("F.SilkS", {-1, 0}, {1, 0});
       },
       "stroke:5"},
      {"locked full-circle arc",
       [&] {
         KicadPcbGraphic g = arc("F.SilkS", {-1, 0}, {1, 0});
         g.locked = true;
         return g;
       },
       "unsupported native KiCad mapping: full-circle source arc editing/options require separate "
       "source representation"},
      {"arc without mid",
       [&] {
         KicadPcbGraphic g = arc("F.SilkS", {-1, 0}, {1, 0});
         g.mid.reset();
         return g;
       },
       "invalid native KiCad input: arc source mid is absent"},
      {"curve",
       [&] {
         KicadPcbGraphic g = graphic(GraphicKind::Curve);
         g.width_present = true;
         g.width = 0.1;
         return g;
       },
       "unsupported native KiCad mapping: graphic kind Curve"},
      {"dashed rect",
       [&] {
         KicadPcbGraphic g = rect("none", 0.1);
         g.stroke_type = "dash";
         return g;
       },
       "unsupported native KiCad mapping: patterned Rect graphic stroke"},
      {"dashed line without its plot",
       [&] {
         KicadPcbGraphic g = line({0, 0}, {1, 1}, 0.2);
         g.stroke_type = "dash";
         return g;
       },
       "unsupported native KiCad mapping: patterned graphic stroke requires the native plot "
       "realization"},
      {"odd fill token", [&] { return rect("Yes", 0.1); },
       "unsupported native KiCad mapping: graphic fill Yes"},
      {"polygon on Edge.Cuts without fill is open",
       [&] {
         KicadPcbGraphic g = poly({{0, 0}, {1, 0}, {1, 1}}, std::nullopt, "Edge.Cuts");
         g.width_present = true;
         g.width = 0.1;
         return g;
       },
       "stroke:4"},
      {"plural layers",
       [&] {
         KicadPcbGraphic g = line({0, 0}, {1, 1}, 0.2);
         g.layers = std::vector<std::string>{"F.Cu", "B.Cu"};
         return g;
       },
       "unsupported native KiCad mapping: plural graphic layer selection is not mapped"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pieces_text(graphic_kind_geometry(c.make(), false, nullptr, false)), c.expected)
        << c.name;
  }

  KicadPcbGraphic dashed = line({0, 0}, {1, 1}, 0.2);
  dashed.stroke_type = "dash";
  EXPECT_EQ(pieces_text(graphic_kind_geometry(dashed, true, nullptr, false)),
            "unsupported native KiCad mapping: patterned footprint graphic stroke requires local "
            "projection support");

  const auto disk = graphic_kind_geometry(line({1, 1}, {1, 1}, 0.000003), false, nullptr, false);
  EXPECT_EQ(std::get<geom::GeomDisk2D>(std::get<geom::GeomArea2D>(disk->front())).radius, 2);
  const auto centred = graphic_kind_geometry(line({1, 1}, {1, 1}, 0.2), false, nullptr, false);
  const auto& d = std::get<geom::GeomDisk2D>(std::get<geom::GeomArea2D>(centred->front()));
  EXPECT_EQ(d.center, (geom::Coordinate2D{1'000'000, -1'000'000}));
  EXPECT_EQ(d.radius, 100'000);
}

TEST(GraphicGeometry, PatternedBoardStrokesFollowTheirPlot) {
  KicadPcbGraphic dashed = line({0, 0}, {3, 0}, 0.2);
  dashed.stroke_type = "dash";
  dashed.uuid = "g-1";
  const auto segment = [](std::int64_t x0, std::int64_t x1, std::int64_t width) {
    kicad::plot_op::Segment op;
    op.x0 = x0;
    op.y0 = 5;
    op.x1 = x1;
    op.y1 = 5;
    op.width = width;
    return kicad::FootprintPlotOp(op);
  };
  std::vector<kicad::BoardGraphicPlot> records(1);
  records[0].uuid = "g-1";
  records[0].operations = {segment(0, 10, 3), segment(20, 30, 3), segment(40, 50, 4)};
  const auto record = patterned_graphic_plot_record(dashed, records);
  ASSERT_TRUE(record && *record);
  const auto pieces = graphic_kind_geometry(dashed, false, *record, false);
  ASSERT_EQ(pieces_text(pieces), "stroke:2 stroke:2 stroke:2");
  EXPECT_EQ(std::get<geom::GeomSweptPath2D>(pieces->back()).width, 4);
  EXPECT_EQ(std::get<geom::GeomSweptPath2D>(pieces->back()).path.points.front(),
            (geom::KernelPoint{40, -5}));

  records.push_back(records.front());
  EXPECT_EQ(patterned_graphic_plot_record(dashed, records).error().to_string(),
            "invalid native KiCad input: patterned graphic g-1 has duplicate plotted records");
  EXPECT_EQ(patterned_graphic_plot_record(dashed, {}).error().to_string(),
            "invalid native KiCad input: patterned graphic g-1 has no plotted record");
  dashed.uuid.reset();
  EXPECT_EQ(patterned_graphic_plot_record(dashed, records).error().to_string(),
            "unsupported native KiCad mapping: patterned board graphic without a source UUID");
  EXPECT_EQ(*patterned_graphic_plot_record(line({0, 0}, {1, 0}, 1), records), nullptr);
}

TEST(GraphicGeometry, PathsLayersAndSimplePolygons) {
  const geom::KernelPoint a{0, 0}, b{10, 0}, c{10, 10};
  EXPECT_EQ(path_from_points({a, a, b, b, a}, true).error().to_string(),
            "invalid native KiCad input: graphic has too few distinct vertices");
  const auto closed = path_from_points({a, b, c, a}, true);
  EXPECT_EQ(closed->points.size(), 4u);
  EXPECT_EQ(closed->segs.size(), 3u);
  EXPECT_FALSE(path_from_points({a, a}, false));
  EXPECT_EQ(circle_path({std::numeric_limits<std::int64_t>::max(), 0}, 1).error().to_string(),
            "invalid native KiCad input: graphic circle extent overflow");

  LocalLayerMap layers;
  layers.emplace("B.SilkS", "silkscreen.bottom");
  layers.emplace("F.SilkS", "silkscreen.top");
  layers.emplace("Edge.Cuts", "board_outline");
  layers.emplace("Bad", "Not A Key");
  EXPECT_EQ(*local_graphic_layer_key("F.SilkS", true, layers), "silkscreen.bottom");
  EXPECT_EQ(*local_graphic_layer_key("F.SilkS", false, layers), "silkscreen.top");
  EXPECT_EQ(*local_graphic_layer_key("Edge.Cuts", true, layers), "board_outline");
  EXPECT_EQ(local_graphic_layer_key("F.Fab", true, layers).error().to_string(),
            "invalid native KiCad input: local graphic layer B.Fab is not registered");
  EXPECT_EQ(local_graphic_layer_key("Bad", false, layers).error().to_string(),
            "invalid native KiCad input: invalid canonical local graphic layer key");

  EXPECT_TRUE(is_simple_source_polygon(poly({{0, 0}, {1, 0}, {1, 1}, {0, 0}}, "yes")));
  EXPECT_FALSE(is_simple_source_polygon(poly({{0, 0}, {1, 1}, {1, 0}, {0, 1}}, "yes")));
  EXPECT_FALSE(is_simple_source_polygon(poly({{0, 0}, {1, 0}, {0, 0}, {0, 1}}, "yes")));
  KicadPcbGraphic curved = poly({{0, 0}, {1, 0}, {1, 1}}, "yes");
  curved.elements.emplace_back(kicad::pcb::PolygonArc{{1, 1}, {0.5, 1.5}, {0, 1}});
  EXPECT_FALSE(is_simple_source_polygon(curved));
  EXPECT_TRUE(is_plain_graphic(line({0, 0}, {1, 0}, 0.1)));
  KicadPcbGraphic locked = line({0, 0}, {1, 0}, 0.1);
  locked.locked = true;
  EXPECT_FALSE(is_plain_graphic(locked));
}

std::string map_text(const std::optional<pcb::JsonMap>& map) {
  base::JsonObject members;
  for (const auto& [key, value] : *map) members.emplace_back(key, value);
  return base::json_compact_text(base::JsonValue::object(std::move(members)));
}

TEST(GraphicEvidence, NativeContextAndMetadata) {
  KicadPcbGraphic locked = line({1, 2}, {3, 2}, 0.15);
  locked.locked = true;
  locked.uuid = "u-4";
  locked.stroke_type = "solid";
  const auto pieces = graphic_kind_geometry(locked, false, nullptr, false);
  const auto maps = import_graphic(locked, *pieces, 4, std::nullopt, GraphicOwner::Board, false);
  ASSERT_TRUE(maps);
  EXPECT_EQ(map_text(maps->native_ctx),
            R"({"index":4,"kind":"gr_line","lock":true,"source_cad":"kicad",)"
            R"("source_layer":"F.SilkS","stroke_kind":"solid","uuid":"u-4"})");
  EXPECT_EQ(map_text(maps->metadata),
            R"({"is_filled":false,"kicad_graphic_kind":"gr_line","kicad_stroke_width_nm":150000})");
  EXPECT_FALSE(maps->passthrough);

  KicadPcbGraphic plain = line({1, 2}, {3, 2}, std::nullopt);
  plain.fill = "yes";
  EXPECT_EQ(import_graphic(plain, {}, 0, std::nullopt, GraphicOwner::Board, false)
                ->native_ctx->at("stroke_kind")
                .as_string(),
            "default");

  // A dashed footprint line on the back side: its source points mirrored, and the pieces' digest.
  KicadPcbGraphic dashed = line({1, 2}, {3, 2}, 0.1);
  dashed.stroke_type = "dash";
  const std::vector<GraphicGeometryItem> dashes = {
      geom::GeomSweptPath2D{.path = *path_from_points({{0, 0}, {5, 0}}, false), .width = 3}};
  const auto footprint = import_graphic(dashed, dashes, 2, 7, GraphicOwner::Footprint, true);
  ASSERT_TRUE(footprint);
  EXPECT_EQ(footprint->native_ctx->at("kind").as_string(), "fp_line");
  EXPECT_EQ(footprint->native_ctx->at("footprint_index").number_text(), "7");
  EXPECT_EQ(base::json_compact_text(footprint->native_ctx->at("source_start_point_nm")),
            "[-1000000,-2000000]");
  std::vector<GraphicGeometryItem> wider = dashes;
  std::get<geom::GeomSweptPath2D>(wider[0]).width = 4;
  EXPECT_NE(*canonical_geometry_sha256(dashes), *canonical_geometry_sha256(wider));
  EXPECT_EQ(*canonical_geometry_sha256(dashes), *canonical_geometry_sha256(dashes));
  dashed.start.reset();
  EXPECT_EQ(import_graphic(dashed, dashes, 2, 7, GraphicOwner::Footprint, true).error().to_string(),
            "invalid native KiCad input: patterned graphic source start is absent");

  KicadPcbGraphic arc = graphic(GraphicKind::Arc);
  arc.mid = Point2{1.5, -2.25};
  EXPECT_EQ(base::json_compact_text(import_graphic(arc, {}, 0, 1, GraphicOwner::Footprint, true)
                                        ->native_ctx->at("mid_point_mm")),
            R"({"x":1.5,"y":-2.25})");

  KicadPcbGraphic filled = poly({{0, 0}, {1, 0}, {1, 1}}, "yes");
  const auto filled_pieces = graphic_kind_geometry(filled, false, nullptr, false);
  const auto polygon =
      import_graphic(filled, *filled_pieces, 0, std::nullopt, GraphicOwner::Board, false);
  EXPECT_EQ(base::json_compact_text(polygon->native_ctx->at("source_polygon_points_nm")),
            "[[0,0],[1000000,0],[1000000,-1000000]]");
  EXPECT_EQ(polygon->native_ctx->at("canonical_area_sha256").as_string().size(), 64u);
  KicadPcbGraphic open = poly({{0, 0}, {1, 0}, {1, 1}}, "no");
  open.width_present = true;
  open.width = 0.1;
  EXPECT_FALSE(import_graphic(open, {}, 0, std::nullopt, GraphicOwner::Board, false)
                   ->native_ctx->contains("source_polygon_points_nm"));
}

TEST(GraphicDiagnostics, LocksPatternsAndCosmeticPolygons) {
  KicadPcbGraphic copper = line({0, 0}, {1, 0}, 0.1);
  copper.layer = "F.Cu";
  copper.locked = true;
  copper.stroke_type = "dash";
  const auto both = copper_graphic_diagnostics(copper, 7, "F.Cu");
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0].code, "KICAD_COPPER_GRAPHIC_LOCK_OMITTED");
  EXPECT_EQ(both[1].code, "KICAD_COPPER_GRAPHIC_PATTERN_MATERIALIZED");
  EXPECT_EQ(both[1].outcome, pcb::PcbImportOutcome::Approximated);
  EXPECT_EQ(both[0].source_kind, "kicad.pcb.gr_line");
  EXPECT_EQ(both[0].authored_locator, "graphic:7");
  EXPECT_EQ(both[0].owner, "board");
  copper.uuid = "";
  EXPECT_EQ(copper_graphic_diagnostics(copper, 12, "F.Cu")[0].authored_locator, "graphic:12");
  copper.locked = false;
  copper.stroke_type = "solid";
  EXPECT_TRUE(copper_graphic_diagnostics(copper, 7, "F.Cu").empty());

  struct Case {
    KicadPcbGraphic g;
    bool degenerate;
  };
  KicadPcbGraphic curved = poly({{0, 0}, {1, 1}}, "yes");
  curved.elements.emplace_back(kicad::pcb::PolygonArc{{1, 1}, {2, 2}, {3, 3}});
  const std::vector<Case> cases = {
      {poly({{0, 0}, {1, 1}, {2, 2}, {0, 0}}, "yes"), true},
      {poly({{0, 0}, {1, 0}, {1, 1}}, "yes"), false},
      {poly({{0, 0}, {1, 0}, {1, 0}, {0, 0}}, "yes"), true},
      {poly({{0, 0}, {1, 0}, {1, 0}, {0, 0}}, "no"), false},
      {curved, false},
      {line({0, 0}, {1, 0}, 0.1), false},
  };
  for (const Case& c : cases) EXPECT_EQ(*is_degenerate_cosmetic_polygon(c.g, false), c.degenerate);

  KicadPcbGraphic anonymous = poly({{0, 0}, {1, 1}, {2, 2}}, "yes");
  anonymous.span = {20481, 20600};
  const auto degenerate =
      degenerate_cosmetic_polygon_diagnostic(anonymous, "kicad.pcb.gr_poly", "board", "F.SilkS");
  EXPECT_EQ(degenerate.authored_locator, "kicad.pcb.gr_poly@byte:20481");
  EXPECT_EQ(degenerate.code, "KICAD_DEGENERATE_COSMETIC_POLYGON_OMITTED");
  EXPECT_EQ(
      invalid_cosmetic_polygon_diagnostic(anonymous, "kicad.pcb.fp_poly", "footprint:x", "F.SilkS")
          .code,
      "KICAD_INVALID_COSMETIC_POLYGON_OMITTED");

  KicadPcbGraphic bow = poly({{0, 0}, {1, 1}, {1, 0}, {0, 1}}, "yes");
  EXPECT_TRUE(
      is_polygon_boundary_refusal(graphic_kind_geometry(bow, false, nullptr, false).error()));

  KicadPcbGraphic pad_shape = poly({{0, 0}, {1, 0}, {1, 1}}, std::nullopt, "F.Cu");
  pad_shape.width_present = true;
  const auto pieces = graphic_kind_geometry(pad_shape, false, nullptr, false);
  EXPECT_TRUE(*is_plain_simple_copper_polygon(pad_shape, *pieces));
  pad_shape.net = kicad::PcbNetRef{.code = 1, .name = std::nullopt};
  EXPECT_FALSE(*is_plain_simple_copper_polygon(pad_shape, *pieces));
}

}  // namespace
}  // namespace kicad_import::graphics
