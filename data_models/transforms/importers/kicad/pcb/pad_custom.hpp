#pragma once

#include <span>
#include <vector>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/pad.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_error.hpp"

// A custom pad's land: its anchor shape united with its straight-edged polygon primitives into
// exactly one filled region in the pad's own frame (flattened within 1 nm). Anything else the
// canonical land cannot carry is refused as an unsupported mapping, never approximated.
namespace kicad_import::pad_custom {

ImportResult<geom::GeomArea2D> import_custom_pad_primitives(const kicad::pcb_file::TypedPad& pad);

}  // namespace kicad_import::pad_custom

namespace kicad_import {

// KiCad points (millimetres, Y down) as canonical points in place, in order, stopping at the first
// that fails; `out` holds the points converted before it.
ImportStatus kicad_points_to_nm(std::span<const geom::FloatPoint2D> points,
                                std::vector<geom::KernelPoint>& out);

// The same into a new list; nothing on failure.
ImportResult<std::vector<geom::KernelPoint>> collect_kicad_points_nm(
    std::span<const geom::FloatPoint2D> points);

}  // namespace kicad_import
