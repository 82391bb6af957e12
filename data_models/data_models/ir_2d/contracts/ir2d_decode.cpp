#include "data_models/data_models/ir_2d/contracts/ir2d_decode.hpp"

#include "base/json_parse.hpp"
#include "data_models/data_models/ir_2d/contracts/ir2d_json.hpp"
#include "data_models/data_models/serialization/json_reader.hpp"
#include "data_models/data_models/serialization/json_writer.hpp"

namespace ir2d {

std::expected<Ir2DScene, Ir2DDecodeError> decode_ir2d_scene_json(std::string_view text) {
  base::JsonParseLimits limits;
  limits.max_depth = kIr2DMaxJsonDepth;
  limits.duplicate_members = base::JsonDuplicateMembers::keep_last;
  auto document = base::parse_json(text, limits);
  if (!document) {
    return std::unexpected(
        Ir2DDecodeError{std::string(kJsonDecodeContext), std::move(document).error()});
  }
  auto scene = read_ir2d_scene(*document);
  if (!scene) {
    return std::unexpected(
        Ir2DDecodeError{std::string(kSceneDecodeContext), std::move(scene).error()});
  }
  return std::move(*scene);
}

base::Result<Ir2DScene> read_ir2d_scene(const base::JsonValue& value) {
  return serialization::read_value<Ir2DScene>(value);
}

base::Status write_ir2d_scene_json(const Ir2DScene& scene, std::string& out) {
  return serialization::append_json_text(scene, out);
}

}  // namespace ir2d
