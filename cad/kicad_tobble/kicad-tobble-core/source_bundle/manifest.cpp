#include "cad/kicad_tobble/kicad-tobble-core/source_bundle/manifest.hpp"

#include <array>
#include <charconv>
#include <set>
#include <span>

namespace kicad {
namespace {

constexpr std::array<std::string_view, 6> kKindNames = {
    "project", "schematic", "symbol_library", "symbol_table", "worksheet", "other"};

bool ends_with_ascii_nocase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  const std::string_view tail = text.substr(text.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    char ch = tail[i];
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    if (ch != suffix[i]) return false;
  }
  return true;
}

std::string_view json_type_name(const base::JsonValue& value) {
  switch (value.kind()) {
    case base::JsonValue::Kind::null:
      return "null";
    case base::JsonValue::Kind::boolean:
      return "boolean";
    case base::JsonValue::Kind::number:
      return "number";
    case base::JsonValue::Kind::string:
      return "string";
    case base::JsonValue::Kind::array:
      return "sequence";
    case base::JsonValue::Kind::object:
      return "map";
  }
  return "value";
}

std::string invalid_type(const base::JsonValue& value, std::string_view expected,
                         std::string_view member) {
  return "invalid type: " + std::string(json_type_name(value)) + ", expected " +
         std::string(expected) + " at `" + std::string(member) + "`";
}

// Members of `object` by name, refusing unknown and repeated ones.
base::Result<std::vector<const base::JsonValue*>> member_table(
    const base::JsonValue& object, std::span<const std::string_view> names, std::string_view what) {
  if (!object.is_object()) {
    return base::fail("invalid type: " + std::string(json_type_name(object)) + ", expected " +
                      std::string(what));
  }
  std::vector<const base::JsonValue*> found(names.size(), nullptr);
  for (const auto& [name, member] : object.as_object()) {
    std::size_t index = 0;
    while (index < names.size() && names[index] != name) ++index;
    if (index == names.size()) return base::fail("unknown field `" + name + "`");
    if (found[index] != nullptr) return base::fail("duplicate field `" + name + "`");
    found[index] = &member;
  }
  return found;
}

base::Result<std::string> string_member(const base::JsonValue* value, std::string_view name) {
  if (value == nullptr) return base::fail("missing field `" + std::string(name) + "`");
  if (!value->is_string()) return base::fail(invalid_type(*value, "a string", name));
  return value->as_string();
}

base::Result<SourceBundleSource> read_source(const base::JsonValue& value) {
  static constexpr std::array<std::string_view, 4> kNames = {"kind", "path", "slot",
                                                             "source_bytes"};
  auto members = member_table(value, kNames, "struct SourceBundleSource");
  if (!members) return base::fail(members.error());
  SourceBundleSource out;
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if ((*members)[i] == nullptr)
      return base::fail("missing field `" + std::string(kNames[i]) + "`");
  }
  auto kind = read_source_kind(*(*members)[0]);
  if (!kind) return base::fail(kind.error());
  out.kind = *kind;
  auto path = string_member((*members)[1], "path");
  if (!path) return base::fail(path.error());
  out.path = std::move(*path);
  const base::JsonValue& slot = *(*members)[2];
  if (!slot.is_number()) return base::fail(invalid_type(slot, "u32", "slot"));
  const std::string_view digits = slot.number_text();
  std::uint32_t slot_value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), slot_value);
  if (ec != std::errc{} || end != digits.data() + digits.size()) {
    return base::fail("invalid value: " + std::string(digits) + ", expected u32 at `slot`");
  }
  out.slot = slot_value;
  auto bytes = string_member((*members)[3], "source_bytes");
  if (!bytes) return base::fail(bytes.error());
  out.source_bytes = std::move(*bytes);
  return out;
}

}  // namespace

std::string_view source_kind_name(SourceKind kind) {
  return kKindNames[static_cast<std::size_t>(kind)];
}

std::optional<SourceKind> source_kind_from_name(std::string_view name) {
  for (std::size_t i = 0; i < kKindNames.size(); ++i) {
    if (kKindNames[i] == name) return static_cast<SourceKind>(i);
  }
  return std::nullopt;
}

