#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>
#include "data_models/model_ops/geom/geom_types.hpp"

#include "cad/kicad_tobble/kicad-tobble-core/src/plotter_ir/stroke_dash.hpp"

// The drawing operations of pads, holes and board graphics, in integer nanometres of the
// board frame (y down).
namespace kicad {

namespace plot_op {

// A round hole, or a round drawn item.
struct Circle {
  std::optional<std::int64_t> solder_mask_margin;
  std::optional<std::int64_t> size_x;
  std::optional<std::int64_t> size_y;
  std::vector<std::string> layers;
  std::optional<std::string> layer;
  std::optional<std::string> hole_kind;
  std::optional<std::string> text_a;
  std::optional<std::string> text_b;
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t diameter = 0;
  std::int64_t width = 0;
  bool fill = false;
  std::optional<PlotStrokeType> stroke;
  friend bool operator==(const Circle&, const Circle&) = default;
};

struct Segment {
  std::optional<std::int64_t> solder_mask_margin;
  std::optional<std::int64_t> size_x;
  std::optional<std::int64_t> size_y;
  std::vector<std::string> layers;
  std::optional<std::string> layer;
  std::optional<std::string> hole_kind;
  std::int64_t x0 = 0;
  std::int64_t y0 = 0;
  std::int64_t x1 = 0;
  std::int64_t y1 = 0;
  std::int64_t width = 0;
  friend bool operator==(const Segment&, const Segment&) = default;
};

struct Arc {
  std::string layer;
  std::optional<std::string> text_a;
  std::optional<std::string> text_b;
  geom::KernelPoint start;
  geom::KernelPoint mid;
  geom::KernelPoint end;
  std::int64_t width = 0;
  bool fill = false;
  std::optional<PlotStrokeType> stroke;
  friend bool operator==(const Arc&, const Arc&) = default;
};

// Every pad shape carries its layers, centre and clamped mask margin.
struct PadCommon {
  std::vector<std::string> layers;
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t solder_mask_margin = 0;
  friend bool operator==(const PadCommon&, const PadCommon&) = default;
};

struct CirclePad {
  PadCommon pad;
  std::int64_t diameter = 0;
  friend bool operator==(const CirclePad&, const CirclePad&) = default;
};

struct OvalPad {
  PadCommon pad;
  std::int64_t size_x = 0;
  std::int64_t size_y = 0;
  double angle = 0;
  friend bool operator==(const OvalPad&, const OvalPad&) = default;
};

struct RectPad {
  PadCommon pad;
  std::int64_t size_x = 0;
  std::int64_t size_y = 0;
  double angle = 0;
  friend bool operator==(const RectPad&, const RectPad&) = default;
};

struct RoundRectPad {
  PadCommon pad;
  std::int64_t size_x = 0;
  std::int64_t size_y = 0;
  std::int64_t corner_radius = 0;
  double angle = 0;
  friend bool operator==(const RoundRectPad&, const RoundRectPad&) = default;
};

// Rings relative to the centre, unrotated.
struct PolygonPad {
  PadCommon pad;
  std::vector<std::vector<geom::KernelPoint>> rings;
  std::optional<std::vector<std::int64_t>> ring_widths;
  std::optional<std::string> anchor;
  std::int64_t size_x = 0;
  std::int64_t size_y = 0;
  double angle = 0;
  friend bool operator==(const PolygonPad&, const PolygonPad&) = default;
};

struct TrapezoidPad {
  PadCommon pad;
  std::int64_t size_x = 0;
  std::int64_t size_y = 0;
  std::array<geom::KernelPoint, 4> corners{};
  double angle = 0;
  friend bool operator==(const TrapezoidPad&, const TrapezoidPad&) = default;
};

}  // namespace plot_op

using FootprintPlotOp =
    std::variant<plot_op::Circle, plot_op::Segment, plot_op::Arc, plot_op::CirclePad,
                 plot_op::OvalPad, plot_op::RectPad, plot_op::RoundRectPad, plot_op::PolygonPad,
                 plot_op::TrapezoidPad>;

// True for the pad copper shape variants.
bool is_pad_shape_op(const FootprintPlotOp& op);

}  // namespace kicad
