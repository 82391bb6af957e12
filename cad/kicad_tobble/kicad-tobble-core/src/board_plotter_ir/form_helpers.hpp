#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/cursor.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/sexpr/projection.hpp"

// Steps the KiCad readers run over lists of located forms and reader records.
namespace kicad {

struct ComponentClassEntry {
  std::string name;
  std::uint64_t span_start = 0;
  std::uint64_t span_end = 0;

  friend bool operator==(const ComponentClassEntry&, const ComponentClassEntry&) = default;
};

// Forms found by projecting the span of `base` again, made absolute: each becomes a depth-1
// child of `base` with whole-source offsets, lines and columns (saturating).
void rebase_reread_forms(const sexpr::ProjectedForm& base,
                         std::vector<sexpr::ProjectedForm>& forms);

// Keeps, in order, the forms at depth 1.
void top_level_forms(std::vector<sexpr::ProjectedForm>& forms);

// The names of the "class" forms among the re-read forms of a `component_classes` form; a
// class without a scalar has the empty name.
pcb_file::Read<std::vector<ComponentClassEntry>> read_component_class_names(
    std::string_view source, std::vector<sexpr::ProjectedForm> forms);

// Copies of the records whose `name` equals `name`, in order; an absent group yields none.
template <class Record>
std::vector<Record> records_named(const std::optional<std::vector<Record>>& group,
                                  std::string_view name) {
  std::vector<Record> out;
  if (!group) return out;
  for (const auto& record : *group) {
    if (record.name == name) out.push_back(record);
  }
  return out;
}

// Stable ascending sort by the byte offset at which each record's form opens.
template <class Record, class SpanStart>
void sort_by_source_offset(std::vector<Record>& records, SpanStart span_start) {
  std::stable_sort(records.begin(), records.end(),
                   [&](const Record& a, const Record& b) { return span_start(a) < span_start(b); });
}

template <class Record>
void sort_by_source_offset(std::vector<Record>& records) {
  sort_by_source_offset(records, [](const Record& r) { return r.span_start; });
}

// The lock state of a track item from its (offset, value) declarations: the last one in the
// source decides; none means unlocked.
bool last_declared_lock(std::vector<std::pair<std::uint64_t, bool>> declarations);

}  // namespace kicad
