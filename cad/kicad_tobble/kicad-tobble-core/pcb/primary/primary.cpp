#include "cad/kicad_tobble/kicad-tobble-core/pcb/primary/primary.hpp"

#include <algorithm>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/header.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/primary/plain_primary.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/sexpr/decode_string.hpp"

namespace kicad::pcb_file::primary {
namespace {

constexpr std::string_view kFieldAttribute = "unqualified primary field attribute";
constexpr std::string_view kEffectAttribute = "unqualified primary effect attribute";
constexpr std::string_view kFontAttribute = "unqualified primary font attribute";
constexpr std::string_view kCacheProof =
    "inherited primary source cache has no qualified original input proof";
constexpr std::string_view kBoolean = "primary boolean requires yes or no";

KicadSourceError not_qualified(std::string_view message) {
  return make_source_error(std::string(message), std::nullopt, source_stage::kSemantic,
                           source_kind::kInvalidValue);
}

bool bare(const Token& token, std::string_view word) {
  return token.kind == lexer::TokenKind::Symbol && token.text == word;
}

bool has_child(const Forms& children, std::string_view head) {
  return find_child_form(children, head) != nullptr;
}

Read<bool> read_primary_boolean(std::string_view source, const ProjectedForm& form) {
  const bool unlocked = form.head && *form.head == "unlocked";
  PCB_TRY(atoms, read_form_atoms(source, form, kNoBound));
  if (atoms.empty()) {
    if (unlocked) return std::unexpected(form_error(kBoolean, form.start));
    return true;
  }
  if (atoms.size() == 1 && atoms[0].kind == lexer::TokenKind::Symbol) {
    const std::string_view word = atoms[0].text;
    if (word == "yes") return true;
    if (word == "no") return false;
    if (!unlocked && word == "true") return true;
    if (!unlocked && word == "false") return false;
  }
  return std::unexpected(form_error(kBoolean, form.start));
}

// Every listed attribute at most once among the children and the given atoms (quoted atoms
// decoded); the names seen are kept as bits by their place in the list.
Read<void> check_duplicate_primary_attributes(const Forms& children, const Tokens& atoms,
                                              std::initializer_list<std::string_view> names) {
  std::uint64_t seen = 0;
  const auto enter = [&](std::string_view name) -> Read<void> {
    const auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end()) return {};
    const std::uint64_t bit = std::uint64_t{1} << (found - names.begin());
    if ((seen & bit) != 0) {
      return std::unexpected(not_qualified("duplicate primary attributes are not qualified"));
    }
    seen |= bit;
    return {};
  };
  for (const ProjectedForm& child : children) {
    if (child.head) PCB_CHECK(enter(*child.head));
  }
  for (const Token& atom : atoms) {
    if (atom.kind == lexer::TokenKind::QuotedString) {
      PCB_CHECK(enter(atom_text(atom)));
    } else {
      PCB_CHECK(enter(atom.text));
    }
  }
  return {};
}

}  // namespace

