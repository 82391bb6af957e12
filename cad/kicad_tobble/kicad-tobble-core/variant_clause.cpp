#include "cad/kicad_tobble/kicad-tobble-core/variant_clause.hpp"

#include <utility>

namespace kicad {

void push_variant_evidence(std::vector<VariantEvidence>& list, std::uint8_t level,
                           std::string_view code, std::string_view subject,
                           std::optional<std::string_view> qualifier, std::string_view message) {
  VariantEvidence evidence;
  evidence.subject = std::string(subject);
  evidence.message = std::string(message);
  if (qualifier) evidence.qualifier = std::string(*qualifier);
  evidence.code = code;
  evidence.level = level;
  list.push_back(std::move(evidence));
}

VariantClauseSelection select_variant_clause(std::vector<SymbolVariantClause> clauses, bool apply,
                                             std::string_view subject,
                                             std::optional<std::string_view> qualifier,
                                             std::vector<VariantEvidence>& evidence) {
  VariantClauseSelection out;
  out.clean = apply;
  if (clauses.size() >= 2) {
    push_variant_evidence(evidence, 1, "variant.duplicate_override", subject, qualifier,
                          "Selected scope has duplicate variant clauses");
    out.clean = false;
  }
  if (clauses.empty()) return out;
  SymbolVariantClause kept = std::move(clauses.front());
  clauses.clear();
  if (!kept.unqualified_semantic_tokens.empty()) {
    push_variant_evidence(evidence, 1, "variant.unsupported_semantics", subject, qualifier,
                          "Selected variant contains unqualified semantic tokens");
    out.clean = false;
  }
  if (!apply) {
    out.clean = false;
    return out;
  }
  out.clause = std::move(kept);
  return out;
}

}  // namespace kicad
