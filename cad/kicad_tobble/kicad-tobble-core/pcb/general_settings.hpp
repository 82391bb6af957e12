#pragma once

#include <cstdint>
#include <string>

// The board's general settings record, apart from its reader so that the typed document can
// keep one reading of it.
namespace kicad::pcb_file {

struct PcbGeneralSettings {
  std::string generator = "pcbnew";
  std::string generator_version = "10.0";
  std::string paper = "A4";
  std::int64_t version = 20260206;
  double thickness = 1.6;
  double pad_to_mask_clearance = 0;
  double pad_to_paste_clearance = 0;
  double pad_to_paste_clearance_ratio = 0;
  bool legacy_teardrops = false;
  bool embedded_fonts = false;
  friend bool operator==(const PcbGeneralSettings&, const PcbGeneralSettings&) = default;
};

}  // namespace kicad::pcb_file
