#pragma once

// For the units that compile the scene records' entry points. The scene is read only from a
// parsed document value, so a record defines the writer and the exact reader; the readers straight
// from JSON text that the board uses are not made for it.

#include "data_models/data_models/ir_2d/contracts/ir2d_json.hpp"
#include "data_models/data_models/serialization/record_codec.hpp"

#define IR2D_DEFINE_RECORD(Type)                                                               \
  bool serial_write(::serialization::JsonWriter& writer, const Type& value,                    \
                    std::string_view lead_tag) {                                               \
    return ::serialization::write_record(writer, value, lead_tag);                             \
  }                                                                                            \
  ::base::Result<Type> serial_read(std::type_identity<Type>, const ::base::JsonValue& value) { \
    return ::serialization::read_record<Type>(value);                                          \
  }                                                                                            \
  ::base::Result<std::vector<Type>> serial_read_list(std::type_identity<std::vector<Type>>,    \
                                                     const ::base::JsonValue& value) {         \
    return ::serialization::reader_detail::read_list<std::vector<Type>>(value);                \
  }
