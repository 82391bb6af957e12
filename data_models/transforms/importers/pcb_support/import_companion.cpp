#include "data_models/transforms/importers/pcb_support/import_companion.hpp"

#include <array>
#include <charconv>
#include <functional>
#include <limits>
#include <span>
#include <utility>

#include "base/json_parse.hpp"
#include "base/json_text.hpp"

namespace pcb::companion {

namespace {

using cache::BoundedCacheWriter;
using cache::CacheRefusal;

// ---- Writing --------------------------------------------------------------------------------

class CompanionWriter {
 public:
  explicit CompanionWriter(BoundedCacheWriter& out) : out_(out) {}

  base::Status raw(std::string_view text) { return out_.put(text); }
  base::Status name(std::string_view member, bool first) {
    scratch_.clear();
    if (!first) scratch_.push_back(',');
    base::append_json_string(scratch_, member);
    scratch_.push_back(':');
    return out_.put(scratch_);
  }
  base::Status text(std::string_view value) {
    scratch_.clear();
    base::append_json_string(scratch_, value);
    return out_.put(scratch_);
  }
  base::Status optional_text(const std::optional<std::string>& value) {
    return value ? text(*value) : out_.put("null");
  }
  base::Status uint(std::uint64_t value) {
    scratch_.clear();
    base::append_json_uint(scratch_, value);
    return out_.put(scratch_);
  }
  base::Status uuid(const base::UuidV7& value) { return text(value.format_lower_hyphenated()); }

  template <class T, class Element>
  base::Status list(const std::vector<T>& items, Element element) {
    TARN_TRY_STATUS(out_.put("["));
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i > 0) TARN_TRY_STATUS(out_.put(","));
      TARN_TRY_STATUS(element(items[i]));
    }
    return out_.put("]");
  }

  BoundedCacheWriter& sink() { return out_; }

 private:
  BoundedCacheWriter& out_;
  std::string scratch_;
};

base::Status write_layer(CompanionWriter& w, const LayerReceipt& r) {
  TARN_TRY_STATUS(w.raw("{"));
  TARN_TRY_STATUS(w.name("source_name", true));
  TARN_TRY_STATUS(w.text(r.source_name));
  TARN_TRY_STATUS(w.name("layer_ref", false));
  TARN_TRY_STATUS(w.uuid(r.layer_ref));
  return w.sink().end_object(false);
}

base::Status write_pad(CompanionWriter& w, const PadReceipt& r) {
  TARN_TRY_STATUS(w.raw("{"));
  TARN_TRY_STATUS(w.name("source_uuid", true));
  TARN_TRY_STATUS(w.optional_text(r.source_uuid));
  TARN_TRY_STATUS(w.name("component_ref", false));
  TARN_TRY_STATUS(w.uuid(r.component_ref));
  TARN_TRY_STATUS(w.name("member_ref", false));
  TARN_TRY_STATUS(w.uuid(r.member_ref));
  return w.sink().end_object(false);
}

base::Status write_via(CompanionWriter& w, const ViaReceipt& r) {
  TARN_TRY_STATUS(w.raw("{"));
  TARN_TRY_STATUS(w.name("source_index", true));
  TARN_TRY_STATUS(w.uint(r.source_index));
  TARN_TRY_STATUS(w.name("source_uuid", false));
  TARN_TRY_STATUS(w.optional_text(r.source_uuid));
  TARN_TRY_STATUS(w.name("source_start", false));
  TARN_TRY_STATUS(w.uint(r.source_start));
  TARN_TRY_STATUS(w.name("source_end", false));
  TARN_TRY_STATUS(w.uint(r.source_end));
  TARN_TRY_STATUS(w.name("member_ref", false));
  TARN_TRY_STATUS(w.uuid(r.member_ref));
  return w.sink().end_object(false);
}

