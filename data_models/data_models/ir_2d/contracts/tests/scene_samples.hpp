#pragma once

// A generated scene that holds every node kind, every variant of every union the scene carries and
// every checked value at its edges, built in memory.

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "data_models/data_models/gfx/contracts/tests/gfx_samples.hpp"
#include "data_models/data_models/ir_2d/contracts/ir2d_records.hpp"

namespace ir2d::samples {

using gfx::samples::color;
using gfx::samples::every_code_mark;
using gfx::samples::every_text_layout;
using gfx::samples::every_text_style;
using gfx::samples::nothing;
using gfx::samples::solid;

inline Ir2DKey key(std::string text) { return Ir2DKey::try_from(std::move(text)).value(); }

inline geom::GeomBounds2D bounds(std::int64_t lo, std::int64_t hi) {
  return {.min = {lo, lo}, .max = {hi, hi}};
}

inline geom::GeomRing2D square_ring(std::int64_t half) {
  return {.points = {{-half, -half}, {half, -half}, {half, half}, {-half, half}},
          .segs = {geom::GeomPathSegmentLine{}, geom::GeomPathSegmentLine{},
                   geom::GeomPathSegmentLine{}, geom::GeomPathSegmentLine{}}};
}

// Every closed area shape, each with values the reader keeps though the geometry would refuse
// them (a zero radius, a capsule shorter than wide, five equal corners, an empty hole list).
inline std::vector<geom::GeomArea2D> every_area() {
  return {
      geom::GeomAnnulus2D{.center = {1, 2}, .inner_radius = 9, .outer_radius = 3},
      geom::GeomDisk2D{.center = {0, 0}, .radius = 0},
      geom::GeomRectangle2D{.center = {5, 5}, .height = -5, .width = 10},
      geom::GeomCapsule2D{.center = {0, 0}, .length = 2, .width = 4},
      geom::GeomRoundedRectangle2D{.center = {0, 0}, .height = 4, .radius = 9, .width = 4},
      geom::GeomChamferedRectangle2D{.center = {0, 0},
                                     .chamfer = 1,
                                     .corners = std::vector<geom::GeomRectangleCorner>(
                                         5, geom::GeomRectangleCorner::upperLeft),
                                     .height = 4,
                                     .width = 4},
      geom::GeomTrapezoid2D{.center = {0, 0}, .delta_x = -3, .delta_y = 0, .height = 4, .width = 4},
      geom::GeomPlanarRegion{.holes = std::vector<geom::GeomRing2D>{}, .outer = square_ring(10)},
      geom::GeomPlanarRegion{.holes = std::vector<geom::GeomRing2D>{square_ring(2)},
                             .outer = square_ring(10)},
  };
}

inline geom::GeomPath2D every_segment_path() {
  return {.points = {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 0}},
          .segs = {geom::GeomPathSegmentLine{},
                   geom::GeomPathSegmentCircularArc{.center = {15, 5},
                                                    .direction = geom::GeomDirection2D::clockwise,
                                                    .major_arc = true},
                   geom::GeomPathSegmentCircularArcByRadius{.radius = 7},
                   geom::GeomPathSegmentEllipticalArc{.rx = 5, .ry = 3, .x_rot = 359.5},
                   geom::GeomPathSegmentBezier{.control_points = {{1, 2}, {3, 4}, {5, 6}}}}};
}

inline Ir2DObjectLink link(bool with_occurrence) {
  Ir2DObjectLink out{
      .object_ref = Ir2DUuidV7::try_from("0190f5a2-3b4c-7d5e-8f60-718293a4b5c6").value(),
      .object_type = Ir2DObjectTypeToken::try_from("pcb.component").value(),
      .occurrence_ref = std::nullopt,
      .role = Ir2DObjectLinkRole::selectionTarget};
  if (with_occurrence) {
    out.occurrence_ref = Ir2DUuidV7::try_from("0190f5a2-3b4c-7d5e-bf60-718293a4b5c6").value();
  }
  return out;
}

