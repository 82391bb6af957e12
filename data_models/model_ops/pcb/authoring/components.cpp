#include "data_models/model_ops/pcb/authoring/components.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <unordered_set>
#include <utility>

#include "base/unicode_space.hpp"

namespace pcb::authoring {

namespace {

// A text in double quotes with backslash escapes for quotes, backslashes and control characters.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out.push_back('\\');
      out.push_back(ch);
    } else if (ch == '\n') {
      out += "\\n";
    } else if (ch == '\r') {
      out += "\\r";
    } else if (ch == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7f) {
      char buffer[12];
      std::snprintf(buffer, sizeof buffer, "\\u{%x}", byte);
      out += buffer;
    } else {
      out.push_back(ch);
    }
  }
  out.push_back('"');
  return out;
}

std::unexpected<BoardAuthoringError> about(BoardAuthoringError::Kind kind, const UuidV7& id) {
  return std::unexpected(BoardAuthoringError::about(kind, id));
}

bool layer_registered(const PcbBoardBuilder& board, const UuidV7& id) {
  const auto& registry = board.board.construction.layer_registry;
  if (!registry) return false;
  for (const PcbLayerDefinition& layer : *registry) {
    if (layer.id == id) return true;
  }
  return false;
}

}  // namespace

base::Status check_footprint_parameter_keys(
    const std::optional<std::vector<PcbParameter>>& parameters) {
  if (!parameters) return {};
  std::set<std::string_view> seen;
  for (std::size_t i = 0; i < parameters->size(); ++i) {
    const std::string& key = (*parameters)[i].key;
    if (base::is_blank(key)) {
      return base::fail("footprint parameter key at index " + std::to_string(i) + " is blank");
    }
    if (!seen.insert(key).second) {
      return base::fail("duplicate exact footprint parameter key " + quoted(key));
    }
  }
  return {};
}

AuthoringStatus register_footprint_definition(PcbBoardBuilder& board,
                                              PcbFootprintDefinition definition) {
  if (!check_footprint_parameter_keys(definition.parameters)) {
    return std::unexpected(BoardAuthoringError::refused(
        "footprint parameter keys must be nonblank and unique by exact comparison"));
  }
  if (board.footprint_position(definition.id)) {
    return about(BoardAuthoringError::Kind::FootprintAlreadyRegistered, definition.id);
  }
  board.append_footprint(std::move(definition));
  return {};
}

AuthoringResult<UuidV7> register_component(PcbBoardBuilder& board,
                                           ComponentRegistration registration) {
  if (!std::isfinite(registration.rotation)) {
    return std::unexpected(BoardAuthoringError::non_finite_rotation());
  }
  const std::optional<std::size_t> footprint = board.footprint_position(registration.footprint_ref);
  if (!footprint) {
    return about(BoardAuthoringError::Kind::FootprintNotRegistered, registration.footprint_ref);
  }
  const PcbFootprintDefinition& definition = (*board.board.footprints)[*footprint];
  std::unordered_set<UuidV7, UuidHash> definition_pads;
  if (definition.pads) {
    for (const PcbLocalPad& pad : *definition.pads) definition_pads.insert(pad.id);
  }
  std::map<std::string, PcbPadNetAssignment> assignments;
  for (const auto& [pad, net] : registration.pad_nets) {
    if (!definition_pads.contains(pad)) {
      return about(BoardAuthoringError::Kind::PadNotInFootprint, pad);
    }
    if (net.net && !board.net_position(*net.net)) {
      return about(BoardAuthoringError::Kind::NetNotRegistered, *net.net);
    }
    if (!assignments.emplace(pad.format_lower_hyphenated(), PcbPadNetAssignment{net}).second) {
      return about(BoardAuthoringError::Kind::PadAssignedTwice, pad);
    }
  }
  const UuidV7 id = board.allocator().next();
  PcbComponent component{.footprint = definition.name,
                         .footprint_ref = registration.footprint_ref,
                         .id = id,
                         .placement_side = registration.side,
                         .refdes = std::move(registration.refdes),
                         .rotation = registration.rotation,
                         .x = registration.x,
                         .y = registration.y};
  if (!assignments.empty()) component.pad_net_assignments = std::move(assignments);
  board.append_component(std::move(component));
  return id;
}

AuthoringStatus set_component_details(PcbBoardBuilder& board, const UuidV7& component,
                                      ComponentDetails details) {
  const std::optional<std::size_t> position = board.component_position(component);
  if (!position) {
    return std::unexpected(
        BoardAuthoringError::refused("component does not resolve on this board"));
  }
  PcbComponent& record = (*board.board.components)[*position];
  record.description = std::move(details.description);
  record.source_identity = std::move(details.source_identity);
  record.exclude_from_bom = details.exclude_from_bom;
  record.exclude_from_pnp = details.exclude_from_pnp;
  record.metadata = std::move(details.metadata);
  record.native_ctx = std::move(details.native_ctx);
  record.passthrough = std::move(details.passthrough);
  return {};
}

