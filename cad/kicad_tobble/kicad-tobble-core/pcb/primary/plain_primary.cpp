#include "cad/kicad_tobble/kicad-tobble-core/pcb/primary/plain_primary.hpp"

#include <algorithm>
#include <initializer_list>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/plain_values.hpp"

// Each check follows its exact counterpart in primary.cpp step by step; where that one
// reports an error, this one gives up (a bare `return std::nullopt` or `false`), so the two
// cannot disagree on a result, only on who produces it.
namespace kicad::pcb_file::primary::plain {
namespace {

using pcb_file::plain::Node;
using pcb_file::plain::Tree;

// read_primary_boolean.
std::optional<bool> boolean(const Tree& tree, const Node& form) {
  const bool unlocked = form.text == "unlocked";
  if (form.atom_count == 0) {
    if (unlocked) return std::nullopt;
    return true;
  }
  if (form.atom_count != 1) return std::nullopt;
  const Node& word = *tree.first_atom(form);
  if (word.kind != lexer::TokenKind::Symbol) return std::nullopt;
  if (word.text == "yes") return true;
  if (word.text == "no") return false;
  if (!unlocked && word.text == "true") return true;
  if (!unlocked && word.text == "false") return false;
  return std::nullopt;
}

// An atom's name as the duplicate check sees it: quoted atoms decoded.
std::string atom_name(const Node& atom) {
  if (atom.kind == lexer::TokenKind::QuotedString) return pcb_file::plain::text(atom);
  return std::string(atom.text);
}

// check_duplicate_primary_attributes over the form's child forms and its atoms from
// `first_atom` on: false where a listed name comes twice.
bool no_duplicates(const Tree& tree, const Node& form, std::size_t first_atom,
                   std::initializer_list<std::string_view> names) {
  std::uint64_t seen = 0;
  const auto enter = [&](std::string_view name) {
    const auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end()) return true;
    const std::uint64_t bit = std::uint64_t{1} << (found - names.begin());
    if ((seen & bit) != 0) return false;
    seen |= bit;
    return true;
  };
  for (const Node* member = tree.first(form); member; member = tree.next(*member)) {
    if (member->is_form() && !enter(member->text)) return false;
  }
  std::size_t index = 0;
  for (const Node* member = tree.first(form); member; member = tree.next(*member)) {
    if (member->is_form() || index++ < first_atom) continue;
    if (!enter(atom_name(*member))) return false;
  }
  return true;
}

bool has_symbol(const Tree& tree, const Node& form, std::string_view word) {
  for (const Node* member = tree.first(form); member; member = tree.next(*member)) {
    if (member->is_symbol(word)) return true;
  }
  return false;
}

// The nested forms validate_primary_attributes looks into are few and shallow; deeper
// nesting is left to its own loop.
constexpr int kMostNesting = 32;

// The child form checks of validate_primary_attributes below `form`.
bool children_pass(const Tree& tree, const Node& form, const PcbReadLimits& limits, int nesting) {
  if (nesting > kMostNesting) return false;
  for (const Node* child = tree.first(form); child; child = tree.next(*child)) {
    if (!child->is_form()) continue;
    const std::string_view head = child->text;
    if (head == "effects" || head == "font") {
      if (child->form_count > limits.max_form_items) return false;
      if (!children_pass(tree, *child, limits, nesting + 1)) return false;
    } else if (head == "at") {
      if (!pcb_file::plain::primary_at(tree, *child, limits)) return false;
    } else if (head == "hide" || head == "bold" || head == "italic" || head == "unlocked") {
      if (!boolean(tree, *child)) return false;
    } else if (head == "size" || head == "thickness" || head == "line_spacing") {
      const std::size_t arity = head == "size" ? 2 : 1;
      if (child->atom_count > limits.max_form_items || child->atom_count != arity) return false;
      for (const Node* value = tree.first(*child); value; value = tree.next(*value)) {
        if (!value->is_form() && !pcb_file::plain::finite_number(*value)) return false;
      }
    } else if (head == "layer") {
      if (child->atom_count > limits.max_form_items || child->form_count != 0) return false;
      const auto [name, second] = tree.first_two_atoms(*child);
      const bool ok =
          child->atom_count == 1 || (child->atom_count == 2 && second->is_symbol("knockout"));
      if (!ok) return false;
    }
  }
  return true;
}

// EffectsFold of primary.cpp.
struct EffectsFold {
  const Tree& tree;
  const pcb_file::plain::Values& values;
  const PcbReadLimits& limits;
  const PrimaryFieldEvent& event;
  TypedFootprintText& result;
  bool& hide;