// The members every node shares, filled in as far as a node kind lets them be.
template <class Node>
void fill_common(Node& node, int variant) {
  node.default_visible = variant % 2 == 0;
  node.interaction = Ir2DInteractionPolicy{
      .hit_testable = true,
      .hoverable = false,
      .pick_priority = variant % 2 == 0 ? std::numeric_limits<std::int32_t>::max()
                                        : std::numeric_limits<std::int32_t>::min(),
      .selectable = true};
  node.object_links = std::vector<Ir2DObjectLink>{link(true), link(false)};
  node.hit_geometry = std::vector<Ir2DHitGeometry>{
      Ir2DHitArea{.geometry = geom::GeomDisk2D{.center = {0, 0}, .radius = 5}},
      Ir2DHitPath{.geometry = geom::GeomArc2D{.center = {0, 0},
                                              .rx = 3,
                                              .ry = 3,
                                              .start_angle = 400,
                                              .sweep_angle = 0,
                                              .x_rot = 0}},
      Ir2DHitPoint{.point = {7, -7}}};
  node.anchors =
      std::vector<Ir2DAnchor>{Ir2DAnchor{.key = key("origin"),
                                         .object_links = std::vector<Ir2DObjectLink>{},
                                         .point = {0, 0},
                                         .role = Ir2DAnchorRole::origin},
                              Ir2DAnchor{.key = key("\xC3\xA9"),
                                         .object_links = std::nullopt,
                                         .point = {std::numeric_limits<std::int64_t>::min(),
                                                   std::numeric_limits<std::int64_t>::max()},
                                         .role = Ir2DAnchorRole::label}};
  node.xform = geom::GeomAffine2D{.a = 0, .b = 0, .c = 0, .d = 0, .tx = 1e300, .ty = -2.5};
}

inline Ir2DRealizationSelector realization(gfx::GfxRealizationAlgorithmKey algorithm) {
  return {.algorithm_key = algorithm, .generator_version = key("1")};
}

inline std::vector<Ir2DNode> leaves() {
  std::vector<Ir2DNode> out;
  int variant = 0;
  const auto areas = every_area();
  for (const geom::GeomArea2D& area : areas) {
    Ir2DAreaNode node{.anchors = std::nullopt,
                      .appearance = variant % 2 == 0 ? solid("#FFFFFFFF", 1) : nothing(),
                      .bounds = bounds(-100, 100),
                      .default_visible = std::nullopt,
                      .geometry = area,
                      .hit_geometry = std::nullopt,
                      .interaction = std::nullopt,
                      .key = key("area-" + std::to_string(variant)),
                      .object_links = std::nullopt,
                      .xform = std::nullopt};
    if (variant % 3 == 0) fill_common(node, variant);
    out.push_back(std::move(node));
    ++variant;
  }
  const gfx::GfxMarker marker{.appearance = solid("#80808080", 2),
                              .length_nm = 1,
                              .shape = gfx::GfxMarkerShape::tailFilled,
                              .width_nm = std::numeric_limits<std::int64_t>::max()};
  Ir2DPathNode path{.anchors = std::nullopt,
                    .appearance = solid("#01234567", 9),
                    .bounds = bounds(0, 50),
                    .default_visible = std::nullopt,
                    .end_marker = marker,
                    .geometry = every_segment_path(),
                    .hit_geometry = std::nullopt,
                    .interaction = std::nullopt,
                    .key = key("path"),
                    .object_links = std::nullopt,
                    .start_marker = gfx::GfxMarker{.appearance = nothing(),
                                                   .length_nm = std::nullopt,
                                                   .shape = gfx::GfxMarkerShape::arrowOpen,
                                                   .width_nm = std::nullopt},
                    .xform = std::nullopt};
  fill_common(path, 1);
  out.push_back(path);
  path.key = key("arc");
  path.geometry = geom::GeomArc2D{
      .center = {0, 0}, .rx = -1, .ry = 0, .start_angle = 720, .sweep_angle = -0.0, .x_rot = 0};
  path.end_marker = std::nullopt;
  path.start_marker = std::nullopt;
  out.push_back(std::move(path));
  const auto styles = every_text_style();
  const auto layouts = every_text_layout();
  for (std::size_t i = 0; i < styles.size(); ++i) {
    Ir2DTextNode text{.anchor = {1, 2},
                      .anchors = std::nullopt,
                      .bounds = bounds(0, 10),
                      .default_visible = std::nullopt,
                      .hit_geometry = std::nullopt,
                      .horizontal_anchor = static_cast<Ir2DTextHorizontalAnchor>(i % 3),
                      .interaction = std::nullopt,
                      .key = key("text-" + std::to_string(i)),
                      .layout = layouts[i % layouts.size()],
                      .object_links = std::nullopt,
                      .realization = realization(static_cast<gfx::GfxRealizationAlgorithmKey>(i)),
                      .style = styles[i],
                      .text = i == 0 ? "" : "R" + std::to_string(i) + " \"\xE2\x84\xA6\"\n",
                      .vertical_anchor = static_cast<Ir2DTextVerticalAnchor>(i % 4),
                      .xform = std::nullopt};
    if (i == 1) fill_common(text, 2);
    out.push_back(std::move(text));
  }
  const auto marks = every_code_mark();
  for (std::size_t i = 0; i < marks.size(); ++i) {
    Ir2DCodeMarkNode mark{
        .anchor = {-5, 5},
        .anchors = std::nullopt,
        .bounds = bounds(-20, 20),
        .code_mark = marks[i],
        .default_visible = std::nullopt,
        .hit_geometry = std::nullopt,
        .interaction = std::nullopt,
        .key = key("mark-" + std::to_string(i)),
        .object_links = std::nullopt,
        .payload = key(i == 0 ? " " : "lower case for code39 \xE2\x84\xA6"),
        .realization = realization(static_cast<gfx::GfxRealizationAlgorithmKey>(7 + i)),
        .xform = std::nullopt};
    if (i == 4) fill_common(mark, 3);
    out.push_back(std::move(mark));
  }
  Ir2DImageNode image{.anchors = std::nullopt,
                      .asset_key = key("missing-asset"),
                      .bounds = bounds(0, 1),
                      .default_visible = std::nullopt,
                      .destination = {.center = {0, 0}, .height = -1, .width = 0},
                      .hit_geometry = std::nullopt,
                      .interaction = std::nullopt,
                      .key = key("image"),
                      .object_links = std::nullopt,
                      .opacity = Ir2DOpacity{1.0},
                      .xform = std::nullopt};
  out.push_back(image);
  fill_common(image, 4);
  image.key = key("image-clear");
  image.opacity = Ir2DOpacity{-0.0};
  out.push_back(std::move(image));
  Ir2DSceneInstanceNode instance{.anchors = std::nullopt,
                                 .bounds = bounds(0, 1),
                                 .default_visible = std::nullopt,
                                 .hit_geometry = std::nullopt,
                                 .included_layer_keys = std::vector<Ir2DKey>{key("a"), key("a")},
                                 .interaction = std::nullopt,
                                 .key = key("instance"),
                                 .object_links = std::nullopt,
                                 .scene_key = key("instance"),
                                 .source_clip = areas.back(),
                                 .xform = std::nullopt};
  out.push_back(instance);
  fill_common(instance, 5);
  instance.key = key("instance-all");
  instance.included_layer_keys = std::vector<Ir2DKey>{};
  instance.source_clip = std::nullopt;
  out.push_back(std::move(instance));
  return out;
}

