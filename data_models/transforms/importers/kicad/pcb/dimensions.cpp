#include "data_models/transforms/importers/kicad/pcb/dimensions.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

#include <charconv>
#include <cmath>
#include <string>
#include <utility>

#include "cad/kicad_tobble/kicad-tobble-core/fabrication/dimension_measure.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/unicode_space.hpp"
#include "data_models/model_ops/pcb/authoring/components.hpp"
#include "data_models/transforms/importers/kicad/pcb/units.hpp"

namespace kicad_import::pad_import {

namespace {

// A decimal number text (trimmed) as a finite double; none for anything else.
std::optional<double> decimal_value(std::string_view text) {
  text = kicad::trim_unicode_whitespace(text);
  if (text.empty()) return std::nullopt;
  double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size() ||
      !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

ImportStatus import_dimension(pcb::authoring::PcbBoardBuilder& board,
                              const kicad::TypedPcbDocument& document,
                              const import_hashmap::TextKeyedMap<pcb::UuidV7>& layers,
                              std::uint64_t index) {
  auto read = kicad::pcb_file::read_pcb_dimension_form(document.source, document.dimensions[index],
                                                       document.limits);
  if (!read) return std::unexpected(KicadImportError::from_source_error(std::move(read).error()));
  const kicad::pcb_file::KicadPcbDimension& form = *read;
  const bool linear = form.type == "aligned" || form.type == "orthogonal";
  if (!linear && form.type != "center" && form.type != "leader") {
    return std::unexpected(
        KicadImportError::invalid_input("portable dimension family is not supported"));
  }
  const pcb::UuidV7* layer = import_hashmap::get_by_string(layers, form.layer);
  if (!layer)
    return std::unexpected(KicadImportError::invalid_input("dimension layer does not resolve"));
  auto measured = kicad::measure_source_dimension(form);
  if (!measured)
    return std::unexpected(KicadImportError::from_source_error(std::move(measured).error()));

  pcb::authoring::BoardDimensionRequest request;
  request.object_kind =
      linear ? pcb::PcbDimensionObjectKind::dimension : pcb::PcbDimensionObjectKind::drawing;
  request.layer_ref = *layer;
  pcb::PcbBoardDimension& members = request.members;
  members.points.emplace();
  for (const geom::FloatPoint2D& point : form.witness_points) {
    auto nm = kicad::source_point_to_clamped_nm(point.x, point.y);
    if (!nm) return std::unexpected(KicadImportError::from_source_error(std::move(nm).error()));
    members.points->push_back({nm->x, -nm->y});
  }

  auto text = kicad::resolve_selected_dimension(document, index);
  if (!text) return std::unexpected(KicadImportError::from_source_error(std::move(text).error()));
  if (*text) {
    const kicad::pcb_file::KicadBoardText& t = **text;
    if (t.layer != form.layer) {
      return std::unexpected(
          KicadImportError::invalid_input("dimension text layer differs from owner layer"));
    }
    auto position = mm_point_to_nm(t.at.x, t.at.y);
    if (!position) return std::unexpected(std::move(position).error());
    auto height = mm_to_nm(t.effects.font.height);
    if (!height) return std::unexpected(std::move(height).error());
    auto width = mm_to_nm(t.effects.font.width);
    if (!width) return std::unexpected(std::move(width).error());
    members.text_position = geom::Coordinate2D{position->x, position->y};
    members.text_height_nm = *height;
    members.text_width_nm = *width;
    if (t.effects.font.thickness) {
      auto thickness = mm_to_nm(*t.effects.font.thickness);
      if (!thickness) return std::unexpected(std::move(thickness).error());
      members.text_line_width_nm = *thickness;
    }
    members.text_rotation_deg = t.at.z;
    members.text = t.text;
    members.font_name = t.effects.font.face;
    request.style = pcb::authoring::DimensionTextStyle{.font_name = t.effects.font.face,
                                                       .bold = t.effects.font.bold,
                                                       .italic = t.effects.font.italic};
  }
  const std::pair<std::optional<std::int64_t>*, double> lengths[] = {
      {&members.height_nm, form.height},
      {&members.line_width_nm, form.style.thickness},
      {&members.arrow_length_nm, form.style.arrow_length},
      {&members.extension_offset_nm, form.style.extension_offset}};
  for (const auto& [member, millimetres] : lengths) {
    auto value = mm_to_nm(millimetres);
    if (!value) return std::unexpected(std::move(value).error());
    *member = *value;
  }
  if (linear) {
    members.measured_value = *measured;
    std::optional<double> shown = *measured;
    if (form.format.override_value) shown = decimal_value(*form.format.override_value);
    members.text_value = shown;
    request.has_override_text = form.format.override_value.has_value();
    members.display_text_override = form.format.override_value;
    members.text_prefix = form.format.prefix;
    members.text_suffix = form.format.suffix;
    members.text_precision = form.format.precision;
    if (form.style.text_position_mode) {
      members.text_position_mode = std::to_string(*form.style.text_position_mode);
    }
  }
  members.arrow_position = form.style.arrow_direction;
  auto added = pcb::authoring::add_board_dimension(board, std::move(request));
  if (!added) return std::unexpected(KicadImportError::authoring(std::move(added).error()));
  return {};
}

}  // namespace

ImportStatus import_dimensions(pcb::authoring::PcbBoardBuilder& board,
                               const kicad::TypedPcbDocument& document,
                               const import_hashmap::TextKeyedMap<pcb::UuidV7>& layers) {
  if (!kicad::family::has(document.selection, kicad::family::kDimensions)) return {};
  for (std::uint64_t k = 0; k < document.dimensions.size(); ++k) {
    TARN_TRY_STATUS(import_dimension(board, document, layers, k));
  }
  return {};
}

}  // namespace kicad_import::pad_import