Read<void> validate_primary_attributes_exact(std::string_view source, const ProjectedForm& form,
                                             const PcbReadLimits& limits) {
  FormMembers members = read_form_members(source, form, limits.max_form_items, "max_form_items",
                                          limits.max_form_items, limits);
  if (!members.atoms) return std::unexpected(std::move(members.atoms).error());
  auto& atoms = *members.atoms;
  for (std::size_t i = 2; i < atoms.size(); ++i) {
    if (bare(atoms[i], "unlocked")) {
      return std::unexpected(form_error("primary unlocked requires yes or no", form.start));
    }
  }
  if (!members.children) return std::unexpected(std::move(members.children).error());
  auto& children = *members.children;
  Forms stack = std::move(children);
  while (!stack.empty()) {
    const ProjectedForm node = std::move(stack.back());
    stack.pop_back();
    const std::string_view head = node.head ? std::string_view(*node.head) : "";
    if (head == "effects" || head == "font") {
      PCB_TRY(nested, read_child_forms(source, node, limits.max_form_items, limits));
      for (ProjectedForm& child : nested) stack.push_back(std::move(child));
    } else if (head == "at") {
      PCB_CHECK(read_primary_at(source, node, limits));
    } else if (head == "hide" || head == "bold" || head == "italic" || head == "unlocked") {
      PCB_CHECK(read_primary_boolean(source, node));
    } else if (head == "size" || head == "thickness" || head == "line_spacing") {
      PCB_TRY(values, read_form_atoms(source, node, limits.max_form_items, "max_form_items"));
      const std::size_t arity = head == "size" ? 2 : 1;
      if (values.size() != arity) {
        return std::unexpected(form_error("primary numeric leaf has invalid arity", node.start));
      }
      for (const Token& value : values) PCB_CHECK(read_finite_number_atom(value, node));
    } else if (head == "layer") {
      PCB_TRY(values, read_form_atoms(source, node, limits.max_form_items, "max_form_items"));
      PCB_TRY(nested, read_child_forms(source, node, limits.max_form_items, limits));
      const bool ok = nested.empty() &&
                      (values.size() == 1 || (values.size() == 2 && bare(values[1], "knockout")));
      if (!ok) {
        return std::unexpected(
            form_error("primary layer has an invalid trailing token", node.start));
      }
    }
  }
  return {};
}

Read<void> validate_primary_attributes(std::string_view source, const ProjectedForm& form,
                                       const PcbReadLimits& limits) {
  if (plain::attributes_pass(source, form, limits)) return {};
  return validate_primary_attributes_exact(source, form, limits);
}

bool footprint_placement_is_identity(const TypedFootprint& footprint) {
  const auto zero = [](const std::optional<double>& value) { return !value || *value == 0; };
  return zero(footprint.at_x) && zero(footprint.at_y) && zero(footprint.at_angle);
}

namespace {

struct EffectsFold {
  std::string_view source;
  const PcbReadLimits& limits;
  const PrimaryFieldEvent& event;
  TypedFootprintText& result;
  bool& hide;

  Read<void> justify(const ProjectedForm& form) {
    PCB_TRY(atoms, read_form_atoms(source, form, limits.max_effects_items, "max_effects_items"));
    std::optional<std::string> horizontal;
    std::optional<std::string> vertical;
    bool mirror = false;
    for (const Token& atom : atoms) {
      const std::string word = atom_text(atom);
      if (word == "left" || word == "right") {
        horizontal = word;
      } else if (word == "top" || word == "bottom") {
        vertical = word;
      } else if (word == "mirror") {
        mirror = true;
      } else {
        return std::unexpected(not_qualified("unqualified primary justification"));
      }
    }
    result.effects.justify.clear();
    if (horizontal) result.effects.justify.push_back(*horizontal);
    if (vertical) result.effects.justify.push_back(*vertical);
    if (mirror) result.effects.justify.push_back("mirror");
    return {};
  }

  Read<bool> font(const ProjectedForm& form) {
    FormMembers members = read_form_members(source, form, limits.max_font_items, "max_font_items",
                                            limits.max_font_items, limits);
    if (!members.atoms) return std::unexpected(std::move(members.atoms).error());
    auto& atoms = *members.atoms;
    TypedFont& target = result.effects.font;
    if (has_symbol_atom(atoms, "bold")) target.bold = true;
    if (has_symbol_atom(atoms, "italic")) target.italic = true;
    if (!members.children) return std::unexpected(std::move(members.children).error());
    auto& children = *members.children;
    PCB_CHECK(check_duplicate_primary_attributes(
        children, atoms, {"face", "size", "thickness", "line_spacing", "bold", "italic"}));
    const TypedFont& own = event.record.effects.font;
    bool sized = false;
    for (const ProjectedForm& child : children) {
      if (!child.head) return std::unexpected(not_qualified(kFontAttribute));
      const std::string_view head = *child.head;
      if (head == "face") {
        target.face = own.face;
      } else if (head == "size") {
        target.height = own.height;
        target.width = own.width;
        sized = true;
      } else if (head == "thickness") {
        target.thickness = own.thickness;
      } else if (head == "line_spacing") {
        target.line_spacing = own.line_spacing;
      } else if (head == "bold" || head == "italic") {
        PCB_TRY(flag, read_primary_boolean(source, child));
        (head == "bold" ? target.bold : target.italic) = flag;
      } else {
        return std::unexpected(not_qualified(kFontAttribute));
      }
    }
    return sized;
  }

