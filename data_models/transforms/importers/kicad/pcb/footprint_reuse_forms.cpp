#include "data_models/transforms/importers/kicad/pcb/footprint_reuse_forms.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "base/json_write.hpp"
#include "base/uuid_v7.hpp"
#include "data_models/transforms/importers/kicad/pcb/reuse_labels.hpp"

namespace kicad_import::footprint_reuse {

namespace {

enum class Form { Fingerprint, Rebound };

constexpr std::array<std::string_view, 8> kSortedRootLists = {
    "embedded_files", "holes",     "models_3d",    "parameters",
    "pads",           "padstacks", "realizations", "text"};

const FootprintRoleNode* child_of(const FootprintRoleNode* node, const std::string& name) {
  if (!node) return nullptr;
  const auto found = node->children.find(name);
  if (found != node->children.end()) return found->second.get();
  return node->default_child.get();
}

bool is_lower_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

std::optional<base::JsonValue> walk(Form form, const base::JsonValue& value,
                                    const FootprintRoleNode* node, const IdentityRemap* remap,
                                    std::vector<std::string>& path) {
  if (node && node->excluded) return std::nullopt;
  if (node && node->role) {
    if (form == Form::Fingerprint) {
      return base::JsonValue::string(node->is_reference ? "@reference" : "@identity");
    }
    if (value.is_string()) {
      if (const std::string* mapped = import_hashmap::get_by_str(*remap, value.as_string())) {
        return base::JsonValue::string(*mapped);
      }
    }
    return value;
  }
  if (value.is_string()) {
    const std::string& text = value.as_string();
    if (path.size() == 3 && path[0] == "padstacks" && path[2] == "key") {
      if (const auto uuid = read_generated_key(text, "padstack.p")) {
        if (form == Form::Fingerprint) return base::JsonValue::string("padstack.p@generated");
        if (!remap->empty()) {
          if (const std::string* mapped = import_hashmap::get_by_str(*remap, *uuid)) {
            return base::JsonValue::string("padstack.p" + *mapped);
          }
        }
      }
    } else if (path.size() == 5 && path[0] == "padstacks" && path[2] == "cuts" &&
               path[4] == "cut_key" && read_generated_key(text, "cut.k")) {
      return base::JsonValue::string("cut.k@generated");
    }
    return value;
  }
  if (value.is_array()) {
    const base::JsonArray& elements = value.as_array();
    base::JsonArray kept;
    kept.reserve(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) {
      path.push_back(std::to_string(i));
      std::optional<base::JsonValue> element =
          walk(form, elements[i], child_of(node, path.back()), remap, path);
      path.pop_back();
      if (element) kept.push_back(std::move(*element));
    }
    if (path.size() == 1 &&
        std::find(kSortedRootLists.begin(), kSortedRootLists.end(), path.front()) !=
            kSortedRootLists.end() &&
        kept.size() >= 2) {
      std::vector<std::pair<std::string, std::size_t>> keys;
      keys.reserve(kept.size());
      for (std::size_t i = 0; i < kept.size(); ++i)
        keys.emplace_back(base::json_compact_text(kept[i]), i);
      std::stable_sort(keys.begin(), keys.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      base::JsonArray sorted;
      sorted.reserve(kept.size());
      for (const auto& [text, index] : keys) sorted.push_back(std::move(kept[index]));
      kept = std::move(sorted);
    }
    return base::JsonValue::array(std::move(kept));
  }
  if (value.is_object()) {
    base::JsonObject members;
    for (const auto& [name, member] : value.as_object()) {
      path.push_back(name);
      std::optional<base::JsonValue> walked = walk(form, member, child_of(node, name), remap, path);
      path.pop_back();
      if (walked) members.emplace_back(name, std::move(*walked));
    }
    return base::JsonValue::object(std::move(members));
  }
  return value;
}

bool is_sorted_root_list(const std::vector<std::string>& path) {
  return path.size() == 1 && std::find(kSortedRootLists.begin(), kSortedRootLists.end(),
                                       path.front()) != kSortedRootLists.end();
}

bool needs_escape(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\';
  });
}

// The order of two names' quoted JSON texts (closing quote included), without writing them when
// neither needs an escape: past a common prefix, the shorter name's next byte is the quote.
int quoted_name_compare(std::string_view a, std::string_view b) {
  if (needs_escape(a) || needs_escape(b)) {
    std::string qa;
    std::string qb;
    append_json_string(qa, a);
    append_json_string(qb, b);
    return qa.compare(qb);
  }
  const std::size_t common = std::min(a.size(), b.size());
  if (const int c = a.substr(0, common).compare(b.substr(0, common)); c != 0) return c;
  if (a.size() == b.size()) return 0;
  const auto next_a = static_cast<unsigned char>(a.size() > common ? a[common] : '"');
  const auto next_b = static_cast<unsigned char>(b.size() > common ? b[common] : '"');
  return next_a < next_b ? -1 : 1;
}

// Both texts escape strings alike (the escapes of base::append_json_string).
void write_string(FormText, std::string_view value, std::string& out) {
  append_json_string(out, value);
}

void write_plain(FormText text, const base::JsonValue& value, std::string& out) {
  if (text == FormText::Compact) {
    base::write_json_compact(out, value);
  } else {
    append_canonical_json(out, value);
  }
}

// What walk() gives, written as text as it is walked. A member or element is left out exactly
// when its role node is excluded, which is known before anything of it is written.
bool write_walk(Form form, FormText text, const base::JsonValue& value,
                const FootprintRoleNode* node, const IdentityRemap* remap,
                std::vector<std::string>& path, std::string& out,
                const KnownTexts* known = nullptr) {
  if (node && node->excluded) return false;
  if (known && value.is_object()) {
    if (const auto found = known->find(&value);
        found != known->end() && found->second.node == node) {
      out += found->second.text;
      return true;
    }
  }
  if (node && node->role) {
    if (form == Form::Fingerprint) {
      write_string(text, node->is_reference ? "@reference" : "@identity", out);
      return true;
    }
    if (value.is_string()) {
      if (const std::string* mapped = import_hashmap::get_by_str(*remap, value.as_string())) {
        write_string(text, *mapped, out);
        return true;
      }
    }
    write_plain(text, value, out);
    return true;
  }
  if (value.is_string()) {
    const std::string& string = value.as_string();
    if (path.size() == 3 && path[0] == "padstacks" && path[2] == "key") {
      if (const auto uuid = read_generated_key(string, "padstack.p")) {
        if (form == Form::Fingerprint) {
          write_string(text, "padstack.p@generated", out);
          return true;
        }
        if (!remap->empty()) {
          if (const std::string* mapped = import_hashmap::get_by_str(*remap, *uuid)) {
            write_string(text, "padstack.p" + *mapped, out);
            return true;
          }
        }
      }
    } else if (path.size() == 5 && path[0] == "padstacks" && path[2] == "cuts" &&
               path[4] == "cut_key" && read_generated_key(string, "cut.k")) {
      write_string(text, "cut.k@generated", out);
      return true;
    }
    write_string(text, string, out);
    return true;
  }
  if (const base::JsonArray* elements = value.if_array()) {
    out.push_back('[');
    if (is_sorted_root_list(path)) {
      // Ordered by each element's compact text; the canonical text is written in that order.
      std::vector<std::pair<std::string, std::string>> kept;
      kept.reserve(elements->size());
      for (std::size_t i = 0; i < elements->size(); ++i) {
        path.push_back(std::to_string(i));
        const FootprintRoleNode* child = child_of(node, path.back());
        std::string compact;
        if (write_walk(form, FormText::Compact, (*elements)[i], child, remap, path, compact,
                       text == FormText::Compact ? known : nullptr)) {
          std::string canonical;
          if (text == FormText::Canonical) {
            write_walk(form, text, (*elements)[i], child, remap, path, canonical, known);
          }
          kept.emplace_back(std::move(compact), std::move(canonical));
        }
        path.pop_back();
      }
      std::stable_sort(kept.begin(), kept.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      for (std::size_t k = 0; k < kept.size(); ++k) {
        if (k > 0) out.push_back(',');
        out += text == FormText::Compact ? kept[k].first : kept[k].second;
      }
    } else {
      bool first = true;
      for (std::size_t i = 0; i < elements->size(); ++i) {
        path.push_back(std::to_string(i));
        const FootprintRoleNode* child = child_of(node, path.back());
        if (!(child && child->excluded)) {
          if (!first) out.push_back(',');
          first = false;
          write_walk(form, text, (*elements)[i], child, remap, path, out, known);
        }
        path.pop_back();
      }
    }
    out.push_back(']');
    return true;
  }
  if (const base::JsonObject* members = value.if_object()) {
    std::vector<std::size_t> order;
    order.reserve(members->size());
    for (std::size_t i = 0; i < members->size(); ++i) {
      const FootprintRoleNode* child = child_of(node, (*members)[i].first);
      if (!(child && child->excluded)) order.push_back(i);
    }
    if (text == FormText::Canonical) {
      // By quoted name; of a repeated name only the last member is written.
      std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int c = quoted_name_compare((*members)[a].first, (*members)[b].first);
        return c != 0 ? c < 0 : a > b;
      });
    }
    out.push_back('{');
    bool first = true;
    for (std::size_t k = 0; k < order.size(); ++k) {
      const auto& [name, member] = (*members)[order[k]];
      if (text == FormText::Canonical && k > 0 && name == (*members)[order[k - 1]].first) continue;
      if (!first) out.push_back(',');
      first = false;
      write_string(text, name, out);
      out.push_back(':');
      path.push_back(name);
      write_walk(form, text, member, child_of(node, name), remap, path, out, known);
      path.pop_back();
    }
    out.push_back('}');
    return true;
  }
  write_plain(text, value, out);
  return true;
}

