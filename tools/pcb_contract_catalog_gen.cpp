// Build-time generator of the contract catalog: walks the field tables of the board, geometry and
// graphics records (the same declarations the JSON writer and reader use) from the catalog's root
// declarations and writes the catalog document, pretty-printed, plus a C++ source file that carries
// it as one constant text. Any declaration it cannot describe stops the build with a message naming
// it, so the catalog never drifts from the records.
//
// usage: pcb_contract_catalog_gen <catalog.json> <catalog_text.cpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/json_value.hpp"
#include "base/json_write.hpp"
#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"

namespace {

using base::JsonValue;
using serialization::FieldNote;
using serialization::ScalarKind;

enum class CatalogNamespace : std::uint8_t { core, geom, gfx, pcb };

[[noreturn]] void die(const std::string& message) {
  std::fprintf(stderr, "pcb_contract_catalog_gen: %s\n", message.c_str());
  std::exit(1);
}

// ---------------------------------------------------------------------------------------------
// JSON building helpers.

JsonValue object(std::initializer_list<std::pair<std::string_view, JsonValue>> members) {
  JsonValue out = JsonValue::object();
  for (const auto& [name, value] : members) out.append_member(std::string(name), value);
  return out;
}

JsonValue text(std::string_view value) { return JsonValue::string(std::string(value)); }
JsonValue empty_object() { return JsonValue::object(); }

JsonValue reference(const std::string& target) {
  return object({{"kind", text("reference")}, {"target", text(target)}});
}
JsonValue primitive(std::string_view name) {
  return object({{"kind", text("primitive")}, {"name", text(name)}});
}
JsonValue literal_text(std::string_view value) {
  return object(
      {{"kind", text("literal")}, {"value_type", text("string")}, {"value", text(value)}});
}
JsonValue literal_null() {
  return object({{"kind", text("literal")}, {"value_type", text("null")}, {"value", JsonValue()}});
}
JsonValue array_of(JsonValue element) {
  return object({{"kind", text("array")}, {"element", std::move(element)}});
}
JsonValue record_of(JsonValue value) {
  return object({{"kind", text("record")}, {"value", std::move(value)}});
}
JsonValue tuple_of(std::vector<JsonValue> elements) {
  return object({{"kind", text("tuple")}, {"elements", JsonValue::array(std::move(elements))}});
}

std::string_view prefix(CatalogNamespace ns) {
  switch (ns) {
    case CatalogNamespace::core:
      return "Zelvane.Core.Contracts";
    case CatalogNamespace::geom:
      return "Zelvane.Geom.Contracts";
    case CatalogNamespace::gfx:
      return "Zelvane.Gfx.Contracts";
    case CatalogNamespace::pcb:
      return "Zelvane.Pcb.Contracts";
  }
  return {};
}

std::string full_name(CatalogNamespace ns, std::string_view name) {
  return std::string(prefix(ns)) + "." + std::string(name);
}

// ---------------------------------------------------------------------------------------------
// Names of C++ records and enumerations, as the compiler spells them.

template <class T>
constexpr std::string_view pretty_type() {
  return __PRETTY_FUNCTION__;
}

// "... [with T = pcb::PcbBoard; ...]" -> "pcb::PcbBoard"
constexpr std::string_view after_with(std::string_view pretty, std::string_view marker) {
  auto at = pretty.find(marker);
  if (at == std::string_view::npos) return {};
  auto rest = pretty.substr(at + marker.size());
  return rest.substr(0, rest.find_first_of(";]"));
}

struct QualifiedName {
  CatalogNamespace ns;
  std::string name;
};

// The C++ spelling of a type: its namespace and its own name.
struct CppName {
  std::string_view space;
  std::string_view name;
};

template <class T>
constexpr CppName cpp_type_name() {
  std::string_view cpp = after_with(pretty_type<T>(), "T = ");
  auto cut = cpp.rfind("::");
  if (cut == std::string_view::npos) return {{}, cpp};
  return {cpp.substr(0, cut), cpp.substr(cut + 2)};
}

QualifiedName qualified(const CppName& cpp) {
  if (cpp.space == "pcb") return {CatalogNamespace::pcb, std::string(cpp.name)};
  if (cpp.space == "geom") return {CatalogNamespace::geom, std::string(cpp.name)};
  if (cpp.space == "gfx") return {CatalogNamespace::gfx, std::string(cpp.name)};
  die("type outside the contract namespaces: " + std::string(cpp.space) +
      "::" + std::string(cpp.name));
}

// The enumerator's name as the catalog spells it; C++ keywords carry a trailing "_" that the
// contract name lacks.
std::string enumerator_name(std::string_view spelled) {
  std::string name(spelled);
  if (!name.empty() && name.back() == '_') name.pop_back();
  if (name.empty()) die("enumeration value without a name");
  return name;
}

CatalogNamespace namespace_named(std::string_view ns) {
  if (ns == "pcb") return CatalogNamespace::pcb;
  if (ns == "geom") return CatalogNamespace::geom;
  if (ns == "gfx") return CatalogNamespace::gfx;
  if (ns == "core") return CatalogNamespace::core;
  die("union outside the contract namespaces: " + std::string(ns));
}

// ---------------------------------------------------------------------------------------------
// The catalog under construction.

struct Catalog {
  std::map<std::string, JsonValue> declarations;  // full name -> declaration without used_by
  std::set<std::string> in_progress;

