#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json_value.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/graphic.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/board_plotter_ir.hpp"
#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_error.hpp"

// One text item as the board plotter drew it, its canonical layout and style, and the small text
// rules the board text import shares with the rest of the text import.
namespace kicad_import::text {

// A KiCad render cache the plotter kept with a text: its glyph polygons in integer nanometres,
// source orientation (Y down).
struct RetainedRenderCache {
  std::string text;
  std::vector<std::vector<std::vector<geom::KernelPoint>>> polygons;
  double angle = 0;
  bool exact = false;
  bool knockout = false;
  bool non_board_frame = false;
  bool not_existing_file_cache = false;
};

// A text item in the plotter's terms: position and sizes in integer nanometres, source
// orientation; justification 0 left/top, 1 center, 2 right/bottom.
struct PlotterTextItem {
  std::string text;
  std::string colour = "#000000";
  std::string face;
  std::vector<std::string> list;
  std::optional<std::string> layer;
  std::optional<RetainedRenderCache> cache;
  std::int64_t x = 0;
  std::int64_t y = 0;
  double angle = 0;
  std::int64_t size_x = 0;
  std::int64_t size_y = 0;
  std::int64_t thickness = 0;
  bool italic = false;
  bool bold = false;
  bool multiline = false;
  bool mirror = false;
  bool knockout = false;
  std::uint8_t h_justify = 1;
  std::uint8_t v_justify = 1;
};

// The item of one plot operation of a board text plotted on `layer`. The plotter keeps only an
// existing-file cache in the board frame that matches its text and angle; the cache counts as
// exact when its angle is the text's to the last bit.
PlotterTextItem plotter_text_item(const kicad::TextPlotOp& op, std::string_view layer);

struct TextLayoutStyle {
  pcb::GfxTextLayout layout;
  pcb::GfxTextStyle style;
};

// The layout (automatic, single line or multiline, margins of the knockout box) and style
// (TrueType of the item's face) of a text item; "text has invalid size or angle" for a size
// below 1 nm or an angle that is not finite.
ImportResult<TextLayoutStyle> validate_text_metrics(const PlotterTextItem& item,
                                                    std::uint8_t line_justify,
                                                    std::uint8_t vertical_justify);

// Horizontal and vertical justification of KiCad justify tokens (center/center without any).
std::pair<std::uint8_t, std::uint8_t> parse_justify(const std::vector<std::string>& tokens);

// Whether the text holds "${".
bool contains_text_variable(std::string_view text);

// Appends the cached-multiline note once, for an item whose text breaks lines.
void note_cached_multiline_limitation(std::vector<std::string>& limitations,
                                      const PlotterTextItem& item);

// Whether a board text may be bound as authored multiline text in the stroke font.
bool qualifies_for_pcb_multiline(const kicad::pcb_file::KicadBoardText& form,
                                 const PlotterTextItem& item,
                                 const kicad::pcb_file::KicadPcbGraphic& graphic);

// The members of an evidence object as a record's map.
pcb::JsonMap evidence_object_to_metadata(base::JsonValue value);

// True when the face names KiCad's built-in stroke font: empty, or beginning "KiCad Font".
bool is_stroke_font_face(std::string_view face);

}  // namespace kicad_import::text