  Read<void> run(const ProjectedForm& effects) {
    result.effects.justify.clear();
    FormMembers members = read_form_members(source, effects, limits.max_effects_items,
                                            "max_effects_items", limits.max_effects_items, limits);
    if (!members.atoms) return std::unexpected(std::move(members.atoms).error());
    auto& atoms = *members.atoms;
    if (has_symbol_atom(atoms, "hide")) hide = true;
    if (!members.children) return std::unexpected(std::move(members.children).error());
    auto& children = *members.children;
    PCB_CHECK(check_duplicate_primary_attributes(children, atoms, {"font", "justify", "hide"}));
    bool sized = false;
    for (const ProjectedForm& child : children) {
      if (!child.head) return std::unexpected(not_qualified(kEffectAttribute));
      const std::string_view head = *child.head;
      if (head == "hide") {
        PCB_TRY(flag, read_primary_boolean(source, child));
        hide = flag;
      } else if (head == "justify") {
        PCB_CHECK(justify(child));
      } else if (head == "font") {
        PCB_TRY(stated, font(child));
        sized = sized || stated;
      } else {
        return std::unexpected(not_qualified(kEffectAttribute));
      }
    }
    if (!sized) {
      result.effects.font.height = 1.524;
      result.effects.font.width = 1.524;
    }
    result.effects.span = effects.span;
    return {};
  }
};

}  // namespace

std::string_view role_name(PrimaryRole role) {
  switch (role) {
    case PrimaryRole::Reference:
      return "Reference";
    case PrimaryRole::Value:
      return "Value";
    case PrimaryRole::Description:
      return "Description";
  }
  return "";
}

Read<void> check_footprint_family(const TypedPcbDocument& document, std::uint64_t index) {
  if (!family::has(document.selection, family::kFootprints)) {
    return std::unexpected(
        not_qualified("effective primary reading requires footprint source family"));
  }
  if (index >= document.footprints.size()) {
    return std::unexpected(not_qualified("primary footprint index is absent"));
  }
  return {};
}

Read<SourceForms> select_primary_source_forms(const TypedPcbDocument& document,
                                              std::uint64_t index) {
  PCB_CHECK(check_footprint_family(document, index));
  if (!family::has(document.selection, family::kFootprintProperties) ||
      !family::has(document.selection, family::kFootprintTexts)) {
    return std::unexpected(
        not_qualified("effective primary reading requires property and text source families"));
  }
  return SourceForms{footprint_child_run(document.footprint_properties, index),
                     footprint_child_run(document.footprint_texts, index)};
}

