#include "data_models/transforms/importers/kicad/pcb/pad_artwork.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/unicode_space.hpp"
#include "data_models/model_ops/geom/affine.hpp"
#include "data_models/model_ops/geom/semantic/validate_geometry.hpp"
#include "data_models/model_ops/pcb/authoring/footprint_pads.hpp"
#include "data_models/transforms/importers/kicad/pcb/aperture_transform.hpp"
#include "data_models/transforms/importers/kicad/pcb/units.hpp"

namespace kicad_import::pads {

namespace {

constexpr double kDegree = 0.017453292519943295;

using geom::GeomAffine2D;

bool blank(const std::optional<std::string>& text) { return !text || base::is_blank(*text); }

bool mask_only_candidate(const kicad::pcb_file::TypedPad& pad) {
  if (pad.kind != "smd" || pad.shape != "custom" || !base::is_blank(pad.number)) return false;
  if (pad.net.code || !blank(pad.net.name) || !blank(pad.pinfunction) || !blank(pad.pintype)) {
    return false;
  }
  if (pad.drill || pad.layers.empty() || pad.custom.primitives.empty()) return false;
  return std::all_of(pad.layers.begin(), pad.layers.end(), [](const std::string& name) {
    return name == "F.Mask" || name == "B.Mask" || name == "*.Mask";
  });
}

KicadImportError aperture_error(const std::string& text) {
  return KicadImportError::invalid_input("custom mask aperture transform: " + text);
}

ImportResult<GeomAffine2D> aperture_transform(const PadPlacement& placement, bool mirrored) {
  if (!std::isfinite(placement.rot_deg)) {
    return std::unexpected(aperture_error("rotation angle is not finite"));
  }
  const double t = placement.rot_deg * kDegree;
  const GeomAffine2D translation{
      1, 0, 0, 1, static_cast<double>(placement.x_nm), static_cast<double>(placement.y_nm)};
  const GeomAffine2D rotation{std::cos(t), std::sin(t), -std::sin(t), std::cos(t), 0, 0};
  auto transform = geom::affine::compose(translation, rotation);
  if (transform && mirrored) transform = geom::affine::compose(*transform, {-1, 0, 0, 1, 0, 0});
  if (!transform) return std::unexpected(aperture_error(geom::fmt_affine_error(transform.error())));
  return *transform;
}

// The points of a primitive that the mask aperture carries, or nothing when it does not qualify.
std::optional<std::vector<geom::FloatPoint2D>> aperture_points(
    const kicad::pcb_file::TypedPadPrimitive& primitive) {
  if (primitive.head != "gr_poly" || !primitive.fill) return std::nullopt;
  if (*primitive.fill != "solid" && *primitive.fill != "yes") return std::nullopt;
  if (!primitive.width) return std::nullopt;
  const auto* polygon =
      std::get_if<kicad::pcb_file::primitive::Polygon>(&primitive.geometry.geometry);
  if (!polygon) return std::nullopt;
  std::vector<geom::FloatPoint2D> points;
  for (const kicad::pcb_file::PolygonElement& element : polygon->elements) {
    const auto* point = std::get_if<geom::FloatPoint2D>(&element);
    if (!point) return std::nullopt;
    points.push_back(*point);
  }
  return points;
}

}  // namespace

std::vector<std::string> expand_pad_mask_layers(const std::vector<std::string>& layers) {
  std::vector<std::string> expanded;
  for (const std::string& name : layers) {
    if (name == "*.Mask") {
      expanded.emplace_back("F.Mask");
      expanded.emplace_back("B.Mask");
    } else {
      expanded.push_back(name);
    }
  }
  return expanded;
}

KicadImportError mask_only_pad_primitive_error(const kicad::pcb_file::TypedPad& pad,
                                               std::size_t index, KicadImportError cause) {
  return KicadImportError::located("mask-only custom pad UUID " + debug_optional(pad.uuid) +
                                       ", primitive " + std::to_string(index),
                                   std::move(cause));
}

ImportResult<ArtworkOutcome> import_mask_only_custom_pad(
    pcb::authoring::PcbFootprintBuilder& footprint, const kicad::pcb_file::TypedPad& pad,
    const kicad::pcb_file::TypedFootprint& source, bool mirrored,
    const graphics::LocalLayerMap& layers) {
  if (!mask_only_candidate(pad)) return ArtworkOutcome();
  auto placement = pad_placement_from_source(pad, source.at_angle.value_or(0.0), mirrored);
  if (!placement) return std::unexpected(std::move(placement).error());
  auto transform = aperture_transform(*placement, mirrored);
  if (!transform) return std::unexpected(std::move(transform).error());
  std::vector<pcb::PcbLayerKey> keys;
  for (const std::string& name : expand_pad_mask_layers(pad.layers)) {
    auto key = graphics::local_graphic_layer_key(name, mirrored, layers);
    if (!key) return std::unexpected(std::move(key).error());
    pcb::PcbLayerKey checked = *pcb::PcbLayerKey::check_pattern(*key);
    if (std::find(keys.begin(), keys.end(), checked) == keys.end())
      keys.push_back(std::move(checked));
  }
  std::vector<geom::GeomArea2D> areas;
  for (std::size_t i = 0; i < pad.custom.primitives.size(); ++i) {
    const kicad::pcb_file::TypedPadPrimitive& primitive = pad.custom.primitives[i];
    const std::optional<std::vector<geom::FloatPoint2D>> points = aperture_points(primitive);
    if (!points) return ArtworkOutcome();
    auto width = mm_to_nm(*primitive.width);
    if (!width) return std::unexpected(std::move(width).error());
    if (*width != 0) return ArtworkOutcome();
    auto regions = graphic_polygon::bridged_areas_from_points(*points);
    if (!regions)
      return std::unexpected(mask_only_pad_primitive_error(pad, i, std::move(regions).error()));
    for (geom::GeomArea2D& region : *regions) {
      auto moved = map_aperture_area(std::move(region), *transform);
      if (!moved) return std::unexpected(std::move(moved).error());
      areas.push_back(std::move(*moved));
    }
  }
  std::uint64_t added = 0;
  for (const pcb::PcbLayerKey& key : keys) {
    for (const geom::GeomArea2D& area : areas) {
      auto id = pcb::authoring::add_footprint_graphic_area(footprint, key, area, std::nullopt,
                                                           std::nullopt, std::nullopt);
      if (!id) return std::unexpected(KicadImportError::authoring(std::move(id).error()));
      ++added;
    }
  }
  return ArtworkOutcome(added);
}

ImportResult<ArtworkOutcome> retain_mask_only_custom_pad(
    pcb::authoring::PcbFootprintBuilder& footprint, const kicad::pcb_file::TypedPad& pad,
    const kicad::pcb_file::TypedFootprint& source, bool mirrored,
    const graphics::LocalLayerMap& layers) {
  return import_mask_only_custom_pad(footprint, pad, source, mirrored, layers);
}

ImportResult<ArtworkOutcome> retain_drawing_only_pad(pcb::authoring::PcbFootprintBuilder& footprint,
                                                     const kicad::pcb_file::TypedPad& pad,
                                                     const kicad::pcb_file::TypedFootprint& source,
                                                     bool mirrored,
                                                     const graphics::LocalLayerMap& layers) {
  const bool drawing_layers =
      !pad.layers.empty() &&
      std::none_of(pad.layers.begin(), pad.layers.end(), [](const std::string& n) {
        return n.ends_with(".Cu") || n.ends_with(".Mask") || n.ends_with(".Paste");
      });
  if (!drawing_pad::is_drawing_only(pad) || pad.drill ||
      (pad.kind != "smd" && pad.kind != "connect") || !drawing_layers) {
    return ArtworkOutcome();
  }
  TARN_TRY_STATUS(drawing_pad::check_machining_qualifiers(pad));
  auto keys = drawing_pad::artwork_layer_keys(pad, mirrored, layers);
  if (!keys) return std::unexpected(std::move(keys).error());
  auto shape = pad_geometry_from_source(pad, source.at_angle.value_or(0.0), mirrored);
  if (!shape) return std::unexpected(std::move(shape).error());
  if (auto valid = geom::semantic::validate_geometry(geom::GeomValue(shape->area)); !valid) {
    return std::unexpected(
        KicadImportError::invalid_input("drawing pad geometry: " + valid.error()));
  }
  const auto transform_error = [](const geom::GeomAffineError& error) {
    return KicadImportError::invalid_input("drawing pad transform: " +
                                           geom::fmt_affine_error(error));
  };
  const double rot = shape->placement.rot_deg;
  if (!std::isfinite(rot)) {
    return std::unexpected(
        KicadImportError::invalid_input("drawing pad transform: rotation angle is not finite"));
  }
  const double t = rot * kDegree;
  auto pose = geom::affine::compose({1, 0, 0, 1, static_cast<double>(shape->placement.x_nm),
                                     static_cast<double>(shape->placement.y_nm)},
                                    {std::cos(t), std::sin(t), -std::sin(t), std::cos(t), 0, 0});
  if (!pose) return std::unexpected(transform_error(pose.error()));
  if (shape->xform) {
    auto own = geom::affine::from_carrier(*shape->xform);
    if (!own) return std::unexpected(transform_error(own.error()));
    pose = geom::affine::compose(*pose, *own);
    if (!pose) return std::unexpected(transform_error(pose.error()));
  }
  auto mapped = drawing_pad::map_area(std::move(shape->area), *pose);
  if (!mapped) return std::unexpected(std::move(mapped).error());
  if (auto valid = geom::semantic::validate_geometry(geom::GeomValue(*mapped)); !valid) {
    return std::unexpected(KicadImportError::unsupported_mapping(
        "drawing pad is not representable after integer pose rounding: " + valid.error()));
  }
  for (const pcb::PcbLayerKey& key : *keys) {
    auto id = pcb::authoring::add_footprint_graphic_area(footprint, key, *mapped, std::nullopt,
                                                         std::nullopt, std::nullopt);
    if (!id) return std::unexpected(KicadImportError::authoring(std::move(id).error()));
  }
  return ArtworkOutcome(keys->size());
}

ImportResult<pcb::authoring::PadHandle> author_imported_pad(
    pcb::authoring::PcbFootprintBuilder& footprint, PadImportResult pad) {
  auto padstack = pcb::authoring::add_footprint_padstack(footprint, std::move(pad.padstack));
  if (!padstack) return std::unexpected(KicadImportError::authoring(std::move(padstack).error()));
  auto handle = pcb::authoring::add_footprint_pad(
      footprint, *padstack,
      pcb::authoring::PadSpec{.designator = pad.designator,
                              .position = {pad.x_nm, pad.y_nm},
                              .rot_deg = pad.rot_deg,
                              .native_ctx = std::move(pad.native_ctx)});
  if (!handle) return std::unexpected(KicadImportError::authoring(std::move(handle).error()));
  if (pad.geometry.hole) {
    PadHole& hole = *pad.geometry.hole;
    auto attached = pcb::authoring::holes::attach_pad_hole(
        footprint, *handle,
        pcb::authoring::holes::HoleSpec{
            .start_layer_key = *pcb::PcbLayerKey::check_pattern("copper.top"),
            .stop_layer_key = *pcb::PcbLayerKey::check_pattern("copper.bottom"),
            .profile = std::move(hole.profile),
            .position = {pad.x_nm, pad.y_nm},
            .rot_deg = hole.rot_deg,
            .process = hole.process,
            .plating = pad.geometry.plating});
    if (!attached) return std::unexpected(KicadImportError::authoring(std::move(attached).error()));
  }
  return *handle;
}

}  // namespace kicad_import::pads

