#pragma once

#include <array>
#include "data_models/model_ops/geom/geom_types.hpp"

#include "cad/kicad_tobble/kicad-tobble-core/pcb/document.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/scalars.hpp"

// A board zone or rule area: layers, net, hatch, pad connection, fill settings, outlines,
// cached fills, per-layer properties, keepout restrictions and placement rules.
namespace kicad::pcb_file {

using ZonePoint = geom::FloatPoint2D;

struct TypedZonePolygon {
  std::vector<ZonePoint> points;
  sexpr::ByteSpan span;
  friend bool operator==(const TypedZonePolygon&, const TypedZonePolygon&) = default;
};

struct TypedZoneFilledPolygon {
  std::string layer;
  bool island = false;
  std::vector<ZonePoint> points;
  sexpr::ByteSpan span;
  friend bool operator==(const TypedZoneFilledPolygon&, const TypedZoneFilledPolygon&) = default;
};

struct TypedZoneLayerProperty {
  std::string layer;
  ZonePoint hatch_position;
  sexpr::ByteSpan span;
  friend bool operator==(const TypedZoneLayerProperty&, const TypedZoneLayerProperty&) = default;
};

struct TypedZoneKeepout {
  std::string tracks = "not_allowed";
  std::string vias = "not_allowed";
  std::string pads = "allowed";
  std::string copperpour = "not_allowed";
  std::string footprints = "allowed";
  // tracks, vias, pads, copperpour, footprints
  std::array<bool, 5> declared{};
  friend bool operator==(const TypedZoneKeepout&, const TypedZoneKeepout&) = default;
};

enum class ZonePlacementSourceType : std::uint8_t { Sheetname = 0, ComponentClass = 1, Group = 2 };

struct TypedZonePlacement {
  bool enabled = false;
  bool has_enabled = false;
  ZonePlacementSourceType source_type = ZonePlacementSourceType::Sheetname;
  std::string source;
  friend bool operator==(const TypedZonePlacement&, const TypedZonePlacement&) = default;
};

struct TypedZoneGeometry {
  std::vector<TypedZoneLayerProperty> layer_properties;
  std::vector<TypedZonePolygon> polygons;
  std::vector<TypedZoneFilledPolygon> filled_polygons;
};

struct TypedZone {
  sexpr::ByteSpan span;
  std::vector<std::string> layers;
  bool layers_plural = false;
  PcbNetRef net;
  std::optional<std::string> net_name_text;
  bool has_net_name_form = false;
  std::string hatch_style = "edge";
  double hatch_pitch = 0.5;
  std::optional<std::string> connect_pads_mode;
  double connect_pads_clearance = 0.5;
  bool fill_enabled = false;
  double thermal_gap = 0.5;
  double thermal_bridge_width = 0.5;
  std::optional<std::int64_t> island_removal_mode;
  std::optional<double> island_area_min;
  std::vector<std::string> unmodeled_fill_settings;
  std::vector<TypedZoneLayerProperty> layer_properties;
  std::vector<TypedZonePolygon> polygons;
  std::vector<TypedZoneFilledPolygon> filled_polygons;
  bool locked = false;
  std::optional<std::string> uuid;
  std::optional<std::string> name;
  std::int64_t priority = 0;
  double min_thickness = 0.25;
  bool filled_areas_thickness = false;
  std::optional<TypedZoneKeepout> keepout;
  std::optional<TypedZonePlacement> placement;
  friend bool operator==(const TypedZone&, const TypedZone&) = default;
};

Read<TypedZone> read_pcb_zone_form(std::string_view source, const ProjectedForm& zone,
                                   const PcbReadLimits& limits);
// The reader without the one-pass decoder of plain_items.hpp in front of it: the fallback
// for text the decoder leaves alone, and the reference it is tested against.
Read<TypedZone> read_pcb_zone_form_exact(std::string_view source, const ProjectedForm& zone,
                                         const PcbReadLimits& limits);
// Outlines, cached fills and layer properties under the zone polygon and point limits.
Read<TypedZoneGeometry> read_zone_geometry(std::string_view source, const Forms& zone_children,
                                           const PcbReadLimits& limits);
// The xy points of the first "pts" child; adds their number to `total`.
Read<std::vector<ZonePoint>> read_zone_points(std::string_view source, const Forms& children,
                                              const PcbReadLimits& limits, std::uint64_t& total);
Read<std::optional<TypedZoneKeepout>> read_zone_keepout(std::string_view source,
                                                        const Forms& zone_children,
                                                        const PcbReadLimits& limits);
Read<std::optional<TypedZonePlacement>> read_zone_placement(std::string_view source,
                                                            const Forms& zone_children,
                                                            const PcbReadLimits& limits);

}  // namespace kicad::pcb_file
