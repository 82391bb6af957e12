#pragma once

#include <optional>
#include <string>
#include <vector>
#include "data_models/model_ops/geom/geom_types.hpp"

#include "cad/kicad_tobble/kicad-tobble-core/pcb/scalars.hpp"

// Drilling and machining sub-forms shared by pads and vias, and a pad's teardrop parameters.
namespace kicad::pcb_file {

// false, true, or absent when the form was not written.
using TypedTriState = std::optional<bool>;

struct TypedDrill {
  bool oval = false;
  double diameter = 0;
  std::optional<double> second_diameter{};
  geom::FloatPoint2D offset{};
  friend bool operator==(const TypedDrill&, const TypedDrill&) = default;
};

struct TypedSecondaryDrill {
  std::optional<double> size;
  std::string start_layer;
  std::string end_layer;
  sexpr::ByteSpan span;
  friend bool operator==(const TypedSecondaryDrill&, const TypedSecondaryDrill&) = default;
};

struct TypedPostMachining {
  std::string kind;
  std::optional<double> size;
  std::optional<double> depth;
  std::optional<double> angle;
  sexpr::ByteSpan span;
  friend bool operator==(const TypedPostMachining&, const TypedPostMachining&) = default;
};

struct TypedZoneLayerConnections {
  std::vector<std::string> layers;
  sexpr::ByteSpan span;
  friend bool operator==(const TypedZoneLayerConnections&,
                         const TypedZoneLayerConnections&) = default;
};

struct TypedTeardrops {
  std::optional<double> best_length_ratio;
  std::optional<double> max_length;
  std::optional<double> best_width_ratio;
  std::optional<double> max_width;
  TypedTriState curved_edges;
  std::optional<double> filter_ratio;
  TypedTriState enabled;
  TypedTriState allow_two_segments;
  TypedTriState prefer_zone_connections;
  sexpr::ByteSpan span;
  friend bool operator==(const TypedTeardrops&, const TypedTeardrops&) = default;
};

using KicadPadDrill = TypedDrill;
using KicadBackdrill = TypedSecondaryDrill;
using KicadPostMachining = TypedPostMachining;
using KicadZoneLayerConnections = TypedZoneLayerConnections;
using KicadTeardropParams = TypedTeardrops;

// The first "drill" child: [oval] diameter [second diameter] and an optional offset; a drill
// without a number is no drill.
Read<std::optional<TypedDrill>> read_pad_drill_form(std::string_view source, const Forms& children,
                                                    const PcbReadLimits& limits);
// "backdrill" or "tertiary_drill".
Read<std::optional<TypedSecondaryDrill>> read_backdrill_form(std::string_view source,
                                                             const Forms& children,
                                                             std::string_view head,
                                                             const PcbReadLimits& limits);
// "front_post_machining" or "back_post_machining"; no kind word gives none.
Read<std::optional<TypedPostMachining>> read_post_machining_form(std::string_view source,
                                                                 const Forms& children,
                                                                 std::string_view head,
                                                                 const PcbReadLimits& limits);
Read<std::optional<TypedZoneLayerConnections>> read_zone_layer_connections(
    std::string_view source, const Forms& children, const PcbReadLimits& limits);
// No child absent; no value true; "1", "true", "yes" in any case true; else false.
Read<TypedTriState> read_child_tristate_flag(std::string_view source, const Forms& children,
                                             std::string_view head);
// Parameters written as child forms or as bare name and value atoms; the child form wins.
Read<std::optional<TypedTeardrops>> read_pad_teardrops_form(std::string_view source,
                                                            const Forms& children,
                                                            const PcbReadLimits& limits);

std::string ascii_lower(std::string_view text);

// The names other readers use for the same sub-form readers.
inline Read<std::optional<TypedDrill>> read_drill_form(std::string_view source,
                                                       const Forms& children,
                                                       const PcbReadLimits& limits) {
  return read_pad_drill_form(source, children, limits);
}
inline Read<std::optional<TypedSecondaryDrill>> read_secondary_drill_form(
    std::string_view source, const Forms& children, std::string_view head,
    const PcbReadLimits& limits) {
  return read_backdrill_form(source, children, head, limits);
}
inline Read<std::optional<TypedTeardrops>> read_teardrops_form(std::string_view source,
                                                               const Forms& children,
                                                               const PcbReadLimits& limits) {
  return read_pad_teardrops_form(source, children, limits);
}
inline Read<TypedTriState> read_optional_yes_no_form(std::string_view source, const Forms& children,
                                                     std::string_view head) {
  return read_child_tristate_flag(source, children, head);
}

}  // namespace kicad::pcb_file