ImportStatus remap_identity(const pcb::UuidV7& id, const IdentityRemap& identity_remap,
                            CollectedRemap& collected, std::string_view absent) {
  const std::string* mapped =
      import_hashmap::get_by_str(identity_remap, id.format_lower_hyphenated());
  if (!mapped) return std::unexpected(KicadImportError::invalid_input(std::string(absent)));
  collected.insert_or_assign(id, *mapped);
  return {};
}

}  // namespace

std::optional<std::string> read_generated_key(std::string_view text, std::string_view prefix) {
  if (text.size() != prefix.size() + 32 || !text.starts_with(prefix)) return std::nullopt;
  const std::string_view digits = text.substr(prefix.size());
  for (const char c : digits) {
    const bool hex = is_lower_hex(c) || (c >= 'A' && c <= 'F');
    if (!hex) return std::nullopt;
  }
  std::string hyphenated;
  hyphenated.reserve(36);
  hyphenated.append(digits.substr(0, 8)).push_back('-');
  hyphenated.append(digits.substr(8, 4)).push_back('-');
  hyphenated.append(digits.substr(12, 4)).push_back('-');
  hyphenated.append(digits.substr(16, 4)).push_back('-');
  hyphenated.append(digits.substr(20, 12));
  const bool lower = std::all_of(digits.begin(), digits.end(), is_lower_hex);
  const char variant = hyphenated[19];
  if (!lower || hyphenated[14] != '7' ||
      (variant != '8' && variant != '9' && variant != 'a' && variant != 'b')) {
    return std::nullopt;
  }
  return hyphenated;
}

