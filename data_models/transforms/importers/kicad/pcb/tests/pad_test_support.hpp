#pragma once

#include <string>
#include <vector>
#include "data_models/model_ops/geom/geom_types.hpp"

#include "cad/kicad_tobble/kicad-tobble-core/pcb/footprint.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/pad.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_error.hpp"

// Small hand-made pads for the pad import tests.
namespace kicad_import::test {

inline kicad::pcb_file::TypedPad smd_pad(std::string shape, double width, double height) {
  kicad::pcb_file::TypedPad pad;
  pad.number = "1";
  pad.kind = "smd";
  pad.shape = std::move(shape);
  pad.size = {width, height};
  pad.has_layers = true;
  pad.layers = {"F.Cu", "F.Paste", "F.Mask"};
  return pad;
}

inline kicad::pcb_file::TypedPad thru_pad(std::string shape, double size, double drill) {
  kicad::pcb_file::TypedPad pad = smd_pad(std::move(shape), size, size);
  pad.kind = "thru_hole";
  pad.layers = {"*.Cu", "*.Mask"};
  pad.drill = kicad::pcb_file::TypedDrill{.oval = false, .diameter = drill};
  return pad;
}

inline kicad::pcb_file::TypedPadPrimitive polygon(std::vector<geom::FloatPoint2D> points,
                                                  std::optional<double> width,
                                                  std::optional<std::string> fill) {
  kicad::pcb_file::TypedPadPrimitive primitive;
  primitive.head = "gr_poly";
  kicad::pcb_file::primitive::Polygon shape;
  for (const geom::FloatPoint2D& p : points) shape.elements.emplace_back(p);
  primitive.geometry.points = points;
  primitive.geometry.geometry = std::move(shape);
  primitive.width = width;
  primitive.fill = std::move(fill);
  return primitive;
}

inline kicad::pcb_file::TypedPad custom_pad(double width, double height) {
  kicad::pcb_file::TypedPad pad = smd_pad("custom", width, height);
  return pad;
}

template <class T>
std::string error_text(const ImportResult<T>& result) {
  return result ? "ok" : result.error().to_string();
}

}  // namespace kicad_import::test
