#pragma once

#include "base/json_parse.hpp"
#include "base/json_value.hpp"
#include "base/result.hpp"
#include "data_models/data_models/serialization/json_writer.hpp"

namespace serialization {

// The in-memory JSON value of any contract value: objects with their members inserted in the
// written order and numbers holding the text the written form carries, read back from that very
// text so that both forms cannot disagree. Fails when the writer refuses the value, or for a value
// nested deeper than the reader allows (4096 levels).
template <class T>
base::Result<base::JsonValue> to_json_value(const T& value) {
  std::string text;
  TARN_TRY_STATUS(append_json_text(value, text));
  base::JsonParseLimits limits;
  limits.max_depth = base::kJsonMaxSupportedDepth;
  return base::parse_json(text, limits);
}

}  // namespace serialization
