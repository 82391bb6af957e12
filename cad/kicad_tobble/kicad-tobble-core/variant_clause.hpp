#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kicad {

// The variant clause of a symbol instance as the schematic reader builds it. The selection
// below moves whole clauses and reads only whether unqualified semantic tokens were found.
struct SymbolVariantClause {
  std::string variant_name;
  std::vector<std::string> unqualified_semantic_tokens;
  friend bool operator==(const SymbolVariantClause&, const SymbolVariantClause&) = default;
};

struct VariantEvidence {
  std::string subject;
  std::string message;
  std::optional<std::string> qualifier;
  std::string_view code;   // a static dotted code beginning "variant."
  std::uint8_t level = 1;  // 1 withholds variant authority, 0 only informs
  friend bool operator==(const VariantEvidence&, const VariantEvidence&) = default;
};

struct VariantClauseSelection {
  std::optional<SymbolVariantClause> clause;
  bool clean = false;
};

void push_variant_evidence(std::vector<VariantEvidence>& list, std::uint8_t level,
                           std::string_view code, std::string_view subject,
                           std::optional<std::string_view> qualifier, std::string_view message);

// Keeps the first of the clauses found for one scope and says so when the choice is not clean.
VariantClauseSelection select_variant_clause(std::vector<SymbolVariantClause> clauses, bool apply,
                                             std::string_view subject,
                                             std::optional<std::string_view> qualifier,
                                             std::vector<VariantEvidence>& evidence);

}  // namespace kicad