Read<std::vector<PrimaryFieldEvent>> collect_primary_events(const TypedPcbDocument& document,
                                                            const SourceForms& forms,
                                                            std::int64_t version) {
  const std::string_view source = document.source;
  const PcbReadLimits& limits = document.limits;
  std::vector<PrimaryFieldEvent> events;
  for (std::size_t i = forms.properties.first; i < forms.properties.second; ++i) {
    const PcbFootprintChildEntry& entry = document.footprint_properties[i];
    PCB_TRY(record, read_footprint_property_form(source, entry, limits));
    PCB_TRY(role, classify_primary_field_name(record.name, version));
    if (!role) continue;
    const bool legacy = record.name == "ki_description";
    if (legacy) {
      PCB_TRY(children, read_child_forms(source, entry.form, limits.max_form_items, limits));
      PCB_TRY(atoms, read_form_atoms(source, entry.form, limits.max_form_items, "max_form_items"));
      if (!children.empty() || atoms.size() != 2) {
        return std::unexpected(
            form_error("legacy ki_description accepts only its scalar value", entry.form.start));
      }
    }
    record.name = std::string(role_name(*role));
    PCB_CHECK(validate_primary_attributes(source, entry.form, limits));
    events.push_back({std::move(record), entry.form, false, legacy});
  }
  for (std::size_t i = forms.texts.first; i < forms.texts.second; ++i) {
    const PcbFootprintChildEntry& entry = document.footprint_texts[i];
    PCB_TRY(record, read_footprint_text_form(source, entry, limits));
    PrimaryRole role;
    if (record.name == "reference") {
      role = PrimaryRole::Reference;
    } else if (record.name == "value") {
      role = PrimaryRole::Value;
    } else {
      continue;
    }
    PCB_CHECK(validate_primary_attributes(source, entry.form, limits));
    PCB_TRY(children, read_child_forms(source, entry.form, limits.max_form_items, limits));
    record.placement_complete = has_child(children, "at") && has_child(children, "layer");
    record.name = std::string(role_name(role));
    events.push_back({std::move(record), entry.form, true, false});
  }
  std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) {
    return a.form.span.start < b.form.span.start;
  });
  return events;
}

bool is_not_qualified(const KicadSourceError& error) {
  return !error.location && error.stage == source_stage::kSemantic &&
         error.kind == source_kind::kInvalidValue;
}

Read<std::optional<PrimaryRole>> classify_primary_field_name(std::string_view name,
                                                             std::int64_t version) {
  if (name == "Reference") return std::optional<PrimaryRole>(PrimaryRole::Reference);
  if (name == "Value") return std::optional<PrimaryRole>(PrimaryRole::Value);
  if (name == "Description") return std::optional<PrimaryRole>(PrimaryRole::Description);
  if (name == "ki_description") {
    if (version <= 0) {
      return std::unexpected(
          not_qualified("legacy description classification needs source version context"));
    }
    if (version < kPrimaryVersionThreshold) {
      return std::optional<PrimaryRole>(PrimaryRole::Description);
    }
  }
  return std::optional<PrimaryRole>();
}

Read<std::vector<PrimaryFieldEvent>> collect_footprint_primary_events(
    const TypedPcbDocument& document, std::uint64_t footprint_index) {
  PCB_TRY(forms, select_primary_source_forms(document, footprint_index));
  PCB_TRY(settings, read_pcb_general_settings(document));
  return collect_primary_events(document, forms, settings.version);
}

Read<std::optional<TypedFootprintText>> fold_effective_primary_field(
    std::string_view source, const std::vector<PrimaryFieldEvent>& events,
    const TypedFootprint& footprint, std::int64_t version, std::string_view role,
    const PcbReadLimits& limits) {
  if (auto fast = plain::fold_effective_field(source, events, footprint, version, role, limits)) {
    return std::move(*fast);
  }
  return fold_effective_primary_field_exact(source, events, footprint, version, role, limits);
}