std::optional<base::JsonValue> fingerprint_value(const base::JsonValue& value,
                                                 const FootprintRoleNode* node,
                                                 std::vector<std::string>& path) {
  return walk(Form::Fingerprint, value, node, nullptr, path);
}

std::optional<base::JsonValue> rebind_value(const base::JsonValue& value,
                                            const FootprintRoleNode* node,
                                            const IdentityRemap& identity_remap,
                                            std::vector<std::string>& path) {
  return walk(Form::Rebound, value, node, &identity_remap, path);
}

std::optional<std::string> fingerprint_text(const base::JsonValue& value,
                                            const FootprintRoleNode* node,
                                            std::vector<std::string>& path, FormText text,
                                            const KnownTexts* known) {
  std::string out;
  if (!write_walk(Form::Fingerprint, text, value, node, nullptr, path, out, known)) {
    return std::nullopt;
  }
  return out;
}

std::optional<std::string> rebound_text(const base::JsonValue& value, const FootprintRoleNode* node,
                                        const IdentityRemap& identity_remap,
                                        std::vector<std::string>& path, FormText text) {
  std::string out;
  if (!write_walk(Form::Rebound, text, value, node, &identity_remap, path, out)) {
    return std::nullopt;
  }
  return out;
}

ImportStatus remap_text_identity(const pcb::UuidV7& id, const IdentityRemap& identity_remap,
                                 CollectedRemap& collected) {
  return remap_identity(id, identity_remap, collected,
                        "reusable footprint text identity is absent");
}

ImportStatus remap_pad_identity(const pcb::UuidV7& id, const IdentityRemap& identity_remap,
                                CollectedRemap& collected) {
  return remap_identity(id, identity_remap, collected, "reusable footprint pad identity is absent");
}

}  // namespace kicad_import::footprint_reuse
