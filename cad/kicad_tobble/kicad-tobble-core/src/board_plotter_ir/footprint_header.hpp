#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/cursor.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/limits.hpp"

// The footprint fields the plotter works with, read from a footprint form's own children
// (placement, mask margin, identity and the fields it names).
namespace kicad {

struct FootprintHeader {
  std::optional<double> x;
  std::optional<double> y;
  std::optional<double> angle;
  std::optional<double> solder_mask_margin;
  std::string library_link;
  std::optional<std::string> descr;
  std::optional<std::string> tags;
  std::vector<std::string> attributes;
  std::optional<std::string> reference;
  std::optional<std::string> value;
  std::optional<std::string> layer;
  std::optional<std::string> uuid;
  bool locked = false;
};

pcb::Read<FootprintHeader> read_footprint_header(std::string_view source,
                                                 const sexpr::ProjectedForm& footprint,
                                                 const PcbReadLimits& limits);

}  // namespace kicad
