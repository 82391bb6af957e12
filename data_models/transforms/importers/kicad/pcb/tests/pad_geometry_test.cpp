#include <gtest/gtest.h>
#include "data_models/model_ops/geom/geom_types.hpp"

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "data_models/model_ops/geom/semantic/validate_geometry.hpp"
#include "data_models/transforms/importers/kicad/pcb/pad_custom.hpp"
#include "data_models/transforms/importers/kicad/pcb/pad_geometry.hpp"
#include "data_models/transforms/importers/kicad/pcb/tests/pad_test_support.hpp"

namespace kicad_import::pads {
namespace {

using kicad::pcb_file::TypedPad;
using test::smd_pad;
using test::thru_pad;

// A compact text of an area: its kind and dimensions.
std::string area_text(const geom::GeomArea2D& area) {
  return std::visit(
      [](const auto& s) -> std::string {
        using T = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<T, geom::GeomDisk2D>) {
          return "disk " + std::to_string(s.radius);
        } else if constexpr (std::is_same_v<T, geom::GeomRectangle2D>) {
          return "rect " + std::to_string(s.width) + "x" + std::to_string(s.height);
        } else if constexpr (std::is_same_v<T, geom::GeomCapsule2D>) {
          return "capsule " + std::to_string(s.length) + "x" + std::to_string(s.width);
        } else if constexpr (std::is_same_v<T, geom::GeomRoundedRectangle2D>) {
          return "rounded " + std::to_string(s.width) + "x" + std::to_string(s.height) + " r" +
                 std::to_string(s.radius);
        } else if constexpr (std::is_same_v<T, geom::GeomChamferedRectangle2D>) {
          std::string corners;
          for (geom::GeomRectangleCorner c : s.corners) corners += " " + std::to_string(int(c));
          return "chamfered " + std::to_string(s.chamfer) + corners;
        } else if constexpr (std::is_same_v<T, geom::GeomTrapezoid2D>) {
          return "trapezoid dx" + std::to_string(s.delta_x) + " dy" + std::to_string(s.delta_y);
        } else if constexpr (std::is_same_v<T, geom::GeomPlanarRegion>) {
          return "region " + std::to_string(s.outer.points.size()) + (s.holes ? " holes" : "");
        } else {
          return "other";
        }
      },
      area);
}

std::string xform_text(const std::optional<geom::GeomAffine2D>& t) {
  if (!t) return "-";
  const auto n = [](double v) {
    std::ostringstream out;
    out << v;
    return out.str();
  };
  return n(t->a) + "," + n(t->b) + "," + n(t->c) + "," + n(t->d) + "," + n(t->tx) + "," + n(t->ty);
}

TEST(PadPlacement, RotationIsReducedBySymmetryAndMirroring) {
  struct Case {
    const char* name;
    TypedPad pad;
    double footprint_angle;
    bool mirrored;
    double rot;
  };
  TypedPad offset_rect = thru_pad("rect", 1, 0.5);
  offset_rect.at.angle = 270;
  offset_rect.drill->offset = {0.1, 0};
  TypedPad rect = smd_pad("rect", 1, 0.5);
  rect.at.angle = 270;
  TypedPad circle = smd_pad("circle", 1, 1);
  circle.at.angle = -30;
  TypedPad custom = smd_pad("custom", 1, 1);
  custom.at.angle = -30;
  TypedPad tilted = smd_pad("rect", 1, 0.5);
  tilted.at.angle = 30;
  TypedPad trapezoid = smd_pad("trapezoid", 1, 1);
  trapezoid.at.angle = 200;
  trapezoid.rect_delta = geom::FloatPoint2D{0.1, 0};
  TypedPad opposite = smd_pad("roundrect", 1, 1);
  opposite.at.angle = 200;
  opposite.chamfer = {"top_left", "bottom_right"};
  TypedPad single = opposite;
  single.chamfer = {"top_left"};
  const std::vector<Case> cases = {
      {"rect at 270 in a footprint at 90", rect, 90, false, 0},
      {"the same with a drill offset", offset_rect, 90, false, 180},
      {"circle at -30", circle, 0, false, 150},
      {"custom at -30", custom, 0, false, 330},
      {"mirrored rect at 30", tilted, 0, true, 150},
      {"tapered trapezoid keeps a full turn", trapezoid, 0, false, 200},
      {"opposite chamfers keep a half turn", opposite, 0, false, 20},
      {"one chamfer keeps a full turn", single, 0, false, 200},
  };
  for (const Case& c : cases) {
    const auto placement = pad_placement_from_source(c.pad, c.footprint_angle, c.mirrored);
    ASSERT_TRUE(placement) << c.name;
    EXPECT_EQ(placement->rot_deg, c.rot) << c.name;
  }
  TypedPad placed = smd_pad("rect", 1, 1);
  placed.at = {1.5, 2.0, 0};
  const auto mirrored = pad_placement_from_source(placed, 0, true);
  EXPECT_EQ(mirrored->x_nm, -1'500'000);
  EXPECT_EQ(mirrored->y_nm, -2'000'000);
  EXPECT_EQ(test::error_text(pad_placement_from_source(placed, std::nan(""), false)),
            "invalid native KiCad input: pad or footprint angle is not finite");
}

TEST(PadLand, ShapesTransformsAndRefusals) {
  struct Case {
    const char* name;
    std::function<void(TypedPad&)> edit;
    bool mirrored;
    std::string area;
    std::string xform;
  };
  const auto shape = [](std::string s, double w, double h) {
    return [=](TypedPad& p) {
      p.shape = s;
      p.size = {w, h};
    };
  };
  const auto roundrect = [](std::optional<double> rratio, std::optional<double> cratio,
                            std::vector<std::string> corners) {
    return [=](TypedPad& p) {
      p.shape = "roundrect";
      p.size = {1.0, 0.6};
      p.roundrect_rratio = rratio;
      p.chamfer_ratio = cratio;
      p.chamfer = corners;
    };
  };
  const std::vector<Case> cases = {
      {"roundrect default ratio", roundrect({}, {}, {}), false, "rounded 1000000x600000 r150000",
       "-"},
      {"roundrect ratio 0", roundrect(0, {}, {}), false, "rect 1000000x600000", "-"},
      {"roundrect ratio 0.6", roundrect(0.6, {}, {}), false,
       "invalid native KiCad input: pad corner ratio must be within 0..=0.5", ""},
      {"rounded and chamfered", roundrect({}, {}, {"top_left", "bottom_right"}), false,
       "unsupported native KiCad mapping: pad with mixed rounded and chamfered corners", ""},
      {"chamfered only", roundrect(0, {}, {"top_left", "bottom_right"}), false,
       "chamfered 120000 0 2", "-"},
      {"four corners with chamfer 0",
       roundrect(0.25, 0, {"top_left", "top_right", "bottom_left", "bottom_right"}), false,
       "rect 1000000x600000", "-"},
      {"unknown corner", roundrect(0, {}, {"middle"}), false,
       "invalid native KiCad input: unknown pad chamfer corner \"middle\"", ""},
      {"repeated corner", roundrect(0, {}, {"top_left", "top_left"}), false,
       "invalid native KiCad input: duplicate pad chamfer corner", ""},
      {"one chamfer mirrors", roundrect(0, {}, {"top_left"}), true, "chamfered 120000 0",
       "-1,0,0,1,0,0"},
      {"symmetric chamfers do not", roundrect(0, {}, {"top_left", "top_right"}), true,
       "chamfered 120000 0 1", "-"},
      {"wide oval", shape("oval", 2, 1), false, "capsule 2000000x1000000", "-"},
      {"tall oval turns", shape("oval", 1, 2), false, "capsule 2000000x1000000",
       "6.12323e-17,1,-1,6.12323e-17,0,0"},
      {"round oval", shape("oval", 1, 1), false, "disk 500000", "-"},
      {"unequal circle", shape("circle", 1, 0.9), false,
       "invalid native KiCad input: circular pad has unequal dimensions", ""},
      {"trapezoid delta",
       [](TypedPad& p) {
         p.shape = "trapezoid";
         p.rect_delta = geom::FloatPoint2D{0.2, 0};
       },
       false, "trapezoid dx0 dy200000", "-"},
      {"mirrored trapezoid",
       [](TypedPad& p) {
         p.shape = "trapezoid";
         p.rect_delta = geom::FloatPoint2D{0, 0.2};
       },
       true, "trapezoid dx200000 dy0", "-1,0,0,1,0,0"},
      {"two deltas",
       [](TypedPad& p) {
         p.shape = "trapezoid";
         p.rect_delta = geom::FloatPoint2D{0.1, 0.1};
       },
       false, "unsupported native KiCad mapping: trapezoid pad with two nonzero deltas", ""},
      {"chamfer on a rect", [](TypedPad& p) { p.chamfer = {"top_left"}; }, false,
       "unsupported native KiCad mapping: chamfer corners on a non-roundrect pad", ""},
      {"unknown shape", [](TypedPad& p) { p.shape = "star"; }, false,
       "unsupported native KiCad mapping: pad shape \"star\"", ""},
      {"too thin", shape("rect", 0.0000004, 1), false,
       "invalid native KiCad input: pad width must be positive at nm precision", ""},
  };
  for (const Case& c : cases) {
    TypedPad pad = smd_pad("rect", 1, 1);
    c.edit(pad);
    const auto land = pad_land_shape(pad, 0, 0, c.mirrored);
    if (!land) {
      EXPECT_EQ(land.error().to_string(), c.area) << c.name;
      continue;
    }
    EXPECT_EQ(area_text(land->area), c.area) << c.name;
    EXPECT_EQ(xform_text(land->xform), c.xform) << c.name;
  }
  const TypedPad rect = smd_pad("rect", 1, 1);
  EXPECT_EQ(xform_text(pad_land_shape(rect, 0.5, 0.25, false)->xform), "1,0,0,1,500000,-250000");
  EXPECT_EQ(xform_text(pad_land_shape(rect, 0.5, 0.25, true)->xform), "1,0,0,1,-500000,-250000");
}

TEST(PadDrill, CutsHolesAndPlating) {
  struct Case {
    const char* name;
    double width;
    std::optional<double> height;
    bool oval;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"round drill", 0.8, {}, false, "drill 800000 mechanical, round 400000 at 0"},
      {"round oval drill", 0.8, 0.8, true, "drill 800000 milled, round 400000 at 0"},
      {"wide slot", 1.2, 0.8, true, "slot 1200000/800000 at 0, sweep 200000 at 0"},
      {"tall slot", 0.8, 1.2, true, "slot 1200000/800000 at 90, sweep 200000 at 90"},
      {"unequal round drill", 0.8, 1.2, false,
       "invalid native KiCad input: round drill has unequal dimensions"},
  };
  for (const Case& c : cases) {
    TypedPad pad = thru_pad("circle", 2, c.width);
    pad.drill->second_diameter = c.height;
    pad.drill->oval = c.oval;
    const auto geometry = pad_geometry_from_source(pad, 0, false);
    if (!geometry) {
      EXPECT_EQ(geometry.error().to_string(), c.expected) << c.name;
      continue;
    }
    std::string text;
    if (const auto* drill = std::get_if<pcb::authoring::DrillCutRequest>(&*geometry->cut)) {
      text = "drill " + std::to_string(drill->dia_nm) +
             (drill->process == pcb::PcbHoleProcess::milled ? " milled" : " mechanical");
    } else {
      const auto& slot = std::get<pcb::authoring::SlotCutRequest>(*geometry->cut);
      text = "slot " + std::to_string(slot.length_nm) + "/" +
             std::to_string(slot.tool_diameter_nm) + " at " + std::to_string(int(slot.rot_deg));
    }
    if (const auto* round = std::get_if<pcb::PcbRoundHoleProfile>(&geometry->hole->profile)) {
      text += ", round " + std::to_string(round->geom.radius);
    } else {
      const auto& sweep = std::get<pcb::PcbSlotHoleProfile>(geometry->hole->profile).geom;
      text += ", sweep " + std::to_string(sweep.path.points[1].x);
    }
    text += " at " + std::to_string(int(geometry->hole->rot_deg));
    EXPECT_EQ(text, c.expected) << c.name;
    EXPECT_EQ(geometry->plating, pcb::PcbHolePlating::plated);
  }
  TypedPad npth = thru_pad("circle", 1, 1);
  npth.kind = "np_thru_hole";
  EXPECT_EQ(pad_geometry_from_source(npth, 0, false)->plating, pcb::PcbHolePlating::nonPlated);
  EXPECT_FALSE(pad_geometry_from_source(smd_pad("rect", 1, 1), 0, false)->cut);
}