AuthoringStatus set_component_parameters(PcbBoardBuilder& board, const UuidV7& component,
                                         std::vector<PcbParameter> parameters) {
  std::set<std::string_view> keys;
  for (const PcbParameter& parameter : parameters) {
    if (base::is_blank(parameter.key) || !keys.insert(parameter.key).second) {
      return std::unexpected(
          BoardAuthoringError::refused("component parameter keys must be non-empty and unique"));
    }
  }
  const std::optional<std::size_t> position = board.component_position(component);
  if (!position) {
    return std::unexpected(
        BoardAuthoringError::refused("component does not resolve on this board"));
  }
  (*board.board.components)[*position].parameters = std::move(parameters);
  return {};
}

AuthoringStatus update_component_field_display(PcbBoardBuilder& board, const UuidV7& component,
                                               std::span<const PcbComponentFieldDisplay> updates) {
  if (updates.empty()) return {};
  const std::optional<std::size_t> position = board.component_position(component);
  if (!position) {
    return std::unexpected(
        BoardAuthoringError::refused("component does not resolve on this board"));
  }
  std::optional<std::vector<PcbComponentFieldDisplay>>& rows =
      (*board.board.components)[*position].field_display;
  for (const PcbComponentFieldDisplay& update : updates) {
    if (!rows) rows.emplace();
    const auto same = std::find_if(rows->begin(), rows->end(),
                                   [&](const auto& row) { return row.kind == update.kind; });
    if (same != rows->end()) {
      same->visibility = update.visibility;
    } else {
      rows->push_back(update);
    }
  }
  return {};
}

AuthoringResult<UuidV7> add_board_dimension(PcbBoardBuilder& board, BoardDimensionRequest request) {
  const UuidV7 id = board.allocator().next();
  PcbBoardDimension record = std::move(request.members);
  record.id = id;
  record.object_kind = request.object_kind;
  const bool dimension = request.object_kind == PcbDimensionObjectKind::dimension;
  record.dimension_kind =
      dimension ? std::optional<PcbDimensionKind>(PcbDimensionKind::linear) : std::nullopt;
  record.is_text_overridden =
      dimension ? std::optional<bool>(request.has_override_text) : std::nullopt;
  record.bold.reset();
  record.italic.reset();
  record.use_ttf.reset();
  if (request.style) {
    record.bold = request.style->bold;
    record.italic = request.style->italic;
    const auto& font = request.style->font_name;
    record.use_ttf = font && !font->empty() && !font->starts_with("KiCad Font");
  }
  record.layer_ref = request.layer_ref;
  record.owner_ref.reset();
  record.owner_type.reset();
  record.font_ref.reset();
  record.unit_style.reset();
  record.metadata.reset();
  record.passthrough.reset();
  if (!dimension) {
    record.text.reset();
    record.text_format.reset();
    record.text_unit.reset();
    record.text_prefix.reset();
    record.text_suffix.reset();
    record.display_text_override.reset();
    record.text_position_mode.reset();
    record.text_precision.reset();
    record.font_name.reset();
    record.bold.reset();
    record.italic.reset();
    record.use_ttf.reset();
  }
  TARN_TRY_STATUS(check_board_dimension(board, record));
  if (!board.board.dimension_drawing_objects) board.board.dimension_drawing_objects.emplace();
  board.board.dimension_drawing_objects->push_back(std::move(record));
  return id;
}

AuthoringStatus check_board_dimension(const PcbBoardBuilder& board,
                                      const PcbBoardDimension& dimension) {
  if (board.board.dimension_drawing_objects) {
    for (const PcbBoardDimension& existing : *board.board.dimension_drawing_objects) {
      if (existing.id == dimension.id) {
        return std::unexpected(
            BoardAuthoringError::refused("dimension identity already belongs to this board"));
      }
    }
  }
  const bool foreign_owner = dimension.owner_ref && !(*dimension.owner_ref == board.board.id);
  if (foreign_owner || (dimension.owner_type && *dimension.owner_type != "board")) {
    return std::unexpected(BoardAuthoringError::refused("dimension owner must be this board"));
  }
  if (dimension.layer_ref && !layer_registered(board, *dimension.layer_ref)) {
    return about(BoardAuthoringError::Kind::LayerNotRegistered, *dimension.layer_ref);
  }
  for (const std::optional<double>& value :
       {dimension.measured_value, dimension.text_value, dimension.text_rotation_deg}) {
    if (value && !std::isfinite(*value)) {
      return std::unexpected(
          BoardAuthoringError::refused("dimension numeric values must be finite"));
    }
  }
  return {};
}

}  // namespace pcb::authoring
