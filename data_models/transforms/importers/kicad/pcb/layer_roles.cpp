#include "data_models/transforms/importers/kicad/pcb/layer_roles.hpp"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace kicad_import {

namespace {

using pcb::PcbLayerFamily;
using pcb::PcbLayerKind;
using pcb::PcbLayerSide;

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& ch : out) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return out;
}

// An optional "+", then one or more digits, within 64 bits and not zero; leading zeros allowed.
std::optional<std::uint64_t> inner_number(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    const std::uint64_t digit = static_cast<std::uint64_t>(ch - '0');
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  if (value == 0) return std::nullopt;
  return value;
}

struct FixedRole {
  std::string_view role;
  PcbLayerFamily family;
  PcbLayerKind kind;
};

// The fixed names, lowered, with their role text; the side comes from the prefix.
std::optional<FixedRole> fixed_role(std::string_view lowered) {
  struct Row {
    std::array<std::string_view, 4> names;
    FixedRole role;
  };
  static constexpr Row kRows[] = {
      {{"f.fab", "b.fab"}, {"fabrication", PcbLayerFamily::fabrication, PcbLayerKind::document}},
      {{"f.mask", "b.mask"}, {"soldermask", PcbLayerFamily::soldermask, PcbLayerKind::soldermask}},
      {{"f.paste", "b.paste"},
       {"solderpaste", PcbLayerFamily::solderpaste, PcbLayerKind::solderpaste}},
      {{"f.silks", "b.silks"},
       {"silkscreen", PcbLayerFamily::silkscreen, PcbLayerKind::silkscreen}},
      {{"f.adhes", "b.adhes", "f.adhesive", "b.adhesive"},
       {"adhesive", PcbLayerFamily::adhesive, PcbLayerKind::other}},
      {{"f.crtyd", "b.crtyd"},
       {"documentation.courtyard", PcbLayerFamily::documentation, PcbLayerKind::document}},
      {{"margin"}, {"mechanical.margin", PcbLayerFamily::mechanical, PcbLayerKind::mechanical}},
      {{"edge.cuts"}, {"board_outline", PcbLayerFamily::boardOutline, PcbLayerKind::boardOutline}},
  };
  for (const Row& row : kRows) {
    for (std::string_view name : row.names) {
      if (!name.empty() && name == lowered) return row.role;
    }
  }
  return std::nullopt;
}

KicadImportError unsupported(std::string_view what, std::string_view name) {
  return KicadImportError::unsupported_mapping(std::string(what) + " " + std::string(name));
}

}  // namespace

ImportResult<pcb::construction::LogicalLayerDeclaration> kicad_layer_canonical_role(
    std::string_view name) {
  const std::string lowered = ascii_lower(name);
  PcbLayerSide side = PcbLayerSide::other;
  std::string_view side_text;
  if (lowered.size() >= 2) {
    if (lowered.starts_with("f.")) {
      side = PcbLayerSide::top;
      side_text = "top";
    } else if (lowered.starts_with("b.")) {
      side = PcbLayerSide::bottom;
      side_text = "bottom";
    } else if (lowered.starts_with("in") && lowered.size() >= 3 && lowered.ends_with(".cu")) {
      side = PcbLayerSide::internal;
    }
  }

  std::string key;
  PcbLayerFamily family = PcbLayerFamily::documentation;
  PcbLayerKind kind = PcbLayerKind::document;
  if (lowered.size() <= 2) {
    return std::unexpected(unsupported("logical layer", name));
  } else if (lowered.ends_with(".cu")) {
    if (side == PcbLayerSide::internal) {
      const std::string_view digits = std::string_view(lowered).substr(2, lowered.size() - 5);
      const std::optional<std::uint64_t> number = inner_number(digits);
      if (!number) return std::unexpected(unsupported("copper layer", name));
      key = "copper.inner." + std::to_string(*number);
    } else if (!side_text.empty()) {
      key = "copper." + std::string(side_text);
    } else {
      return std::unexpected(unsupported("copper layer", name));
    }
    family = PcbLayerFamily::copper;
    kind = PcbLayerKind::copper;
  } else if (const std::optional<FixedRole> role = fixed_role(lowered)) {
    key = side_text.empty() ? std::string(role->role)
                            : std::string(role->role) + "." + std::string(side_text);
    family = role->family;
    kind = role->kind;
  } else if (lowered.find("user") != std::string::npos ||
             (lowered.size() >= 3 && lowered.starts_with("eco"))) {
    std::string suffix = lowered;
    for (char& ch : suffix) {
      if (ch == '.') ch = '_';
    }
    key = "documentation." + suffix;
  } else {
    return std::unexpected(unsupported("logical layer", name));
  }

  auto checked = pcb::PcbLayerKey::check_pattern(key);
  if (!checked) {
    return std::unexpected(KicadImportError::invalid_input("canonical layer: " + checked.error()));
  }
  return pcb::construction::LogicalLayerDeclaration{.layer_key = std::move(*checked),
                                                    .roles = {},
                                                    .name = std::nullopt,
                                                    .is_enabled = true,
                                                    .side = side,
                                                    .family = family,
                                                    .kind = kind};
}

}  // namespace kicad_import
