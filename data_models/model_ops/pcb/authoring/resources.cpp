#include "data_models/model_ops/pcb/authoring/resources.hpp"

#include <cmath>
#include <utility>

#include "base/unicode_space.hpp"

namespace pcb::authoring {

namespace {

std::unexpected<BoardAuthoringError> refused(std::string_view text) {
  return std::unexpected(BoardAuthoringError::refused(text));
}

PcbEmbeddedFile embedded_file(const UuidV7& id, EmbeddedFileRequest request) {
  return PcbEmbeddedFile{.compression = request.compression,
                         .hash = std::move(request.hash),
                         .id = id,
                         .media_type = std::move(request.media_type),
                         .name = std::move(request.name),
                         .payload = std::move(request.payload),
                         .payload_encoding = request.payload_encoding,
                         .uri = std::move(request.uri)};
}

bool has_asset(const PcbBoard& board, const UuidV7& id) {
  if (!board.model_3d_assets) return false;
  for (const PcbModelAsset& asset : *board.model_3d_assets) {
    if (asset.id == id) return true;
  }
  return false;
}

AuthoringHandle append_asset(PcbBoardBuilder& board, PcbModelAsset asset) {
  asset.id = board.allocator().next();
  if (!board.board.model_3d_assets) board.board.model_3d_assets.emplace();
  board.board.model_3d_assets->push_back(asset);
  return AuthoringHandle{.id = asset.id, .owner = board.board_id()};
}

// The asset and placement checks every model placement shares, in their fixed order.
AuthoringStatus check_asset(const PcbBoardBuilder& board, const AuthoringHandle& asset) {
  TARN_TRY_STATUS(
      check_handle_owner(asset, board.board_id(), "model asset handle belongs to another board"));
  if (!has_asset(board.board, asset.id))
    return refused("model asset does not resolve on this board");
  return {};
}

AuthoringStatus check_placement(const ModelPlacement& placement) {
  constexpr std::int64_t kExact = 9'007'199'254'740'992;
  for (const std::int64_t offset :
       {placement.offset_x_nm, placement.offset_y_nm, placement.offset_z_nm}) {
    if (offset < -kExact || offset > kExact) {
      return refused("model offset exceeds the exact floating-point integer range");
    }
  }
  for (const double value :
       {placement.rotation_x_deg, placement.rotation_y_deg, placement.rotation_z_deg,
        placement.scale_x, placement.scale_y, placement.scale_z}) {
    if (!std::isfinite(value)) return refused("model placement values must be finite");
  }
  for (const std::optional<double>& value : {placement.pre_rotation_z_deg, placement.opacity}) {
    if (value && !std::isfinite(*value)) return refused("model placement values must be finite");
  }
  for (const double scale : {placement.scale_x, placement.scale_y, placement.scale_z}) {
    if (scale == 0.0) return refused("zero model scale is not supported");
  }
  return {};
}

}  // namespace

AuthoringHandle add_board_embedded_file(PcbBoardBuilder& board, EmbeddedFileRequest request) {
  const UuidV7 id = board.allocator().next();
  if (!board.board.embedded_files) board.board.embedded_files.emplace();
  board.board.embedded_files->push_back(embedded_file(id, std::move(request)));
  return AuthoringHandle{.id = id, .owner = board.board_id()};
}

AuthoringHandle add_footprint_embedded_file(PcbFootprintBuilder& footprint,
                                            EmbeddedFileRequest request) {
  const UuidV7 id = footprint.allocator().next();
  PcbFootprintDefinition& definition = footprint.definition;
  if (!definition.embedded_files) definition.embedded_files.emplace();
  definition.embedded_files->push_back(embedded_file(id, std::move(request)));
  return AuthoringHandle{.id = id, .owner = definition.id};
}

base::Status check_step_media_type(const std::optional<std::string>& media_type) {
  std::string_view text = media_type ? std::string_view(*media_type) : std::string_view();
  text = base::trim_unicode_whitespace(text.substr(0, text.find(';')));
  constexpr std::string_view kStep = "model/step";
  bool equal = text.size() == kStep.size();
  for (std::size_t i = 0; equal && i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    equal = c == kStep[i];
  }
  if (!equal) return base::fail("STEP asset requires a model/step resource");
  return base::ok();
}

AuthoringResult<AuthoringHandle> add_embedded_model_asset(PcbBoardBuilder& board,
                                                          const AuthoringHandle& file,
                                                          std::optional<std::string> name) {
  TARN_TRY_STATUS(
      check_handle_owner(file, board.board_id(), "resource handle belongs to another board"));
  const PcbEmbeddedFile* found = nullptr;
  if (board.board.embedded_files) {
    for (const PcbEmbeddedFile& candidate : *board.board.embedded_files) {
      if (candidate.id == file.id) found = &candidate;
    }
  }
  if (!found) return refused("embedded resource does not resolve on this board");
  if (auto step = check_step_media_type(found->media_type); !step) return refused(step.error());
  return append_asset(board, PcbModelAsset{.model_format = PcbModelFormat::step,
                                           .name = std::move(name),
                                           .uri = "embed://" + file.id.format_lower_hyphenated()});
}

AuthoringResult<AuthoringHandle> add_external_model_asset(PcbBoardBuilder& board, std::string uri,
                                                          std::optional<std::string> name,
                                                          PcbModelFormat format) {
  if (base::is_blank(uri)) return refused("external model URI must be nonempty");
  return append_asset(board,
                      PcbModelAsset{.model_format = format, .name = std::move(name), .uri = uri});
}

AuthoringResult<UuidV7> add_footprint_model(PcbBoardBuilder& board, const UuidV7& footprint,
                                            const AuthoringHandle& asset,
                                            const ModelPlacement& placement) {
  TARN_TRY_STATUS(check_asset(board, asset));
  const std::optional<std::size_t> position = board.footprint_position(footprint);
  if (!position) {
    return std::unexpected(
        BoardAuthoringError::about(BoardAuthoringError::Kind::FootprintNotRegistered, footprint));
  }
  TARN_TRY_STATUS(check_placement(placement));
  PcbLocalFileModel model{.id = board.allocator().next(),
                          .model_asset_ref = asset.id,
                          .offset_x_nm = placement.offset_x_nm,
                          .offset_y_nm = placement.offset_y_nm,
                          .offset_z_nm = placement.offset_z_nm,
                          .opacity = placement.opacity,
                          .placement_layer_key = placement.placement_layer_key,
                          .pre_rotation_z_deg = placement.pre_rotation_z_deg,
                          .projection_layer_key = placement.projection_layer_key,
                          .rotation_x_deg = placement.rotation_x_deg,
                          .rotation_y_deg = placement.rotation_y_deg,
                          .rotation_z_deg = placement.rotation_z_deg,
                          .scale_x = placement.scale_x,
                          .scale_y = placement.scale_y,
                          .scale_z = placement.scale_z,
                          .visible = placement.visible};
  const UuidV7 id = model.id;
  PcbFootprintDefinition& definition = (*board.board.footprints)[*position];
  if (!definition.models_3d) definition.models_3d.emplace();
  definition.models_3d->emplace_back(std::in_place_type<PcbLocalFileModel>, std::move(model));
  return id;
}

AuthoringResult<UuidV7> add_component_file_model(PcbBoardBuilder& board, const UuidV7& component,
                                                 const AuthoringHandle& asset,
                                                 const ModelPlacement& placement) {
  TARN_TRY_STATUS(check_asset(board, asset));
  TARN_TRY_STATUS(check_placement(placement));
  const std::optional<std::size_t> position = board.component_position(component);
  if (!position) {
    return std::unexpected(
        BoardAuthoringError::about(BoardAuthoringError::Kind::ComponentNotRegistered, component));
  }
  // A board model names layers by identity; the import's placements name none.
  PcbBoardFileModel model{.id = board.allocator().next(),
                          .model_asset_ref = asset.id,
                          .offset_x_nm = placement.offset_x_nm,
                          .offset_y_nm = placement.offset_y_nm,
                          .offset_z_nm = placement.offset_z_nm,
                          .opacity = placement.opacity,
                          .pre_rotation_z_deg = placement.pre_rotation_z_deg,
                          .rotation_x_deg = placement.rotation_x_deg,
                          .rotation_y_deg = placement.rotation_y_deg,
                          .rotation_z_deg = placement.rotation_z_deg,
                          .scale_x = placement.scale_x,
                          .scale_y = placement.scale_y,
                          .scale_z = placement.scale_z,
                          .visible = placement.visible};
  const UuidV7 id = model.id;
  if (!board.board.models_3d) board.board.models_3d.emplace();
  board.board.models_3d->emplace_back(std::in_place_type<PcbBoardFileModel>, std::move(model));
  PcbComponent& record = (*board.board.components)[*position];
  if (!record.model_refs) record.model_refs.emplace();
  record.model_refs->push_back(id);
  return id;
}

}  // namespace pcb::authoring