  bool justify(const Node& form) {
    if (form.atom_count > limits.max_effects_items) return false;
    bool horizontal_set = false;
    bool vertical_set = false;
    std::string horizontal;
    std::string vertical;
    bool mirror = false;
    for (const Node* atom = tree.first(form); atom; atom = tree.next(*atom)) {
      if (atom->is_form()) continue;
      std::string word = pcb_file::plain::text(*atom);
      if (word == "left" || word == "right") {
        horizontal = std::move(word);
        horizontal_set = true;
      } else if (word == "top" || word == "bottom") {
        vertical = std::move(word);
        vertical_set = true;
      } else if (word == "mirror") {
        mirror = true;
      } else {
        return false;
      }
    }
    std::vector<std::string>& out = result.effects.justify;
    out.clear();
    if (horizontal_set) out.push_back(std::move(horizontal));
    if (vertical_set) out.push_back(std::move(vertical));
    if (mirror) out.emplace_back("mirror");
    return true;
  }

  // Whether the font states a size; no value where the exact fold refuses it.
  std::optional<bool> font(const Node& form) {
    if (form.atom_count > limits.max_font_items || form.form_count > limits.max_font_items) {
      return std::nullopt;
    }
    TypedFont& target = result.effects.font;
    if (has_symbol(tree, form, "bold")) target.bold = true;
    if (has_symbol(tree, form, "italic")) target.italic = true;
    if (!no_duplicates(tree, form, 0,
                       {"face", "size", "thickness", "line_spacing", "bold", "italic"})) {
      return std::nullopt;
    }
    const TypedFont& own = event.record.effects.font;
    bool sized = false;
    for (const Node* child = tree.first(form); child; child = tree.next(*child)) {
      if (!child->is_form()) continue;
      const std::string_view head = child->text;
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
        const auto flag = boolean(tree, *child);
        if (!flag) return std::nullopt;
        (head == "bold" ? target.bold : target.italic) = *flag;
      } else {
        return std::nullopt;
      }
    }
    return sized;
  }

  bool run(const Node& effects) {
    result.effects.justify.clear();
    if (effects.atom_count > limits.max_effects_items ||
        effects.form_count > limits.max_effects_items) {
      return false;
    }
    if (has_symbol(tree, effects, "hide")) hide = true;
    if (!no_duplicates(tree, effects, 0, {"font", "justify", "hide"})) return false;
    bool sized = false;
    for (const Node* child = tree.first(effects); child; child = tree.next(*child)) {
      if (!child->is_form()) continue;
      const std::string_view head = child->text;
      if (head == "hide") {
        const auto flag = boolean(tree, *child);
        if (!flag) return false;
        hide = *flag;
      } else if (head == "justify") {
        if (!justify(*child)) return false;
      } else if (head == "font") {
        const auto stated = font(*child);
        if (!stated) return false;
        sized = sized || *stated;
      } else {
        return false;
      }
    }
    if (!sized) {
      result.effects.font.height = 1.524;
      result.effects.font.width = 1.524;
    }
    result.effects.span = values.span(effects);
    return true;
  }
};

}  // namespace

bool attributes_pass(std::string_view source, const ProjectedForm& form,
                     const PcbReadLimits& limits) {
  const Tree* tree = pcb_file::plain::read_tree(source, form, limits);
  if (!tree) return false;
  const Node& item = tree->root();
  if (item.atom_count > limits.max_form_items || item.form_count > limits.max_form_items) {
    return false;
  }
  std::size_t index = 0;
  for (const Node* atom = tree->first(item); atom; atom = tree->next(*atom)) {
    if (atom->is_form()) continue;
    if (index++ >= 2 && atom->is_symbol("unlocked")) return false;
  }
  return children_pass(*tree, item, limits, 0);
}