base::Status write_counts(CompanionWriter& w, const Counts& c) {
  const std::array<std::pair<std::string_view, std::uint64_t>, 9> members = {{
      {"routes", c.routes},
      {"vias", c.vias},
      {"pours", c.pours},
      {"pour_fragments", c.pour_fragments},
      {"graphics", c.graphics},
      {"texts", c.texts},
      {"text_fragments", c.text_fragments},
      {"models", c.models},
      {"model_resources", c.model_resources},
  }};
  TARN_TRY_STATUS(w.raw("{"));
  for (std::size_t i = 0; i < members.size(); ++i) {
    TARN_TRY_STATUS(w.name(members[i].first, i == 0));
    TARN_TRY_STATUS(w.uint(members[i].second));
  }
  return w.sink().end_object(false);
}

base::Status write_companion(CompanionWriter& w, const Companion& c) {
  TARN_TRY_STATUS(w.raw("{"));
  TARN_TRY_STATUS(w.name("version", true));
  TARN_TRY_STATUS(w.uint(c.version));
  TARN_TRY_STATUS(w.name("identity", false));
  TARN_TRY_STATUS(w.text(c.identity));
  TARN_TRY_STATUS(w.name("canonical_bytes", false));
  TARN_TRY_STATUS(w.uint(c.canonical_bytes));
  TARN_TRY_STATUS(w.name("canonical_sha256", false));
  TARN_TRY_STATUS(w.text(c.canonical_sha256));
  TARN_TRY_STATUS(w.name("options", false));
  TARN_TRY_STATUS(w.raw(import_options_json(c.options)));
  TARN_TRY_STATUS(w.name("layers", false));
  TARN_TRY_STATUS(w.list(c.layers, [&](const LayerReceipt& r) { return write_layer(w, r); }));
  TARN_TRY_STATUS(w.name("pads", false));
  TARN_TRY_STATUS(w.list(c.pads, [&](const PadReceipt& r) { return write_pad(w, r); }));
  TARN_TRY_STATUS(w.name("vias", false));
  TARN_TRY_STATUS(w.list(c.vias, [&](const ViaReceipt& r) { return write_via(w, r); }));
  TARN_TRY_STATUS(w.name("counts", false));
  TARN_TRY_STATUS(write_counts(w, c.counts));
  TARN_TRY_STATUS(w.name("limitations", false));
  TARN_TRY_STATUS(w.list(c.limitations, [&](const std::string& t) { return w.text(t); }));
  TARN_TRY_STATUS(w.name("diagnostics", false));
  TARN_TRY_STATUS(w.list(c.diagnostics, [&](const PcbImportDiagnostic& d) {
    return d.serialize([&](std::string_view piece) { return w.raw(piece); });
  }));
  return w.sink().end_object(false);
}

// ---- Reading --------------------------------------------------------------------------------

using base::JsonValue;

std::string backquoted(std::string_view name) { return "`" + std::string(name) + "`"; }

// "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string expected_names(std::span<const std::string_view> names) {
  if (names.size() == 1) return backquoted(names[0]);
  if (names.size() == 2) return backquoted(names[0]) + " or " + backquoted(names[1]);
  std::string text = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += ", ";
    text += backquoted(names[i]);
  }
  return text;
}

bool is_integer_text(std::string_view text) {
  return text.find_first_of(".eE") == std::string_view::npos;
}

// How a found value is named in a type error.
std::string describe(const JsonValue& value) {
  switch (value.kind()) {
    case JsonValue::Kind::null:
      return "null";
    case JsonValue::Kind::boolean:
      return std::string("boolean `") + (value.as_bool() ? "true" : "false") + "`";
    case JsonValue::Kind::number: {
      const std::string_view text = value.number_text();
      return (is_integer_text(text) ? "integer `" : "floating point `") + std::string(text) + "`";
    }
    case JsonValue::Kind::string:
      return "string \"" + value.as_string() + "\"";
    case JsonValue::Kind::array:
      return "sequence";
    case JsonValue::Kind::object:
      return "map";
  }
  return "value";
}

std::string invalid_type(const JsonValue& found, std::string_view expected) {
  return "invalid type: " + describe(found) + ", expected " + std::string(expected);
}