bool source_path_fits_kind(std::string_view path, SourceKind kind) {
  switch (kind) {
    case SourceKind::project:
      return ends_with_ascii_nocase(path, ".kicad_pro");
    case SourceKind::schematic:
      return ends_with_ascii_nocase(path, ".kicad_sch");
    case SourceKind::symbol_library:
      return ends_with_ascii_nocase(path, ".kicad_sym");
    case SourceKind::symbol_table:
      return ends_with_ascii_nocase(path, "sym-lib-table") ||
             ends_with_ascii_nocase(path, "fp-lib-table");
    case SourceKind::worksheet:
      return ends_with_ascii_nocase(path, ".kicad_wks");
    case SourceKind::other:
      return true;
  }
  return false;
}

std::optional<std::uint64_t> parse_canonical_u64(std::string_view text) {
  if (text.empty()) return std::nullopt;
  if (text == "0") return 0;
  if (text.front() < '1' || text.front() > '9') return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<ContractViolation> validate_source_bundle_manifest(
    const SourceBundleManifestA0& manifest) {
  constexpr std::string_view kLiteral =
      "source bundle manifest literal does not match the a0 contract";
  if (manifest.schema != kSourceBundleManifestSchema) {
    return ContractViolation{"$.schema", "unsupported_contract", std::string(kLiteral)};
  }
  if (manifest.type != kSourceBundleManifestType) {
    return ContractViolation{"$.type", "unsupported_contract", std::string(kLiteral)};
  }
  if (manifest.version != kSourceBundleManifestVersion) {
    return ContractViolation{"$.version", "unsupported_contract", std::string(kLiteral)};
  }
  for (std::size_t i = 0; i < manifest.sources.size(); ++i) {
    if (!parse_canonical_u64(manifest.sources[i].source_bytes)) {
      return ContractViolation{"$.sources[" + std::to_string(i) + "].source_bytes",
                               "invalid_uint64",
                               "source_bytes must be canonical unsigned 64-bit decimal"};
    }
  }
  return std::nullopt;
}

base::Result<SourceKind> read_source_kind(const base::JsonValue& value) {
  const std::string* name = value.if_string();
  if (name == nullptr) {
    const base::JsonObject* object = value.if_object();
    if (object != nullptr && object->size() == 1 && object->front().second.is_null()) {
      name = &object->front().first;
    } else {
      return base::fail("invalid type: " + std::string(json_type_name(value)) +
                        ", expected string or map");
    }
  }
  if (auto kind = source_kind_from_name(*name)) return *kind;
  std::string expected;
  for (const auto known : kKindNames) {
    if (!expected.empty()) expected += ", ";
    expected += "`" + std::string(known) + "`";
  }
  return base::fail("unknown variant `" + *name + "`, expected one of " + expected);
}

base::Result<SourceBundleManifestA0> read_source_bundle_manifest(const base::JsonValue& value) {
  static constexpr std::array<std::string_view, 6> kNames = {
      "project_path", "root_schematic_path", "schema", "sources", "type", "version"};
  auto members = member_table(value, kNames, "struct SourceBundleManifestA0");
  if (!members) return base::fail(members.error());
  for (std::size_t i = 1; i < kNames.size(); ++i) {
    if ((*members)[i] == nullptr)
      return base::fail("missing field `" + std::string(kNames[i]) + "`");
  }
  SourceBundleManifestA0 out;
  if (const base::JsonValue* project = (*members)[0]; project != nullptr && !project->is_null()) {
    if (!project->is_string())
      return base::fail(invalid_type(*project, "a string", "project_path"));
    out.project_path = project->as_string();
  }
  auto root = string_member((*members)[1], "root_schematic_path");
  if (!root) return base::fail(root.error());
  out.root_schematic_path = std::move(*root);
  auto schema = string_member((*members)[2], "schema");
  if (!schema) return base::fail(schema.error());
  out.schema = std::move(*schema);
  const base::JsonValue& sources = *(*members)[3];
  if (!sources.is_array()) return base::fail(invalid_type(sources, "a sequence", "sources"));
  for (const auto& element : sources.as_array()) {
    auto source = read_source(element);
    if (!source) return base::fail(source.error());
    out.sources.push_back(std::move(*source));
  }
  auto type = string_member((*members)[4], "type");
  if (!type) return base::fail(type.error());
  out.type = std::move(*type);
  auto version = string_member((*members)[5], "version");
  if (!version) return base::fail(version.error());
  out.version = std::move(*version);
  return out;
}

}  // namespace kicad