std::optional<std::optional<TypedFootprintText>> fold_effective_field(
    std::string_view source, const std::vector<PrimaryFieldEvent>& events,
    const TypedFootprint& footprint, std::int64_t version, std::string_view role,
    const PcbReadLimits& limits) {
  std::optional<TypedFootprintText> running;
  for (const PrimaryFieldEvent& event : events) {
    if (event.record.name != role) continue;
    if (event.legacy_description) {
      if (running && running->render_cache_span) return std::nullopt;
      TypedFootprintText base = running ? *running : event.record;
      base.name = event.record.name;
      base.value = event.record.value;
      base.span = event.record.span;
      running = std::move(base);
      continue;
    }
    const Tree* tree = pcb_file::plain::read_tree(source, event.form, limits);
    if (!tree) return std::nullopt;
    const Node& item = tree->root();
    if (item.atom_count > limits.max_form_items || item.form_count > limits.max_form_items) {
      return std::nullopt;
    }
    const pcb_file::plain::Values values(*tree, event.form);
    if (!no_duplicates(*tree, item, 2,
                       {"at", "layer", "hide", "unlocked", "effects", "render_cache", "uuid"})) {
      return std::nullopt;
    }
    bool trailing_hide = false;
    std::size_t index = 0;
    for (const Node* atom = tree->first(item); atom; atom = tree->next(*atom)) {
      if (atom->is_form() || index++ < 2) continue;
      const std::string word = pcb_file::plain::text(*atom);
      if (word != "hide" && word != "unlocked") return std::nullopt;
      trailing_hide = trailing_hide || atom->is_symbol("hide");
    }
    const bool inherits = !event.from_text && running.has_value();
    TypedFootprintText result = inherits ? *running : event.record;
    result.name = event.record.name;
    result.value = event.record.value;

    const Node* at = tree->child(item, "at");
    const bool has_layer = tree->child(item, "layer") != nullptr;
    if (inherits && running->placement_complete && !at &&
        !footprint_placement_is_identity(footprint)) {
      return std::nullopt;
    }
    if (at) {
      result.placement.x = event.record.placement.x;
      result.placement.y = event.record.placement.y;
      const auto placement = pcb_file::plain::primary_at(*tree, *at, limits);
      if (!placement) return std::nullopt;
      result.placement.angle = placement->angle;
    } else {
      result.placement.angle = 0;
    }
    result.placement.unlocked = false;
    if (has_layer) {
      result.layer = event.record.layer;
      result.knockout = result.knockout || event.record.knockout;
    }
    result.placement_complete =
        inherits ? running->placement_complete || (at && has_layer) : at && has_layer;

    result.unlocked = false;
    bool hide = event.from_text ? event.record.hide : version < kPrimaryVersionThreshold;
    if (trailing_hide) hide = true;
    for (const Node* child = tree->first(item); child; child = tree->next(*child)) {
      if (!child->is_form()) continue;
      const std::string_view head = child->text;
      if (head == "at") {
        const auto placement = pcb_file::plain::primary_at(*tree, *child, limits);
        if (!placement) return std::nullopt;
        if (placement->unlocked) result.unlocked = true;
      } else if (head == "unlocked") {
        const auto flag = boolean(*tree, *child);
        if (!flag) return std::nullopt;
        result.unlocked = *flag;
      } else if (head == "hide") {
        const auto flag = boolean(*tree, *child);
        if (!flag) return std::nullopt;
        hide = *flag;
      } else if (head == "layer" || head == "uuid" || head == "tstamp" || head == "render_cache") {
        continue;
      } else if (head == "effects") {
        if (!EffectsFold{*tree, values, limits, event, result, hide}.run(*child)) {
          return std::nullopt;
        }
      } else {
        return std::nullopt;
      }
    }
    if (inherits && running->render_cache_span && !event.record.render_cache_span) {
      return std::nullopt;
    }
    result.render_cache_span = event.record.render_cache_span;
    if (event.record.uuid) result.uuid = event.record.uuid;
    result.span = event.record.span;
    result.hide = hide;
    result.effects.hide = hide;
    running = std::move(result);
  }
  return std::optional<std::optional<TypedFootprintText>>(std::move(running));
}

}  // namespace kicad::pcb_file::primary::plain
