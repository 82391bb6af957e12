#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "data_models/data_models/ir_2d/contracts/ir2d_records.hpp"

namespace ir2d {

// A failed decode: the stage that failed and, as its cause, the failure's message. Shown plainly
// it is the context alone; with its cause, the context, ": " and the message.
struct Ir2DDecodeError {
  std::string context;
  std::string cause;
  std::string with_cause() const { return context + ": " + cause; }
};

inline constexpr std::string_view kJsonDecodeContext = "IR 2D JSON decode";
inline constexpr std::string_view kSceneDecodeContext = "generated IR 2D scene decode";

// Arrays and objects open at once that a scene's text may hold: the 128th nested level is refused.
inline constexpr std::size_t kIr2DMaxJsonDepth = 127;

// The scene of one JSON document, whole or not at all. Text that is not JSON (trailing
// characters, nesting 128 deep or deeper) fails under "IR 2D JSON decode", JSON that is not a
// valid scene under "generated IR 2D scene decode". A member named twice keeps its last value.
std::expected<Ir2DScene, Ir2DDecodeError> decode_ir2d_scene_json(std::string_view text);

// The second stage alone: the scene read from a parsed document value, or the failure's message.
base::Result<Ir2DScene> read_ir2d_scene(const base::JsonValue& value);

// The compact JSON text of a scene, members in ascending byte order, absent members left out.
base::Status write_ir2d_scene_json(const Ir2DScene& scene, std::string& out);

}  // namespace ir2d
