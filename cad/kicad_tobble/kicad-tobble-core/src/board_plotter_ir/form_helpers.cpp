#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/form_helpers.hpp"

#include <limits>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/scalars.hpp"

namespace kicad {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  std::uint64_t sum = 0;
  return __builtin_add_overflow(a, b, &sum) ? kMax : sum;
}

std::uint64_t minus_one(std::uint64_t v) { return v == 0 ? 0 : v - 1; }

void rebase_location(const SourceLocation& base, SourceLocation& location) {
  if (location.line == 1) {
    location.column = minus_one(saturating_add(base.column, location.column));
  }
  location.line = minus_one(saturating_add(base.line, location.line));
  location.offset = saturating_add(location.offset, base.offset);
}

}  // namespace

void rebase_reread_forms(const sexpr::ProjectedForm& base,
                         std::vector<sexpr::ProjectedForm>& forms) {
  const std::uint64_t b = base.start.offset;
  for (auto& form : forms) {
    std::vector<std::string> heads;
    heads.reserve(2);
    heads.push_back(base.head.value_or(std::string()));
    heads.push_back(form.head.value_or(std::string()));
    form.path = std::move(heads);
    form.depth = 1;
    form.span.start = saturating_add(form.span.start, b);
    form.span.end = saturating_add(form.span.end, b);
    rebase_location(base.start, form.start);
    rebase_location(base.start, form.end);
  }
}

void top_level_forms(std::vector<sexpr::ProjectedForm>& forms) {
  std::erase_if(forms, [](const sexpr::ProjectedForm& form) { return form.depth != 1; });
}

pcb_file::Read<std::vector<ComponentClassEntry>> read_component_class_names(
    std::string_view source, std::vector<sexpr::ProjectedForm> forms) {
  std::vector<ComponentClassEntry> out;
  for (const auto& form : forms) {
    if (!form.head || *form.head != "class") continue;
    PCB_TRY(name, pcb_file::first_atom_text(source, form));
    out.push_back({name.value_or(std::string()), form.span.start, form.span.end});
  }
  return out;
}

bool last_declared_lock(std::vector<std::pair<std::uint64_t, bool>> declarations) {
  sort_by_source_offset(declarations,
                        [](const std::pair<std::uint64_t, bool>& d) { return d.first; });
  return !declarations.empty() && declarations.back().second;
}

}  // namespace kicad
