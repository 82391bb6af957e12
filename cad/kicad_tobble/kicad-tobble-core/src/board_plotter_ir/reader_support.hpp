#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json_value.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/sexpr/lexer.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/source_issue.hpp"

// Small services of the KiCad readers: issue text, via-type keywords and the budgets of the
// bounded JSON readers. (Bundle source paths and the fingerprint step live in source_path.)
namespace kicad {

// The kind's name, " in " and the context when there is one, then ": " and the message.
std::string issue_text(const KicadSourceIssue& issue);

// "blind", "buried" or "micro", tested in this order against the via form's bare tokens.
std::optional<std::string_view> find_via_type_keyword(const std::vector<lexer::Token>& tokens);

inline constexpr std::size_t kJsonRecordBudget = 8192;
inline constexpr std::size_t kJsonKeyBudget = 4096;
inline constexpr std::string_view kJsonArrayBudgetMessage = "JSON array exceeds its record budget";
inline constexpr std::string_view kJsonObjectBudgetMessage =
    "JSON object exceeds its member/key budget";

// Reads the elements in order; an element error ends the read, and so does an element past
// the budget, once it has been read.
template <class T, class ElementReader>
std::expected<std::vector<T>, std::string> read_bounded_json_array(const base::JsonArray& array,
                                                                   ElementReader&& read_element) {
  std::vector<T> out;
  for (const auto& element : array) {
    auto value = read_element(element);
    if (!value) return std::unexpected(std::string(value.error()));
    if (out.size() >= kJsonRecordBudget) {
      return std::unexpected(std::string(kJsonArrayBudgetMessage));
    }
    out.push_back(std::move(*value));
  }
  return out;
}

// Reads the members in order; the budget is checked after each key, before its value.
template <class T, class ValueReader>
std::expected<std::vector<std::pair<std::string, T>>, std::string> read_bounded_json_object(
    const base::JsonObject& object, ValueReader&& read_value) {
  std::vector<std::pair<std::string, T>> out;
  for (const auto& [key, member] : object) {
    if (out.size() >= kJsonRecordBudget || key.size() > kJsonKeyBudget) {
      return std::unexpected(std::string(kJsonObjectBudgetMessage));
    }
    auto value = read_value(member);
    if (!value) return std::unexpected(std::string(value.error()));
    out.emplace_back(key, std::move(*value));
  }
  return out;
}

}  // namespace kicad