  bool known(const std::string& name) const {
    return declarations.contains(name) || in_progress.contains(name);
  }
};

JsonValue declaration_head(const std::string& name, std::string_view kind, JsonValue semantics,
                           JsonValue constraints) {
  return object({{"name", text(name)},
                 {"kind", text(kind)},
                 {"doc", text("")},
                 {"semantics", std::move(semantics)},
                 {"constraints", std::move(constraints)}});
}

JsonValue logical(std::string_view type) { return object({{"logical_type", text(type)}}); }

// Scalars: the contract's named narrowings of a primitive.
struct ScalarDef {
  CatalogNamespace ns;
  std::string_view name;
  std::string_view base;  // a primitive name, or "FiniteFloat64"
  std::string_view logical_type;
  std::vector<std::pair<std::string_view, JsonValue>> constraints;
};

JsonValue number(std::string_view value) { return JsonValue::number_text(std::string(value)); }

const std::vector<ScalarDef>& scalar_defs() {
  static const std::vector<ScalarDef> defs = [] {
    using N = CatalogNamespace;
    std::vector<ScalarDef> d;
    d.push_back({N::core, "CoordinateInt64", "int64", "coordinate_int64", {}});
    d.push_back({N::core, "FiniteFloat64", "float64", "finite_float64", {}});
    d.push_back({N::core,
                 "PositiveCoordinateInt64",
                 "int64",
                 "positive_coordinate_int64",
                 {{"min_value", number("1")}}});
    d.push_back(
        {N::core,
         "UuidV7",
         "string",
         "uuidv7",
         {{"pattern",
           text("^[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")}}});
    for (auto ns : {N::geom, N::gfx}) {
      d.push_back({ns, "NonnegativeInt64", "int64", "", {{"min_value", number("0")}}});
      d.push_back({ns, "PositiveInt64", "int64", "", {{"min_value_exclusive", number("0")}}});
    }
    d.push_back({N::geom,
                 "RotationDegrees",
                 "FiniteFloat64",
                 "",
                 {{"min_value", number("0.0")}, {"max_value_exclusive", number("360.0")}}});
    d.push_back({N::geom,
                 "StartAngleDegrees",
                 "FiniteFloat64",
                 "",
                 {{"min_value", number("0.0")}, {"max_value_exclusive", number("360.0")}}});
    d.push_back({N::geom,
                 "SweepAngleDegrees",
                 "FiniteFloat64",
                 "",
                 {{"min_value", number("-360.0")}, {"max_value", number("360.0")}}});
    d.push_back({N::geom,
                 "InfiniteLineAngleDegrees",
                 "FiniteFloat64",
                 "",
                 {{"min_value", number("0.0")}, {"max_value_exclusive", number("180.0")}}});
    d.push_back({N::gfx,
                 "PositiveFiniteFloat64",
                 "FiniteFloat64",
                 "",
                 {{"min_value_exclusive", number("0.0")}}});
    d.push_back({N::gfx, "GfxMiterLimit", "FiniteFloat64", "", {{"min_value", number("1.0")}}});
    d.push_back(
        {N::gfx, "GfxArgbColor", "string", "", {{"pattern", text(gfx::GfxArgbColor::pattern())}}});
    d.push_back(
        {N::pcb, "PcbLayerKey", "string", "", {{"pattern", text(pcb::PcbLayerKey::pattern())}}});
    d.push_back({N::pcb,
                 "PcbPadstackLayerKey",
                 "string",
                 "",
                 {{"pattern", text(pcb::PcbPadstackLayerKey::pattern())}}});
    d.push_back({N::pcb,
                 "PcbResourceHash",
                 "string",
                 "",
                 {{"pattern", text(pcb::PcbResourceHash::pattern())}}});
    d.push_back({N::pcb,
                 "PcbRealizationInputFingerprint",
                 "string",
                 "",
                 {{"pattern", text(pcb::PcbRealizationInputFingerprint::pattern())}}});
    return d;
  }();
  return defs;
}

JsonValue scalar_ref(Catalog& catalog, CatalogNamespace ns, std::string_view name) {
  for (const auto& def : scalar_defs()) {
    if (def.ns != ns || def.name != name) continue;
    std::string full = full_name(ns, name);
    if (!catalog.known(full)) {
      JsonValue constraints = JsonValue::object();
      for (const auto& [key, value] : def.constraints) {
        constraints.append_member(std::string(key), value);
      }
      JsonValue decl = declaration_head(
          full, "scalar", def.logical_type.empty() ? empty_object() : logical(def.logical_type),
          std::move(constraints));
      JsonValue base = def.base == "FiniteFloat64"
                           ? scalar_ref(catalog, CatalogNamespace::core, "FiniteFloat64")
                           : primitive(def.base);
      decl.append_member("base", std::move(base));
      catalog.declarations.emplace(full, std::move(decl));
    }
    return reference(full);
  }
  die("no scalar named " + std::string(name));
}

// ---------------------------------------------------------------------------------------------
// Declarations of the core vocabulary that has no record of its own.

JsonValue json_value_ref(Catalog& catalog) {
  std::string full = full_name(CatalogNamespace::core, "JsonValue");
  if (!catalog.known(full)) {
    JsonValue self = reference(full);
    JsonValue decl = declaration_head(full, "union", logical("json_value"), empty_object());
    JsonValue variants = JsonValue::array();
    auto variant = [](std::string_view name, JsonValue type) {
      return object({{"name", text(name)},
                     {"type", std::move(type)},
                     {"doc", text("")},
                     {"semantics", empty_object()}});
    };
    variants.push_back(variant("nullValue", literal_null()));
    variants.push_back(variant("boolean", primitive("boolean")));
    variants.push_back(variant("number", primitive("numeric")));
    variants.push_back(variant("text", primitive("string")));
    variants.push_back(variant("array", array_of(self)));
    variants.push_back(variant("object", record_of(self)));
    decl.append_member("variants", std::move(variants));
    catalog.declarations.emplace(full, std::move(decl));
  }
  return reference(full);
}

JsonValue model_head(const std::string& full, std::string_view model_kind, JsonValue index_value,
                     JsonValue object_kind, JsonValue properties) {
  JsonValue decl = declaration_head(full, "model", empty_object(), empty_object());
  decl.append_member("model_kind", text(model_kind));
  decl.append_member("base", JsonValue());
  decl.append_member("index_value", std::move(index_value));
  decl.append_member("object_kind", std::move(object_kind));
  decl.append_member("properties", std::move(properties));
  return decl;
}

// The pour policy is itself an open map: a record-kind model over `JsonValue`.
JsonValue pour_policy_ref(Catalog& catalog) {
  std::string full = full_name(CatalogNamespace::pcb, "PcbPourPolicy");
  if (!catalog.known(full)) {
    JsonValue decl =
        model_head(full, "record", json_value_ref(catalog), JsonValue(), JsonValue::array());
    catalog.declarations.emplace(full, std::move(decl));
  }
  return reference(full);
}

JsonValue variant_entry(std::string_view name, JsonValue type) {
  return object({{"name", text(name)},
                 {"type", std::move(type)},
                 {"doc", text("")},
                 {"semantics", empty_object()}});
}

// ---------------------------------------------------------------------------------------------
// The walk over the record declarations. Each C++ type gets one descriptor, made once by a small
// template; everything else is plain code over descriptors, so the generator compiles quickly.

struct TypeDesc;
using Describe = const TypeDesc& (*)();

enum class Kind : std::uint8_t {
  boolean,
  string,
  int64,
  float64,
  uuid,
  json_value,
  text_map,
  list,
  point_pair,
  checked_string,  // a scalar of the catalog with a pattern
  dotted_key,      // a plain string whose pattern stands on the member
  assigned_net_ref,
  enumeration,
  named_union,
  model,
};

// One member of a model: a literal, or a stored value of the held type.
struct FieldDesc {
  std::string_view key{};
  bool literal = false;
  std::string_view literal_text{};
  bool optional = false;
  FieldNote note{};
  Describe held = nullptr;
};

// Constant data only: the generator's templates make tables, not code.
struct TypeDesc {
  Kind kind = Kind::model;
  CppName name{};                                     // enumerations, models, checked strings
  Describe element = nullptr;                         // lists and maps
  std::span<const FieldDesc> fields{};                // models
  std::span<const serialization::EnumRow> rows{};     // enumerations
  std::span<const std::string_view> variant_names{};  // named unions
  std::span<const Describe> variants{};               // null for the null variant
};

template <class T>
const TypeDesc& describe();

template <class T>
struct Unwrapped {
  using type = T;
};
template <class T>
struct Unwrapped<std::optional<T>> {
  using type = T;
};

template <class T, std::size_t I>
constexpr FieldDesc field_desc() {
  using Fd = serialization::FieldAt<T, I>;
  if constexpr (serialization::LiteralField<Fd>) {
    return FieldDesc{.key = Fd::key, .literal = true, .literal_text = Fd::text};
  } else {
    using M = serialization::MemberType<T, Fd>;
    return FieldDesc{.key = Fd::key,
                     .optional = serialization::IsOptional<M>::value,
                     .note = Fd::note,
                     .held = &describe<typename Unwrapped<M>::type>};
  }
}

template <class T, std::size_t... I>
constexpr std::array<FieldDesc, sizeof...(I)> fields_of(std::index_sequence<I...>) {
  return {field_desc<T, I>()...};
}

template <class T>
inline constexpr auto kFields =
    fields_of<T>(std::make_index_sequence<serialization::kFieldCount<T>>{});

template <class T>
struct UnderlyingVariant {
  using type = T;
};
template <serialization::TaggedUnionType T>
struct UnderlyingVariant<T> {
  using type = typename T::Variant;
};

template <class V>
constexpr Describe variant_desc() {
  if constexpr (std::is_same_v<V, serialization::JsonNull>) {
    return nullptr;
  } else {
    return &describe<V>;
  }
}

template <class... Vs>
constexpr std::array<Describe, sizeof...(Vs)> variants_of(std::type_identity<std::variant<Vs...>>) {
  return {variant_desc<Vs>()...};
}

template <class T>
inline constexpr auto kVariants =
    variants_of(std::type_identity<typename UnderlyingVariant<T>::type>{});

constexpr TypeDesc checked(std::string_view space, std::string_view name) {
  return TypeDesc{.kind = Kind::checked_string, .name = {space, name}};
}

template <class T>
constexpr TypeDesc make_desc() {
  using namespace serialization;
  if constexpr (std::is_same_v<T, bool>) {
    return TypeDesc{.kind = Kind::boolean};
  } else if constexpr (std::is_same_v<T, std::string>) {
    return TypeDesc{.kind = Kind::string};
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    return TypeDesc{.kind = Kind::int64};
  } else if constexpr (std::is_same_v<T, double>) {
    return TypeDesc{.kind = Kind::float64};
  } else if constexpr (std::is_same_v<T, pcb::UuidV7>) {
    return TypeDesc{.kind = Kind::uuid};
  } else if constexpr (std::is_same_v<T, base::JsonValue>) {
    return TypeDesc{.kind = Kind::json_value};
  } else if constexpr (IsTextMap<T>::value) {
    return TypeDesc{.kind = Kind::text_map, .element = &describe<typename T::mapped_type>};
  } else if constexpr (IsVector<T>::value) {
    return TypeDesc{.kind = Kind::list, .element = &describe<typename T::value_type>};
  } else if constexpr (std::is_same_v<T, geom::KernelPoint>) {
    return TypeDesc{.kind = Kind::point_pair};
  } else if constexpr (std::is_same_v<T, pcb::PcbDottedKey>) {
    return TypeDesc{.kind = Kind::dotted_key};
  } else if constexpr (std::is_same_v<T, pcb::PcbLayerKey>) {
    return checked("pcb", "PcbLayerKey");
  } else if constexpr (std::is_same_v<T, pcb::PcbPadstackLayerKey>) {
    return checked("pcb", "PcbPadstackLayerKey");
  } else if constexpr (std::is_same_v<T, pcb::PcbResourceHash>) {
    return checked("pcb", "PcbResourceHash");
  } else if constexpr (std::is_same_v<T, pcb::PcbRealizationInputFingerprint>) {
    return checked("pcb", "PcbRealizationInputFingerprint");
  } else if constexpr (std::is_same_v<T, gfx::GfxArgbColor>) {
    return checked("gfx", "GfxArgbColor");
  } else if constexpr (std::is_same_v<T, pcb::PcbAssignedNetRef>) {
    return TypeDesc{.kind = Kind::assigned_net_ref};
  } else if constexpr (ContractEnum<T>) {
    return TypeDesc{.kind = Kind::enumeration, .name = cpp_type_name<T>(), .rows = enum_rows<T>()};
  } else if constexpr (CatalogNamedUnion<T>) {
    using Info = CatalogUnion<T>;
    static_assert(kVariants<T>.size() == Info::variants.size(),
                  "a union's catalog names must name every variant");
    return TypeDesc{.kind = Kind::named_union,
                    .name = {Info::ns, Info::name},
                    .variant_names = Info::variants,
                    .variants = kVariants<T>};
  } else if constexpr (Described<T>) {
    return TypeDesc{.kind = Kind::model, .name = cpp_type_name<T>(), .fields = kFields<T>};
  } else {
    static_assert(sizeof(T) == 0, "no catalog form for this type");
  }
}

template <class T>
inline constexpr TypeDesc kDesc = make_desc<T>();

template <class T>
const TypeDesc& describe() {
  if constexpr (serialization::IsOptional<T>::value) {
    return describe<typename T::value_type>();
  } else {
    return kDesc<T>;
  }
}

// Where a type stands: the namespace of the declaring record, the member's JSON name and its note.
struct Place {
  CatalogNamespace ns;
  std::string_view owner;
  std::string_view key;
  FieldNote note;
};

bool ends_with(std::string_view text_value, std::string_view tail) {
  return text_value.size() >= tail.size() &&
         text_value.substr(text_value.size() - tail.size()) == tail;
}

JsonValue scalar_for_note(Catalog& catalog, const Place& place) {
  const CatalogNamespace shared =
      place.ns == CatalogNamespace::gfx ? CatalogNamespace::gfx : CatalogNamespace::geom;
  switch (place.note.scalar) {
    case ScalarKind::int64:
      return primitive("int64");
    case ScalarKind::float64:
      return primitive("float64");
    case ScalarKind::coordinate_int64:
      return scalar_ref(catalog, CatalogNamespace::core, "CoordinateInt64");
    case ScalarKind::positive_coordinate_int64:
      return scalar_ref(catalog, CatalogNamespace::core, "PositiveCoordinateInt64");
    case ScalarKind::finite_float64:
      return scalar_ref(catalog, CatalogNamespace::core, "FiniteFloat64");
    case ScalarKind::nonnegative_int64:
      return scalar_ref(catalog, shared, "NonnegativeInt64");
    case ScalarKind::positive_int64:
      return scalar_ref(catalog, shared, "PositiveInt64");
    case ScalarKind::positive_finite_float64:
      return scalar_ref(catalog, CatalogNamespace::gfx, "PositiveFiniteFloat64");
    case ScalarKind::miter_limit:
      return scalar_ref(catalog, CatalogNamespace::gfx, "GfxMiterLimit");
    case ScalarKind::rotation_degrees:
      return scalar_ref(catalog, CatalogNamespace::geom, "RotationDegrees");
    case ScalarKind::start_angle_degrees:
      return scalar_ref(catalog, CatalogNamespace::geom, "StartAngleDegrees");
    case ScalarKind::sweep_angle_degrees:
      return scalar_ref(catalog, CatalogNamespace::geom, "SweepAngleDegrees");
    case ScalarKind::infinite_line_angle_degrees:
      return scalar_ref(catalog, CatalogNamespace::geom, "InfiniteLineAngleDegrees");
    case ScalarKind::pour_policy:
    case ScalarKind::automatic:
      break;
  }
  die("member " + std::string(place.key) + " of " + std::string(place.owner) +
      " has a note that does not fit its type");
}

// Board records follow one rule for numbers without a note: lengths (members ending in "_nm") and
// the coordinates x and y are coordinates, other integers plain, every float finite. The geometry
// and graphics records name each scalar explicitly.
JsonValue integer_type(Catalog& catalog, const Place& place) {
  if (place.note.scalar != ScalarKind::automatic) return scalar_for_note(catalog, place);
  if (place.ns != CatalogNamespace::pcb) {
    die("integer member " + std::string(place.key) + " of " + std::string(place.owner) +
        " needs a catalog note");
  }
  if (ends_with(place.key, "_nm") || place.key == "x" || place.key == "y") {
    return scalar_ref(catalog, CatalogNamespace::core, "CoordinateInt64");
  }
  return primitive("int64");
}

JsonValue float_type(Catalog& catalog, const Place& place) {
  if (place.note.scalar != ScalarKind::automatic) return scalar_for_note(catalog, place);
  if (place.ns != CatalogNamespace::pcb) {
    die("float member " + std::string(place.key) + " of " + std::string(place.owner) +
        " needs a catalog note");
  }
  return scalar_ref(catalog, CatalogNamespace::core, "FiniteFloat64");
}

std::string declare_model(Catalog& catalog, const TypeDesc& desc);
std::string declare_union(Catalog& catalog, const TypeDesc& desc);
std::string declare_enum(Catalog& catalog, const TypeDesc& desc);
std::string declare_assigned_net_ref(Catalog& catalog);

JsonValue type_of(Catalog& catalog, const TypeDesc& desc, const Place& place) {
  switch (desc.kind) {
    case Kind::boolean:
      return primitive("boolean");
    case Kind::string:
    case Kind::dotted_key:  // the pattern stands on the member
      return primitive("string");
    case Kind::int64:
      return integer_type(catalog, place);
    case Kind::float64:
      return float_type(catalog, place);
    case Kind::uuid:
      return scalar_ref(catalog, CatalogNamespace::core, "UuidV7");
    case Kind::json_value:
      return json_value_ref(catalog);
    case Kind::text_map:
      if (place.note.scalar == ScalarKind::pour_policy) return pour_policy_ref(catalog);
      return record_of(type_of(catalog, desc.element(), place));
    case Kind::list:
      return array_of(type_of(catalog, desc.element(), place));
    case Kind::point_pair: {
      JsonValue coordinate = scalar_ref(catalog, CatalogNamespace::core, "CoordinateInt64");
      return tuple_of({coordinate, coordinate});
    }
    case Kind::checked_string: {
      QualifiedName qn = qualified(desc.name);
      return scalar_ref(catalog, qn.ns, qn.name);
    }
    case Kind::assigned_net_ref:
      return reference(declare_assigned_net_ref(catalog));
    case Kind::enumeration:
      return reference(declare_enum(catalog, desc));
    case Kind::named_union:
      return reference(declare_union(catalog, desc));
    case Kind::model:
      return reference(declare_model(catalog, desc));
  }
  die("unknown kind of type");
}

JsonValue property(Catalog& catalog, CatalogNamespace ns, std::string_view owner,
                   const FieldDesc& field) {
  if (field.literal) {
    return object({{"name", text(field.key)},
                   {"optional", JsonValue::boolean(false)},
                   {"doc", text("")},
                   {"type", literal_text(field.literal_text)},
                   {"semantics", empty_object()},
                   {"constraints", empty_object()}});
  }
  const TypeDesc& held = field.held();
  const FieldNote note = field.note;
  Place place{ns, owner, field.key, note};
  JsonValue type = type_of(catalog, held, place);
  JsonValue constraints = JsonValue::object();
  if (held.kind == Kind::dotted_key) {
    constraints.append_member("pattern", text(pcb::PcbDottedKey::pattern()));
  }
  if ((note.min_items >= 0 || note.max_items >= 0 || note.unique_items) &&
      held.kind != Kind::list) {
    die("member " + std::string(field.key) + " of " + std::string(owner) +
        " has list bounds but is not a list");
  }
  if (note.min_items >= 0)
    constraints.append_member("min_items", JsonValue::integer(note.min_items));
  if (note.max_items >= 0)
    constraints.append_member("max_items", JsonValue::integer(note.max_items));
  if (note.unique_items) constraints.append_member("unique_items", JsonValue::boolean(true));
  return object({{"name", text(field.key)},
                 {"optional", JsonValue::boolean(field.optional)},
                 {"doc", text("")},
                 {"type", std::move(type)},
                 {"semantics", empty_object()},
                 {"constraints", std::move(constraints)}});
}

JsonValue object_kind_of(const TypeDesc& desc) {
  JsonValue kind;
  for (const auto& field : desc.fields) {
    if (field.literal && field.key == "type") kind = text(field.literal_text);
  }
  return kind;
}

// The catalog lists a record's members in the order of its declaration, which for the board root
// puts identity, kind and version first; the field tables hold the written (name) order.
const std::map<std::string, std::vector<std::string_view>>& leading_members() {
  static const std::map<std::string, std::vector<std::string_view>> lead{
      {full_name(CatalogNamespace::pcb, "PcbBoard"),
       {"id", "type", "version", "construction", "provenance", "generation", "reference_geometry"}},
  };
  return lead;
}

JsonValue in_declaration_order(const std::string& full, JsonValue properties) {
  auto found = leading_members().find(full);
  if (found == leading_members().end()) return properties;
  JsonValue ordered = JsonValue::array();
  std::vector<bool> taken(properties.as_array().size(), false);
  for (std::string_view name : found->second) {
    bool seen = false;
    for (std::size_t i = 0; i < properties.as_array().size(); ++i) {
      if (properties.as_array()[i].find("name")->as_string() == name) {
        ordered.push_back(properties.as_array()[i]);
        taken[i] = true;
        seen = true;
      }
    }
    if (!seen) die(full + " has no member " + std::string(name));
  }
  for (std::size_t i = 0; i < properties.as_array().size(); ++i) {
    if (!taken[i]) ordered.push_back(properties.as_array()[i]);
  }
  return ordered;
}

std::string declare_model(Catalog& catalog, const TypeDesc& desc) {
  QualifiedName qn = qualified(desc.name);
  std::string full = full_name(qn.ns, qn.name);
  if (catalog.known(full)) return full;
  catalog.in_progress.insert(full);
  JsonValue properties = JsonValue::array();
  for (const auto& field : desc.fields) properties.push_back(property(catalog, qn.ns, full, field));
  JsonValue decl = model_head(full, "object", JsonValue(), object_kind_of(desc),
                              in_declaration_order(full, std::move(properties)));
  catalog.in_progress.erase(full);
  catalog.declarations.emplace(full, std::move(decl));
  return full;
}

std::string declare_union(Catalog& catalog, const TypeDesc& desc) {
  const CatalogNamespace ns = namespace_named(desc.name.space);
  std::string full = full_name(ns, desc.name.name);
  if (catalog.known(full)) return full;
  catalog.in_progress.insert(full);
  JsonValue variants = JsonValue::array();
  bool nullable = false;
  for (std::size_t i = 0; i < desc.variants.size(); ++i) {
    if (desc.variants[i] == nullptr) {
      nullable = true;
      variants.push_back(variant_entry(desc.variant_names[i], literal_null()));
    } else {
      Place place{ns, full, "", FieldNote{}};
      variants.push_back(
          variant_entry(desc.variant_names[i], type_of(catalog, desc.variants[i](), place)));
    }
  }
  JsonValue decl = declaration_head(full, "union", empty_object(), empty_object());
  // A nullable is a value or null; every other union here picks exactly one of unlike forms.
  if (!nullable) decl.append_member("composition", text("one_of"));
  decl.append_member("variants", std::move(variants));
  catalog.in_progress.erase(full);
  catalog.declarations.emplace(full, std::move(decl));
  return full;
}

std::string declare_enum(Catalog& catalog, const TypeDesc& desc) {
  QualifiedName qn = qualified(desc.name);
  std::string full = full_name(qn.ns, qn.name);
  if (catalog.known(full)) return full;
  JsonValue semantics = empty_object();
  if (full == full_name(CatalogNamespace::gfx, "GfxStrokeFontKey")) {
    semantics = object({{"registry", text("gfx.font.stroke.key")}});
  }
  JsonValue variants = JsonValue::array();
  for (const auto& row : desc.rows) {
    variants.push_back(variant_entry(enumerator_name(row.name), literal_text(row.text)));
  }
  JsonValue decl = declaration_head(full, "union", std::move(semantics), empty_object());
  decl.append_member("variants", std::move(variants));
  catalog.declarations.emplace(full, std::move(decl));
  return full;
}

std::string declare_assigned_net_ref(Catalog& catalog) {
  std::string full = full_name(CatalogNamespace::pcb, "PcbAssignedNetRef");
  if (catalog.known(full)) return full;
  JsonValue variants = JsonValue::array();
  variants.push_back(
      variant_entry("connected", scalar_ref(catalog, CatalogNamespace::core, "UuidV7")));
  variants.push_back(variant_entry("unconnected", literal_text("")));
  JsonValue decl = declaration_head(full, "union", empty_object(), empty_object());
  decl.append_member("composition", text("one_of"));
  decl.append_member("variants", std::move(variants));
  catalog.declarations.emplace(full, std::move(decl));
  return full;
}

// ---------------------------------------------------------------------------------------------
// Cross references: every type expression that names a declaration is one use of it.

struct Use {
  std::string source;
  std::string path;
  std::string_view relationship;
};

void collect_uses(const JsonValue& type, const std::string& source, const std::string& path,
                  std::string_view relationship, std::map<std::string, std::vector<Use>>& uses) {
  if (!type.is_object()) return;
  const JsonValue* kind = type.find("kind");
  if (kind == nullptr) return;
  const std::string& k = kind->as_string();
  if (k == "reference") {
    uses[type.find("target")->as_string()].push_back({source, path, relationship});
  } else if (k == "array") {
    collect_uses(*type.find("element"), source, path + "[]", relationship, uses);
  } else if (k == "record") {
    collect_uses(*type.find("value"), source, path + "{}", relationship, uses);
  } else if (k == "tuple") {
    const auto& elements = type.find("elements")->as_array();
    for (std::size_t i = 0; i < elements.size(); ++i) {
      collect_uses(elements[i], source, path + "[" + std::to_string(i) + "]", relationship, uses);
    }
  }
}

std::map<std::string, std::vector<Use>> all_uses(const Catalog& catalog) {
  std::map<std::string, std::vector<Use>> uses;
  for (const auto& [name, decl] : catalog.declarations) {
    if (const JsonValue* props = decl.find("properties")) {
      for (const auto& p : props->as_array()) {
        collect_uses(*p.find("type"), name, p.find("name")->as_string(), "property", uses);
      }
    }
    if (const JsonValue* variants = decl.find("variants")) {
      for (const auto& v : variants->as_array()) {
        collect_uses(*v.find("type"), name, "variants." + v.find("name")->as_string(),
                     "union_member", uses);
      }
    }
    if (const JsonValue* base = decl.find("base")) {
      collect_uses(*base, name, "base", "inheritance", uses);
    }
    if (const JsonValue* index = decl.find("index_value")) {
      collect_uses(*index, name, "index_value", "index_value", uses);
    }
  }
  return uses;
}

std::string lowered(std::string_view value) {
  std::string out(value);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool name_before(const std::string& a, const std::string& b) {
  std::string la = lowered(a);
  std::string lb = lowered(b);
  if (la != lb) return la < lb;
  return a < b;
}

// ---------------------------------------------------------------------------------------------
// Roots and the whole document.

struct Root {
  std::string name;
  std::string_view schema_id;
};

template <class T>
std::string declare_root(Catalog& catalog) {
  Place place{CatalogNamespace::pcb, "the catalog roots", "", FieldNote{}};
  JsonValue ref = type_of(catalog, describe<T>(), place);
  return ref.find("target")->as_string();
}

JsonValue build_catalog() {
  Catalog catalog;
  std::vector<Root> roots;
  auto root = [&]<class T>(std::string_view expected, std::string_view schema_id) {
    std::string name = declare_root<T>(catalog);
    if (name != full_name(CatalogNamespace::pcb, expected)) {
      die("root " + std::string(expected) + " is declared as " + name);
    }
    roots.push_back({name, schema_id});
  };
  root.operator()<pcb::PcbBoard>("PcbBoard", "urn:dm:schema:pcb.a0");
  root.operator()<pcb::PcbBoardCodeMark>("PcbBoardCodeMark", "urn:dm:schema:pcb.board_code_mark");
  root.operator()<pcb::PcbBoardCopperPath>("PcbBoardCopperPath",
                                           "urn:dm:schema:pcb.board_copper_path");
  root.operator()<pcb::PcbBoardFeature>("PcbBoardFeature", "urn:dm:schema:pcb.board_feature");
  root.operator()<pcb::PcbBoardGraphic>("PcbBoardGraphic", "urn:dm:schema:pcb.board_graphic");
  root.operator()<pcb::PcbBoardGraphicArea>("PcbBoardGraphicArea",
                                            "urn:dm:schema:pcb.board_graphic_area");
  root.operator()<pcb::PcbBoardPadstack>("PcbBoardPadstack", "urn:dm:schema:pcb.board_padstack");
  root.operator()<pcb::PcbBoardRealization>("PcbBoardRealization",
                                            "urn:dm:schema:pcb.board_realization");
  root.operator()<pcb::PcbBoardText>("PcbBoardText", "urn:dm:schema:pcb.board_text");
  root.operator()<pcb::PcbBoardViaStack>("PcbBoardViaStack", "urn:dm:schema:pcb.board_via_stack");
  root.operator()<pcb::PcbCentroidAlgorithm>("PcbCentroidAlgorithm",
                                             "urn:dm:schema:pcb.centroid_algorithm");
  root.operator()<pcb::PcbCentroidFallbackReason>("PcbCentroidFallbackReason",
                                                  "urn:dm:schema:pcb.centroid_fallback_reason");
  root.operator()<pcb::PcbCentroidMetadataKey>("PcbCentroidMetadataKey",
                                               "urn:dm:schema:pcb.centroid_metadata_key");
  root.operator()<pcb::PcbComponent>("PcbComponent", "urn:dm:schema:pcb.component");
  root.operator()<pcb::PcbConstruction>("PcbConstruction", "urn:dm:schema:pcb.construction.a0");
  root.operator()<pcb::PcbFootprint>("PcbFootprint", "urn:dm:schema:footprint.a0");
  root.operator()<pcb::PcbKeepoutLayerScope>("PcbKeepoutLayerScope",
                                             "urn:dm:schema:pcb.keepout_layer_scope");
  root.operator()<pcb::PcbLocalCodeMark>("PcbLocalCodeMark", "urn:dm:schema:pcb.local_code_mark");
  root.operator()<pcb::PcbLocalCopperPath>("PcbLocalCopperPath",
                                           "urn:dm:schema:pcb.local_copper_path");
  root.operator()<pcb::PcbLocalFeature>("PcbLocalFeature", "urn:dm:schema:pcb.local_feature");
  root.operator()<pcb::PcbLocalGraphic>("PcbLocalGraphic", "urn:dm:schema:pcb.local_graphic");
  root.operator()<pcb::PcbLocalGraphicArea>("PcbLocalGraphicArea",
                                            "urn:dm:schema:pcb.local_graphic_area");
  root.operator()<pcb::PcbLocalPadstack>("PcbLocalPadstack", "urn:dm:schema:pcb.local_padstack");
  root.operator()<pcb::PcbLocalRealization>("PcbLocalRealization",
                                            "urn:dm:schema:pcb.local_realization");
  root.operator()<pcb::PcbLocalText>("PcbLocalText", "urn:dm:schema:pcb.local_text");
  root.operator()<pcb::PcbLocalViaStack>("PcbLocalViaStack", "urn:dm:schema:pcb.local_via_stack");
  root.operator()<pcb::PcbPlacement2D>("PcbPlacement2D", "urn:dm:schema:pcb.placement2d");
  root.operator()<pcb::PcbRule>("PcbRule", "urn:dm:schema:pcb.rule");
  root.operator()<pcb::PcbSourcePolygonGraphicMetadataKey>(
      "PcbSourcePolygonGraphicMetadataKey",
      "urn:dm:schema:pcb.source_polygon_graphic_metadata_key");
  root.operator()<pcb::PcbSourcePourCacheMetadataKey>(
      "PcbSourcePourCacheMetadataKey", "urn:dm:schema:pcb.source_pour_cache_metadata_key");
  root.operator()<pcb::PcbSourceRenderCacheFragmentMetadataKey>(
      "PcbSourceRenderCacheFragmentMetadataKey",
      "urn:dm:schema:pcb.source_render_cache_fragment_metadata_key");
  root.operator()<pcb::PcbSourceZonePictureContextKey>(
      "PcbSourceZonePictureContextKey", "urn:dm:schema:pcb.source_zone_picture_context_key");

  // Every scalar is declared, also one that no record happens to reach.
  for (const auto& def : scalar_defs()) scalar_ref(catalog, def.ns, def.name);

  std::sort(roots.begin(), roots.end(),
            [](const Root& a, const Root& b) { return a.name < b.name; });
  JsonValue root_list = JsonValue::array();
  for (const auto& r : roots) {
    root_list.push_back(object({{"name", text(r.name)}, {"schema_id", text(r.schema_id)}}));
  }

  auto uses = all_uses(catalog);
  std::vector<std::string> names;
  for (const auto& [name, decl] : catalog.declarations) names.push_back(name);
  std::sort(names.begin(), names.end(), name_before);
  JsonValue declarations = JsonValue::array();
  for (const auto& name : names) {
    JsonValue decl = catalog.declarations.at(name);
    auto& found = uses[name];
    std::sort(found.begin(), found.end(), [](const Use& a, const Use& b) {
      return std::tie(a.source, a.path, a.relationship) <
             std::tie(b.source, b.path, b.relationship);
    });
    JsonValue used_by = JsonValue::array();
    for (const auto& use : found) {
      used_by.push_back(object({{"source", text(use.source)},
                                {"path", text(use.path)},
                                {"relationship", text(use.relationship)}}));
    }
    decl.append_member("used_by", std::move(used_by));
    declarations.push_back(std::move(decl));
  }

  return object({{"type", text("contract.catalog")},
                 {"version", text("1")},
                 {"roots", std::move(root_list)},
                 {"declarations", std::move(declarations)}});
}

// The text as a C++ constant: raw string pieces short enough for every compiler, joined by the
// compiler into one array.
std::string as_cpp_source(const std::string& catalog_text) {
  constexpr std::string_view delimiter = "tarncatalog";
  if (catalog_text.find(")" + std::string(delimiter) + "\"") != std::string::npos) {
    die("catalog text contains the raw string delimiter");
  }
  std::string out;
  out += "// Generated at build time from the contract records; do not edit.\n";
  out += "#include \"data_models/data_models/pcb/contracts/contract_catalog.hpp\"\n\n";
  out += "namespace pcb {\nnamespace {\nconstexpr char kCatalogText[] =\n";
  constexpr std::size_t piece = 8000;
  for (std::size_t at = 0; at < catalog_text.size(); at += piece) {
    out += "    R\"" + std::string(delimiter) + "(";
    out += catalog_text.substr(at, piece);
    out += ")" + std::string(delimiter) + "\"\n";
  }
  out += "    ;\n}  // namespace\n\n";
  out += "std::string_view contract_catalog_text() {\n";
  out += "  return std::string_view(kCatalogText, sizeof kCatalogText - 1);\n}\n\n";
  out += "}  // namespace pcb\n";
  return out;
}

void write_file(const char* path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  out.close();
  if (!out) die(std::string("could not write ") + path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: pcb_contract_catalog_gen <catalog.json> <catalog_text.cpp>\n");
    return 2;
  }
  std::string text_out = base::json_indented_text(build_catalog());
  text_out.push_back('\n');
  write_file(argv[1], text_out);
  write_file(argv[2], as_cpp_source(text_out));
  return 0;
}
