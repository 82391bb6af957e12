#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

// Enumerations of the contracts: each value is declared once, in one row that holds its
// enumerator and its text, so the two cannot drift apart. The rows stand in declaration order,
// which is also the order of the values.
//
//   #define GEOM_DIRECTION_ROWS(X) X(clockwise, "cw") X(counterClockwise, "ccw")
//   SERIAL_ENUM(GeomDirection2D, int, GEOM_DIRECTION_ROWS)
//
// declares `enum class GeomDirection2D : int { clockwise, counterClockwise };` and its row table,
// found by argument-dependent lookup from the enumeration's own namespace. A value is written as
// the bare JSON string of its text.
namespace serialization {

struct EnumRow {
  std::string_view name;  // the enumerator as spelled in code
  std::string_view text;  // the value's only form outside memory
};

template <class E>
concept ContractEnum = std::is_enum_v<E> && requires {
  serial_enum_rows(std::type_identity<E>{});
};

// Every row of an enumeration, first value first.
template <ContractEnum E>
constexpr std::span<const EnumRow> enum_rows() {
  return decltype(serial_enum_rows(std::type_identity<E>{}))::rows;
}

template <ContractEnum E>
constexpr std::string_view enum_text(E value) {
  return enum_rows<E>()[static_cast<std::size_t>(std::to_underlying(value))].text;
}

// The value whose text is exactly `text`, compared byte for byte.
template <ContractEnum E>
constexpr std::optional<E> enum_from_text(std::string_view text) {
  const auto rows = enum_rows<E>();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].text == text) return static_cast<E>(i);
  }
  return std::nullopt;
}

}  // namespace serialization

#define SERIAL_ENUM_ENUMERATOR_(name, text) name,
#define SERIAL_ENUM_ROW_(name, text) ::serialization::EnumRow{#name, text},

// Declares the enumeration `Name` with the given underlying type from the row list `ROWS`, a macro
// taking the row macro and applying it to each (enumerator, "text") pair.
#define SERIAL_ENUM(Name, Underlying, ROWS)                                      \
  enum class Name : Underlying { ROWS(SERIAL_ENUM_ENUMERATOR_) };                \
  struct Name##SerialRows {                                                      \
    static constexpr ::serialization::EnumRow rows[] = {ROWS(SERIAL_ENUM_ROW_)}; \
  };                                                                             \
  constexpr Name##SerialRows serial_enum_rows(std::type_identity<Name>) { return {}; }
