#pragma once

#include <string_view>

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"

namespace pcb {

// Reads a keepout's geometry from the JSON value of its `geom` member, choosing the shape by its
// "type" alone: one of the eight filled areas, or a swept path. Fails with "shared geometry
// requires type" when the value is not an object or has no string "type", with "unknown shared
// geometry type" for any other type, and with the shape reader's message when the chosen shape
// cannot be read.
base::Result<PcbKeepoutGeometry> read_keepout_geometry_by_type(const base::JsonValue& value);

// The same, from the JSON text of the member.
base::Result<PcbKeepoutGeometry> read_keepout_geometry_by_type(std::string_view content);

}  // namespace pcb
