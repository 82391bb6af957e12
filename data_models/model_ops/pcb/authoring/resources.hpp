#pragma once

#include <optional>
#include <string>

#include "base/result.hpp"
#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/model_ops/pcb/authoring/context.hpp"

// Embedded files, 3D model assets and their placements. A file's bytes are kept as an embedded
// file of the board or of a footprint definition; an asset names a model by an embedded STEP file
// of the board or by an external URI; a placement puts an asset on a footprint definition or on
// one placed component. The placement checks keep every value representable by a 3D consumer.
namespace pcb::authoring {

// The members of an embedded file other than its identity; nothing of it is checked.
struct EmbeddedFileRequest {
  std::optional<std::string> name{};
  std::optional<std::string> media_type{};
  std::optional<std::string> uri{};
  std::optional<std::string> payload{};
  std::optional<PcbPayloadEncoding> payload_encoding{};
  std::optional<PcbPayloadCompression> compression{};
  std::optional<PcbResourceHash> hash{};
};

// Appends the file with a new identity (creating the list); the handle is (file, board) or
// (file, definition).
AuthoringHandle add_board_embedded_file(PcbBoardBuilder& board, EmbeddedFileRequest request);
AuthoringHandle add_footprint_embedded_file(PcbFootprintBuilder& footprint,
                                            EmbeddedFileRequest request);

// Whether a media type names a STEP resource: the text before the first ";", trimmed of Unicode
// white space, is "model/step" in any ASCII letter case; an absent type counts as empty. Else
// "STEP asset requires a model/step resource".
base::Status check_step_media_type(const std::optional<std::string>& media_type);

// An asset of the board's embedded STEP file `file` (a handle this board issued), with the URI
// "embed://" and the file's identity and the format step.
AuthoringResult<AuthoringHandle> add_embedded_model_asset(PcbBoardBuilder& board,
                                                          const AuthoringHandle& file,
                                                          std::optional<std::string> name);

// An asset of an external model file; the URI must not be blank and is kept as given.
AuthoringResult<AuthoringHandle> add_external_model_asset(PcbBoardBuilder& board, std::string uri,
                                                          std::optional<std::string> name,
                                                          PcbModelFormat format);

// Where and how an asset is placed, in the frame of its owner.
struct ModelPlacement {
  std::optional<double> pre_rotation_z_deg{};
  std::optional<double> opacity{};
  std::optional<PcbLayerKey> placement_layer_key{};
  std::optional<PcbLayerKey> projection_layer_key{};
  std::int64_t offset_x_nm = 0;
  std::int64_t offset_y_nm = 0;
  std::int64_t offset_z_nm = 0;
  double rotation_x_deg = 0;
  double rotation_y_deg = 0;
  double rotation_z_deg = 0;
  double scale_x = 1;
  double scale_y = 1;
  double scale_z = 1;
  std::optional<bool> visible{};
};

// Places the asset on a footprint definition already registered on the board (appended to its
// `models_3d`). Returns the model's identity.
AuthoringResult<UuidV7> add_footprint_model(PcbBoardBuilder& board, const UuidV7& footprint,
                                            const AuthoringHandle& asset,
                                            const ModelPlacement& placement);

// Places the asset on one registered component: a board-level file model (the board's
// `models_3d`) that the component names in its `model_refs`. Returns the model's identity.
AuthoringResult<UuidV7> add_component_file_model(PcbBoardBuilder& board, const UuidV7& component,
                                                 const AuthoringHandle& asset,
                                                 const ModelPlacement& placement);

}  // namespace pcb::authoring