template <class T>
base::Result<T> read_unsigned(const JsonValue& value, std::string_view type_name) {
  const std::string expected = std::string(type_name);
  if (!value.is_number() || !is_integer_text(value.number_text())) {
    return base::fail(invalid_type(value, expected));
  }
  const std::string_view text = value.number_text();
  if (text.starts_with('-')) {
    return base::fail("invalid value: integer `" + std::string(text) + "`, expected " + expected);
  }
  T parsed = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (error != std::errc() || end != text.data() + text.size()) {
    return base::fail("invalid value: integer `" + std::string(text) + "`, expected " + expected);
  }
  return parsed;
}

base::Result<std::uint64_t> read_u64(const JsonValue& value) {
  return read_unsigned<std::uint64_t>(value, "u64");
}

base::Result<std::string> read_string(const JsonValue& value) {
  if (const std::string* text = value.if_string()) return *text;
  return base::fail(invalid_type(value, "a string"));
}

base::Result<std::optional<std::string>> read_optional_string(const JsonValue& value) {
  if (value.is_null()) return std::optional<std::string>();
  auto text = read_string(value);
  if (!text) return base::fail(std::move(text).error());
  return std::optional<std::string>(std::move(*text));
}

base::Result<base::UuidV7> read_uuid_v7(const JsonValue& value) {
  const std::string* text = value.if_string();
  if (!text) return base::fail(invalid_type(value, "a lowercase hyphenated UUIDv7"));
  return base::parse_uuid_v7(*text);
}

template <class T, class Element>
base::Result<std::vector<T>> read_list(const JsonValue& value, Element element) {
  const base::JsonArray* items = value.if_array();
  if (!items) return base::fail(invalid_type(value, "a sequence"));
  std::vector<T> out;
  out.reserve(items->size());
  for (const JsonValue& item : *items) {
    auto read = element(item);
    if (!read) return base::fail(std::move(read).error());
    out.push_back(std::move(*read));
  }
  return out;
}

// One record's member table: names in declaration order, which may be left out, and the
// expectation texts of its messages.
struct RecordShape {
  std::string_view expectation;  // "struct Companion"
  std::span<const std::string_view> names;
  std::uint64_t optional_mask = 0;  // bit i: member i may be absent
};

// The member values of one record in declaration order (null pointer: absent).
using MemberSlots = std::vector<const JsonValue*>;

base::Result<MemberSlots> record_members(const JsonValue& value, const RecordShape& shape) {
  MemberSlots slots(shape.names.size(), nullptr);
  if (const base::JsonObject* members = value.if_object()) {
    for (const base::JsonMember& member : *members) {
      std::size_t index = shape.names.size();
      for (std::size_t i = 0; i < shape.names.size(); ++i) {
        if (shape.names[i] == member.first) index = i;
      }
      if (index == shape.names.size()) {
        return base::fail("unknown field " + backquoted(member.first) + ", expected " +
                          expected_names(shape.names));
      }
      if (slots[index] != nullptr) return base::fail("duplicate field " + backquoted(member.first));
      slots[index] = &member.second;
    }
    for (std::size_t i = 0; i < shape.names.size(); ++i) {
      if (slots[i] == nullptr && (shape.optional_mask & (1ULL << i)) == 0) {
        return base::fail("missing field " + backquoted(shape.names[i]));
      }
    }
    return slots;
  }
  if (const base::JsonArray* elements = value.if_array()) {
    const std::size_t n = shape.names.size();
    if (elements->size() < n) {
      return base::fail("invalid length " + std::to_string(elements->size()) + ", expected " +
                        std::string(shape.expectation) + " with " + std::to_string(n) +
                        (n == 1 ? " element" : " elements"));
    }
    if (elements->size() > n) return base::fail("trailing characters");
    for (std::size_t i = 0; i < n; ++i) slots[i] = &(*elements)[i];
    return slots;
  }
  return base::fail(invalid_type(value, shape.expectation));
}

constexpr std::array<std::string_view, 2> kLayerNames = {"source_name", "layer_ref"};
constexpr std::array<std::string_view, 3> kPadNames = {"source_uuid", "component_ref",
                                                       "member_ref"};
constexpr std::array<std::string_view, 5> kViaNames = {"source_index", "source_uuid",
                                                       "source_start", "source_end", "member_ref"};