namespace kicad_import::drawing_pad {

namespace {

bool blank(const std::optional<std::string>& text) { return !text || base::is_blank(*text); }

KicadImportError transform_error(const geom::GeomAffineError& error) {
  return KicadImportError::invalid_input("drawing pad transform: " + geom::fmt_affine_error(error));
}

constexpr std::string_view kArtworkLayers[] = {
    "F.Fab",   "B.Fab",   "User.1",  "User.2",    "User.3",    "User.4",    "User.5",
    "User.6",  "User.7",  "User.8",  "User.9",    "F.SilkS",   "B.SilkS",   "F.CrtYd",
    "B.CrtYd", "F.Adhes", "B.Adhes", "Dwgs.User", "Cmts.User", "Eco1.User", "Eco2.User"};

}  // namespace

bool is_drawing_only(const kicad::pcb_file::TypedPad& pad) {
  return base::is_blank(pad.number) && !pad.net.code && blank(pad.net.name) &&
         blank(pad.pinfunction) && blank(pad.pintype) && !pad.die_length;
}

ImportStatus check_machining_qualifiers(const kicad::pcb_file::TypedPad& pad) {
  const bool qualified =
      pad.solder_mask_margin || pad.solder_paste_margin || pad.solder_paste_margin_ratio ||
      pad.clearance || pad.thermal_bridge_width || pad.thermal_bridge_angle || pad.thermal_gap ||
      pad.zone_connect || pad.teardrops || pad.backdrill || pad.tertiary_drill ||
      pad.front_post_machining || pad.back_post_machining || pad.zone_layer_connections ||
      pad.custom.padstack || pad.remove_unused_layers || pad.keep_end_layers;
  if (!qualified) return {};
  return std::unexpected(KicadImportError::unsupported_mapping(
      "drawing pad carries unmapped physical or machining qualifiers"));
}

ImportResult<std::vector<pcb::PcbLayerKey>> artwork_layer_keys(
    const kicad::pcb_file::TypedPad& pad, bool mirrored, const graphics::LocalLayerMap& layers) {
  std::vector<pcb::PcbLayerKey> keys;
  for (const std::string& name : pad.layers) {
    if (std::find(std::begin(kArtworkLayers), std::end(kArtworkLayers), name) ==
        std::end(kArtworkLayers)) {
      return std::unexpected(KicadImportError::unsupported_mapping(
          "drawing pad layer " + name + " is not admitted graphic artwork"));
    }
    std::string looked_up = name;
    if (mirrored && looked_up.starts_with("F.")) {
      looked_up[0] = 'B';
    } else if (mirrored && looked_up.starts_with("B.")) {
      looked_up[0] = 'F';
    }
    if (layers.empty() || !import_hashmap::get_by_str(layers, looked_up)) {
      return std::unexpected(KicadImportError::unsupported_mapping("drawing pad layer " + name +
                                                                   " is not registered"));
    }
    auto key = graphics::local_graphic_layer_key(name, mirrored, layers);
    if (!key) return std::unexpected(std::move(key).error());
    pcb::PcbLayerKey checked = *pcb::PcbLayerKey::check_pattern(*key);
    if (std::find(keys.begin(), keys.end(), checked) == keys.end())
      keys.push_back(std::move(checked));
  }
  return keys;
}

ImportStatus map_ring(geom::GeomRing2D& ring, const geom::GeomAffine2D& transform) {
  for (const geom::GeomPathSegment2D& segment : ring.segs) {
    if (!std::holds_alternative<geom::GeomPathSegmentLine>(segment)) {
      return std::unexpected(KicadImportError::unsupported_mapping(
          "drawing pad curved region transform is not mapped"));
    }
  }
  auto mapped = affine_rings::map_ring_points(ring, transform);
  if (!mapped) return std::unexpected(transform_error(mapped.error()));
  return {};
}

ImportResult<geom::GeomPlanarRegion> map_region(geom::GeomPlanarRegion region,
                                                const geom::GeomAffine2D& transform) {
  TARN_TRY_STATUS(map_ring(region.outer, transform));
  if (region.holes) {
    for (geom::GeomRing2D& hole : *region.holes) TARN_TRY_STATUS(map_ring(hole, transform));
  }
  return region;
}

ImportResult<geom::GeomArea2D> map_area(geom::GeomArea2D area,
                                        const geom::GeomAffine2D& transform) {
  if (const auto* disk = std::get_if<geom::GeomDisk2D>(&area)) {
    auto centre = affine_rings::map_point({disk->center.x, disk->center.y}, transform);
    if (!centre) return std::unexpected(transform_error(centre.error()));
    return geom::GeomArea2D(
        geom::GeomDisk2D{.center = {centre->x, centre->y}, .radius = disk->radius});
  }
  if (const auto* rectangle = std::get_if<geom::GeomRectangle2D>(&area)) {
    auto halved = geom::affine::compose(transform, {0.5, 0, 0, 0.5, 0, 0});
    if (!halved) return std::unexpected(transform_error(halved.error()));
    const std::int64_t w = rectangle->width;
    const std::int64_t h = rectangle->height;
    geom::GeomPlanarRegion region;
    region.outer.points = {{-w, -h}, {w, -h}, {w, h}, {-w, h}};
    region.outer.segs.assign(4, geom::GeomPathSegmentLine{});
    auto mapped = map_region(std::move(region), *halved);
    if (!mapped) return std::unexpected(std::move(mapped).error());
    return geom::GeomArea2D(std::move(*mapped));
  }
  if (auto* region = std::get_if<geom::GeomPlanarRegion>(&area)) {
    auto mapped = map_region(std::move(*region), transform);
    if (!mapped) return std::unexpected(std::move(mapped).error());
    return geom::GeomArea2D(std::move(*mapped));
  }
  return std::unexpected(KicadImportError::unsupported_mapping(
      "drawing pad analytic shape has no admitted transformed artwork mapping"));
}

}  // namespace kicad_import::drawing_pad