Read<std::optional<TypedFootprintText>> fold_effective_primary_field_exact(
    std::string_view source, const std::vector<PrimaryFieldEvent>& events,
    const TypedFootprint& footprint, std::int64_t version, std::string_view role,
    const PcbReadLimits& limits) {
  std::optional<TypedFootprintText> running;
  for (const PrimaryFieldEvent& event : events) {
    if (event.record.name != role) continue;
    if (event.legacy_description) {
      if (running && running->render_cache_span) return std::unexpected(not_qualified(kCacheProof));
      TypedFootprintText base = running ? *running : event.record;
      base.name = event.record.name;
      base.value = event.record.value;
      base.span = event.record.span;
      running = std::move(base);
      continue;
    }
    FormMembers members = read_form_members(source, event.form, limits.max_form_items,
                                            "max_form_items", limits.max_form_items, limits);
    if (!members.children) return std::unexpected(std::move(members.children).error());
    auto& children = *members.children;
    if (!members.atoms) return std::unexpected(std::move(members.atoms).error());
    auto& atoms = *members.atoms;
    const Tokens trailing(atoms.begin() + std::min<std::size_t>(2, atoms.size()), atoms.end());
    PCB_CHECK(check_duplicate_primary_attributes(
        children, trailing,
        {"at", "layer", "hide", "unlocked", "effects", "render_cache", "uuid"}));
    for (const Token& atom : trailing) {
      const std::string word = atom_text(atom);
      if (word != "hide" && word != "unlocked") {
        return std::unexpected(not_qualified(kFieldAttribute));
      }
    }
    const bool inherits = !event.from_text && running.has_value();
    TypedFootprintText result = inherits ? *running : event.record;
    result.name = event.record.name;
    result.value = event.record.value;

    const bool has_at = has_child(children, "at");
    const bool has_layer = has_child(children, "layer");
    if (inherits && running->placement_complete && !has_at &&
        !footprint_placement_is_identity(footprint)) {
      return std::unexpected(
          not_qualified("primary partial placement requires qualified source frame replay"));
    }
    if (has_at) {
      result.placement.x = event.record.placement.x;
      result.placement.y = event.record.placement.y;
      PCB_TRY(at, read_primary_placement(source, children, limits));
      result.placement.angle = at.angle;
    } else {
      result.placement.angle = 0;
    }
    result.placement.unlocked = false;
    if (has_layer) {
      result.layer = event.record.layer;
      result.knockout = result.knockout || event.record.knockout;
    }
    result.placement_complete =
        inherits ? running->placement_complete || (has_at && has_layer) : has_at && has_layer;

    result.unlocked = false;
    bool hide = event.from_text ? event.record.hide : version < kPrimaryVersionThreshold;
    if (has_symbol_atom(trailing, "hide")) hide = true;
    for (const ProjectedForm& child : children) {
      if (!child.head) return std::unexpected(not_qualified(kFieldAttribute));
      const std::string_view head = *child.head;
      if (head == "at") {
        PCB_TRY(at, read_primary_at(source, child, limits));
        if (at.unlocked) result.unlocked = true;
      } else if (head == "unlocked") {
        PCB_TRY(flag, read_primary_boolean(source, child));
        result.unlocked = flag;
      } else if (head == "hide") {
        PCB_TRY(flag, read_primary_boolean(source, child));
        hide = flag;
      } else if (head == "layer" || head == "uuid" || head == "tstamp" || head == "render_cache") {
        continue;
      } else if (head == "effects") {
        PCB_CHECK((EffectsFold{source, limits, event, result, hide}.run(child)));
      } else {
        return std::unexpected(not_qualified(kFieldAttribute));
      }
    }
    if (inherits && running->render_cache_span && !event.record.render_cache_span) {
      return std::unexpected(not_qualified(kCacheProof));
    }
    result.render_cache_span = event.record.render_cache_span;
    if (event.record.uuid) result.uuid = event.record.uuid;
    result.span = event.record.span;
    result.hide = hide;
    result.effects.hide = hide;
    running = std::move(result);
  }
  return running;
}

Read<std::optional<TypedFootprintText>> read_primary_field(const TypedPcbDocument& document,
                                                           std::uint64_t footprint_index,
                                                           std::string_view selector) {
  if (selector != "Reference" && selector != "Value" && selector != "Description") {
    return std::unexpected(
        not_qualified("primary selector must be Reference, Value, or Description"));
  }
  PCB_CHECK(check_footprint_family(document, footprint_index));
  PCB_TRY(footprint, read_footprint_form(document.source, document.footprints[footprint_index],
                                         document.limits));
  PCB_TRY(settings, read_pcb_general_settings(document));
  PCB_TRY(events, collect_footprint_primary_events(document, footprint_index));
  return fold_effective_primary_field(document.source, events, footprint, settings.version,
                                      selector, document.limits);
}

}  // namespace kicad::pcb_file::primary