constexpr std::array<std::string_view, 9> kCountNames = {
    "routes", "vias",           "pours",  "pour_fragments", "graphics",
    "texts",  "text_fragments", "models", "model_resources"};
constexpr std::array<std::string_view, 11> kCompanionNames = {
    "version", "identity", "canonical_bytes", "canonical_sha256", "options",    "layers",
    "pads",    "vias",     "counts",          "limitations",      "diagnostics"};

constexpr std::array<std::string_view, 1> kOptionNames = {"profile"};

// The profile's text, or an object with one member named by that text and holding null.
base::Result<ImportProfile> read_profile(const JsonValue& value) {
  std::string_view text;
  if (value.is_string()) {
    text = value.as_string();
  } else if (const base::JsonObject* tagged = value.if_object();
             tagged != nullptr && tagged->size() == 1 && tagged->front().second.is_null()) {
    text = tagged->front().first;
  } else {
    return base::fail("expected value");
  }
  return parse_import_profile(text);
}

base::Result<ImportOptions> read_options(const JsonValue& value) {
  auto slots = record_members(value, {"struct ImportOptions", kOptionNames, 0});
  if (!slots) return base::fail(std::move(slots).error());
  auto profile = read_profile(*(*slots)[0]);
  if (!profile) return base::fail(std::move(profile).error());
  return ImportOptions{*profile};
}

#define COMPANION_READ(target, expr)                                     \
  do {                                                                   \
    auto read_value_ = (expr);                                           \
    if (!read_value_) return base::fail(std::move(read_value_).error()); \
    target = std::move(*read_value_);                                    \
  } while (false)

base::Result<LayerReceipt> read_layer(const JsonValue& value) {
  auto slots = record_members(value, {"struct LayerReceipt", kLayerNames, 0});
  if (!slots) return base::fail(std::move(slots).error());
  LayerReceipt r;
  COMPANION_READ(r.source_name, read_string(*(*slots)[0]));
  COMPANION_READ(r.layer_ref, read_uuid_v7(*(*slots)[1]));
  return r;
}

base::Result<PadReceipt> read_pad(const JsonValue& value) {
  auto slots = record_members(value, {"struct PadReceipt", kPadNames, 0b1});
  if (!slots) return base::fail(std::move(slots).error());
  PadReceipt r;
  if ((*slots)[0] != nullptr) COMPANION_READ(r.source_uuid, read_optional_string(*(*slots)[0]));
  COMPANION_READ(r.component_ref, read_uuid_v7(*(*slots)[1]));
  COMPANION_READ(r.member_ref, read_uuid_v7(*(*slots)[2]));
  return r;
}

base::Result<ViaReceipt> read_via(const JsonValue& value) {
  auto slots = record_members(value, {"struct ViaReceipt", kViaNames, 0b10});
  if (!slots) return base::fail(std::move(slots).error());
  ViaReceipt r;
  COMPANION_READ(r.source_index, read_u64(*(*slots)[0]));
  if ((*slots)[1] != nullptr) COMPANION_READ(r.source_uuid, read_optional_string(*(*slots)[1]));
  COMPANION_READ(r.source_start, read_u64(*(*slots)[2]));
  COMPANION_READ(r.source_end, read_u64(*(*slots)[3]));
  COMPANION_READ(r.member_ref, read_uuid_v7(*(*slots)[4]));
  return r;
}

base::Result<Counts> read_counts(const JsonValue& value) {
  auto slots = record_members(value, {"struct Counts", kCountNames, 0});
  if (!slots) return base::fail(std::move(slots).error());
  std::array<std::uint64_t, 9> v{};
  for (std::size_t i = 0; i < v.size(); ++i) COMPANION_READ(v[i], read_u64(*(*slots)[i]));
  return Counts{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]};
}