TEST(CustomPadLand, AnchorAndPrimitivesUniteIntoOneRegion) {
  using test::polygon;
  const std::vector<geom::FloatPoint2D> overlapping = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const std::vector<geom::FloatPoint2D> far = {{5, 5}, {6, 5}, {6, 6}, {5, 6}};
  struct Case {
    const char* name;
    std::function<void(TypedPad&)> edit;
    std::string expected;
  };
  const auto anchor = [](std::string a) {
    return [=](TypedPad& p) {
      p.custom.options.emplace();
      p.custom.options->anchor = a;
    };
  };
  const auto add = [](kicad::pcb_file::TypedPadPrimitive primitive) {
    return [=](TypedPad& p) { p.custom.primitives.push_back(primitive); };
  };
  kicad::pcb_file::TypedPadPrimitive line = polygon(overlapping, 0, "yes");
  line.head = "gr_line";
  kicad::pcb_file::TypedPadPrimitive arc = polygon(overlapping, 0, "yes");
  std::get<kicad::pcb_file::primitive::Polygon>(arc.geometry.geometry)
      .elements.push_back(kicad::pcb_file::PolygonArc{{0, 0}, {1e300, 0}, {2, 2}});
  kicad::pcb_file::TypedPadPrimitive incomplete = polygon(overlapping, 0, "yes");
  incomplete.geometry.geometry = kicad::pcb_file::primitive::Unsupported{};
  std::vector<geom::FloatPoint2D> closed = overlapping;
  closed.push_back(closed.front());
  const std::vector<Case> cases = {
      {"bare circular anchor", [](TypedPad&) {}, "region"},
      {"filled square on the anchor", add(polygon(overlapping, 0, "yes")), "region"},
      {"closing repeat is dropped", add(polygon(closed, 0, "solid")), "region"},
      {"outline stroke only", add(polygon(overlapping, 0.1, "no")), "region"},
      {"far square", add(polygon(far, 0, "yes")),
       "unsupported native KiCad mapping: custom pad composition yields 2 connected regions; one "
       "padstack land area is required"},
      {"unequal circular anchor",
       [](TypedPad& p) {
         p.size = {1.0, 0.8};
       },
       "unsupported native KiCad mapping: custom circular anchor with unequal dimensions"},
      {"rect anchor of unequal sides",
       [](TypedPad& p) {
         p.size = {1.0, 0.8};
         p.custom.options.emplace();
         p.custom.options->anchor = "rect";
       },
       "region"},
      {"oval anchor", anchor("oval"),
       "unsupported native KiCad mapping: unsupported custom pad anchor Some(\"oval\")"},
      {"line primitive", add(line),
       "unsupported native KiCad mapping: custom-pad primitive \"gr_line\" has no public typed "
       "geometry"},
      {"incomplete polygon", add(incomplete),
       "unsupported native KiCad mapping: custom polygon has incomplete typed source geometry"},
      {"arc before any conversion", add(arc),
       "unsupported native KiCad mapping: custom polygon arc mapping is not implemented; refusing "
       "chord-only geometry"},
      {"two distinct points", add(polygon({{0, 0}, {1, 0}, {1, 0}, {0, 0}}, 0, "yes")),
       "unsupported native KiCad mapping: custom pad requires simple polygon primitives: "},
      {"no fill", add(polygon(overlapping, 0, std::nullopt)),
       "unsupported native KiCad mapping: custom polygon fill is missing or ambiguous in the "
       "public source API"},
      {"odd fill", add(polygon(overlapping, 0, "hatch")),
       "unsupported native KiCad mapping: custom polygon fill \"hatch\""},
      {"no width", add(polygon(overlapping, std::nullopt, "yes")),
       "unsupported native KiCad mapping: custom polygon stroke width is missing or unexposed in "
       "the public source API"},
      {"negative width", add(polygon(overlapping, -0.1, "yes")),
       "invalid native KiCad input: custom polygon width must be finite and nonnegative"},
      {"neither fill nor stroke", add(polygon(overlapping, 0, "no")),
       "unsupported native KiCad mapping: custom polygon has neither fill nor positive stroke"},
  };
  for (const Case& c : cases) {
    TypedPad pad = test::custom_pad(1.0, 1.0);
    c.edit(pad);
    const auto area = pad_custom::import_custom_pad_primitives(pad);
    if (!area) {
      // The simple-polygon message ends in the kernel's own words.
      EXPECT_TRUE(area.error().to_string().starts_with(c.expected))
          << c.name << ": " << area.error().to_string();
      continue;
    }
    EXPECT_EQ(c.expected, "region") << c.name;
    ASSERT_TRUE(std::holds_alternative<geom::GeomPlanarRegion>(*area)) << c.name;
    EXPECT_TRUE(geom::semantic::validate_geometry(geom::GeomValue(*area))) << c.name;
  }
}

TEST(CustomPadLand, TheBareAnchorDiskStaysWithinOneNanometre) {
  const auto area = pad_custom::import_custom_pad_primitives(test::custom_pad(1.0, 1.0));
  ASSERT_TRUE(area);
  const auto& region = std::get<geom::GeomPlanarRegion>(*area);
  for (const geom::KernelPoint& p : region.outer.points) {
    const double r = std::hypot(double(p.x), double(p.y));
    EXPECT_LE(std::fabs(r - 500'000.0), 1.0 + 1e-6);
  }
  // A custom pad always gets a transform, even the identity.
  const auto land = pad_land_shape(test::custom_pad(1.0, 1.0), 0, 0, false);
  ASSERT_TRUE(land);
  EXPECT_EQ(xform_text(land->xform), "1,0,0,1,0,0");
}

}  // namespace
}  // namespace kicad_import::pads
