#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cad/kicad_tobble/kicad-tobble-core/source_error.hpp"

namespace kicad::sexpr {

// The defaults are the limits under which the plotter parses a board form's text again.
struct SexprLimits {
  std::uint64_t max_source_bytes = 536'870'912;
  std::uint64_t max_depth = 512;
  std::uint64_t max_nodes = 16'000'000;
  std::uint64_t max_decoded_string_bytes = 67'108'864;
};

struct SexprNode;

// Owned tree value. Variant order gives the codes List 0, Symbol 1, String 2, Integer 3,
// Float 4.
struct SexprList {
  std::vector<SexprNode> items;

  SexprList() = default;
  explicit SexprList(std::vector<SexprNode> children);
  SexprList(const SexprList&) = default;
  SexprList(SexprList&&) noexcept = default;
  SexprList& operator=(const SexprList&) = default;
  SexprList& operator=(SexprList&&) noexcept = default;
  // Releases nested lists with a work list instead of one call per level, so that a deeply
  // nested tree cannot exhaust the stack when it is dropped.
  ~SexprList();

  friend bool operator==(const SexprList&, const SexprList&) = default;
};
struct SexprSymbol {
  std::string text;
  friend bool operator==(const SexprSymbol&, const SexprSymbol&) = default;
};
struct SexprString {
  std::string text;
  friend bool operator==(const SexprString&, const SexprString&) = default;
};

struct SexprNode {
  std::variant<SexprList, SexprSymbol, SexprString, std::int64_t, double> value;

  bool is_list() const { return value.index() == 0; }
  const SexprList* list() const { return std::get_if<SexprList>(&value); }
  const SexprSymbol* symbol() const { return std::get_if<SexprSymbol>(&value); }
  const SexprString* string() const { return std::get_if<SexprString>(&value); }
  const std::int64_t* integer() const { return std::get_if<std::int64_t>(&value); }
  const double* floating() const { return std::get_if<double>(&value); }

  friend bool operator==(const SexprNode&, const SexprNode&) = default;
};

// Reads one complete S-expression text into an owned tree under `limits`. Lists headed by the
// symbol "teardrops" accept bare fields (written without their opening parenthesis) and are
// normalised to parenthesised field lists.
std::expected<SexprNode, KicadSourceError> read_tree(std::string_view source,
                                                     const SexprLimits& limits);

// Writes a tree back as compact text (for tests and diagnostics): lists in parentheses,
// strings quoted with escapes, numbers in their shortest round-trip form.
std::string to_text(const SexprNode& node);

}  // namespace kicad::sexpr