base::Result<Companion> read_companion(const JsonValue& value) {
  auto slots = record_members(value, {"struct Companion", kCompanionNames, 0});
  if (!slots) return base::fail(std::move(slots).error());
  const MemberSlots& s = *slots;
  Companion c;
  COMPANION_READ(c.version, (read_unsigned<std::uint32_t>(*s[0], "u32")));
  COMPANION_READ(c.identity, read_string(*s[1]));
  COMPANION_READ(c.canonical_bytes, read_u64(*s[2]));
  COMPANION_READ(c.canonical_sha256, read_string(*s[3]));
  COMPANION_READ(c.options, read_options(*s[4]));
  COMPANION_READ(c.layers, read_list<LayerReceipt>(*s[5], read_layer));
  COMPANION_READ(c.pads, read_list<PadReceipt>(*s[6], read_pad));
  COMPANION_READ(c.vias, read_list<ViaReceipt>(*s[7], read_via));
  COMPANION_READ(c.counts, read_counts(*s[8]));
  COMPANION_READ(c.limitations, read_list<std::string>(*s[9], read_string));
  COMPANION_READ(c.diagnostics, read_list<PcbImportDiagnostic>(*s[10], [](const JsonValue& item) {
                   return deserialize_import_diagnostic(item);
                 }));
  return c;
}

#undef COMPANION_READ

}  // namespace

bool is_lowercase_sha256(std::string_view text) {
  if (text.size() != 64) return false;
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::expected<std::string, CacheRefusal> Companion::serialize() const {
  BoundedCacheWriter out(cache::kCompanionByteBound);
  CompanionWriter writer(out);
  const base::Status written = write_companion(writer, *this);
  if (!written) return std::unexpected(cache::refusal_after_failed_write(out, written.error()));
  return out.take_bytes();
}

base::Result<Companion> Companion::deserialize(std::string_view bytes) {
  base::JsonParseLimits limits;
  limits.max_depth = 127;
  limits.duplicate_members = base::JsonDuplicateMembers::reject;
  auto document = base::parse_json(bytes, limits);
  if (!document) return base::fail(std::move(document).error());
  return read_companion(*document);
}

base::Status validate_companion(const Companion& c) {
  if (c.version != kCompanionVersion) return base::fail("unsupported companion version");
  if (!is_lowercase_sha256(c.identity) || !is_lowercase_sha256(c.canonical_sha256)) {
    return base::fail("identity is not a lowercase SHA256");
  }
  if (c.canonical_bytes < 1 || c.canonical_bytes > cache::kBoardPayloadByteBound) {
    return base::fail("canonical payload exceeds cache bounds");
  }
  if (c.layers.size() > kMaxReceipts || c.pads.size() > kMaxReceipts ||
      c.vias.size() > kMaxReceipts) {
    return base::fail("companion relationship count exceeds cache bounds");
  }
  if (c.limitations.size() > kMaxLimitations) {
    return base::fail("companion limitations exceed cache bounds");
  }
  for (const std::string& text : c.limitations) {
    if (text.size() > kMaxLimitationBytes) {
      return base::fail("companion limitations exceed cache bounds");
    }
  }
  if (c.diagnostics.size() > kMaxDiagnostics) {
    return base::fail("companion diagnostic count exceeds cache bounds");
  }
  const Counts& n = c.counts;
  for (const std::uint64_t count : {n.routes, n.vias, n.pours, n.pour_fragments, n.graphics,
                                    n.texts, n.text_fragments, n.models, n.model_resources}) {
    if (count > kMaxCount) return base::fail("companion census exceeds cache bounds");
  }
  for (const LayerReceipt& r : c.layers) {
    if (r.source_name.empty() || r.source_name.size() > kMaxSourceTextBytes) {
      return base::fail("invalid Source layer name");
    }
  }
  for (const PadReceipt& r : c.pads) {
    if (r.source_uuid && r.source_uuid->size() > kMaxSourceTextBytes) {
      return base::fail("Source pad identity exceeds cache bound");
    }
  }
  for (const ViaReceipt& r : c.vias) {
    if (r.source_index >= kMaxSourceViaIndex || r.source_end < r.source_start ||
        (r.source_uuid && r.source_uuid->size() > kMaxSourceTextBytes)) {
      return base::fail("invalid Source via locator");
    }
  }
  auto normal = normalize_import_diagnostics(c.diagnostics);
  if (!normal) return base::fail(std::move(normal).error());
  if (*normal != c.diagnostics) return base::fail("companion diagnostics are not normalized");
  return base::ok();
}

}  // namespace pcb::companion