inline Ir2DGroupNode group(std::string name, std::vector<Ir2DNode> children) {
  return {.anchors = std::nullopt,
          .bounds = bounds(10, -10),  // kept although its maximum precedes its minimum
          .children = std::move(children),
          .clip = std::nullopt,
          .default_visible = std::nullopt,
          .hit_geometry = std::nullopt,
          .interaction = std::nullopt,
          .key = key(std::move(name)),
          .object_links = std::nullopt,
          .opacity = std::nullopt,
          .xform = std::nullopt};
}

// Every node kind, the leaves once at the top of a layer and once inside nested groups.
inline Ir2DScene every_node_scene() {
  Ir2DGroupNode inner = group("inner", leaves());
  inner.clip = every_area()[8];
  inner.opacity = Ir2DOpacity{0.0};
  fill_common(inner, 6);
  Ir2DGroupNode outer = group("outer", {std::move(inner), group("empty", {})});
  std::vector<Ir2DNode> top = leaves();
  top.push_back(std::move(outer));
  return {
      .bounds = {.min = {std::numeric_limits<std::int64_t>::min(), 0},
                 .max = {0, std::numeric_limits<std::int64_t>::max()}},
      .images =
          std::vector<Ir2DImageAsset>{{.data_base64 = Ir2DBase64::try_from("iVBORw0KGgo=").value(),
                                       .key = key("logo"),
                                       .mime_type = Ir2DImageMimeType::png},
                                      {.data_base64 = Ir2DBase64::try_from("AAAA").value(),
                                       .key = key("logo"),
                                       .mime_type = Ir2DImageMimeType::webp}},
      .key = key("scene"),
      .paint_layers = {
          Ir2DPaintLayer{
              .default_visible = true, .key = key("layer"), .name = "Top", .nodes = std::move(top)},
          Ir2DPaintLayer{
              .default_visible = std::nullopt, .key = key("layer"), .name = "", .nodes = {}},
      }};
}

}  // namespace ir2d::samples
