#include "data_models/model_ops/pcb/authoring/pour_cache.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "base/json_parse.hpp"
#include "base/sha256.hpp"
#include "base/unicode_space.hpp"
#include "data_models/data_models/pcb/contracts/canonical_json.hpp"
#include "data_models/model_ops/pcb/authoring/context.hpp"
#include "data_models/model_ops/pcb/authoring/pours.hpp"

namespace pcb::pour_cache {

namespace {

using authoring::BoardAuthoringError;
using base::JsonValue;

std::unexpected<BoardAuthoringError> refuse(std::string_view text) {
  return std::unexpected(BoardAuthoringError::refused(text));
}

// JSON equality: numbers by their text, arrays in order, objects as sets of members.
bool json_equal(const JsonValue& a, const JsonValue& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case JsonValue::Kind::array: {
      const auto& x = a.as_array();
      const auto& y = b.as_array();
      if (x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i) {
        if (!json_equal(x[i], y[i])) return false;
      }
      return true;
    }
    case JsonValue::Kind::object: {
      const auto& x = a.as_object();
      const auto& y = b.as_object();
      if (x.size() != y.size()) return false;
      for (const auto& [name, value] : x) {
        const JsonValue* other = base::find_member(y, name);
        if (!other || !json_equal(value, *other)) return false;
      }
      return true;
    }
    default:
      return a == b;
  }
}

bool maps_equal(const std::optional<JsonMap>& a, const std::optional<JsonMap>& b) {
  if (!a || !b) return !a && !b;
  if (a->size() != b->size()) return false;
  for (const auto& [name, value] : *a) {
    const auto found = b->find(name);
    if (found == b->end() || !json_equal(value, found->second)) return false;
  }
  return true;
}

const JsonValue* member(const JsonMap& map, std::string_view name) {
  const auto found = map.find(std::string(name));
  return found == map.end() ? nullptr : &found->second;
}

bool is_string(const JsonValue* value, std::string_view text) {
  return value && value->is_string() && value->as_string() == text;
}

// A number written as plain decimal digits.
bool is_unsigned_integer(const JsonValue* value) {
  if (!value || !value->is_number()) return false;
  const std::string_view text = value->number_text();
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

JsonValue object_of(const JsonMap& map) {
  base::JsonObject members;
  members.reserve(map.size());
  for (const auto& [name, value] : map) members.emplace_back(name, value);
  return JsonValue::object(std::move(members));
}

JsonValue area_value(const geom::GeomArea2D& area) {
  std::string text;
  const geom::GeomArea2D* areas[] = {&area};
  json_compact_writer::write_area_list(text, areas);
  base::JsonParseLimits limits;
  limits.max_depth = base::kJsonMaxSupportedDepth;
  auto parsed = base::parse_json(text, limits);
  if (!parsed) authoring::authoring_invariant_failure("written geometry reads back");
  return std::move(parsed->as_array().front());
}

JsonValue id_value(const std::optional<UuidV7>& id) {
  return id ? JsonValue::string(id->format_lower_hyphenated()) : JsonValue();
}

// Whether an area holds a float member: only the rotation of an elliptical arc segment.
bool has_float_member(const geom::GeomArea2D& area) {
  const auto* region = std::get_if<geom::GeomPlanarRegion>(&area);
  if (!region) return false;
  const auto elliptical = [](const geom::GeomRing2D& ring) {
    return std::any_of(ring.segs.begin(), ring.segs.end(), [](const geom::GeomPathSegment2D& s) {
      return std::holds_alternative<geom::GeomPathSegmentEllipticalArc>(s);
    });
  };
  if (elliptical(region->outer)) return true;
  return region->holes && std::any_of(region->holes->begin(), region->holes->end(), elliptical);
}

// Appends the canonical text of an area. The written form of a geometry record has its members
// in byte order and its integers as plain digits, so without a float it already is canonical;
// a float is written canonically only through the value form.
bool append_canonical_area(std::string& out, const geom::GeomArea2D& area) {
  if (has_float_member(area)) {
    auto text = canonical_json_text(area_value(area));
    if (!text) return false;
    out += *text;
    return true;
  }
  const std::size_t start = out.size();
  const geom::GeomArea2D* areas[] = {&area};
  json_compact_writer::write_area_list(out, areas);
  // The list's brackets.
  out.erase(start, 1);
  out.pop_back();
  return true;
}

bool append_canonical(std::string& out, const JsonValue& value) {
  auto text = canonical_json_text(value);
  if (!text) return false;
  out += *text;
  return true;
}

// What one call consults of the board, indexed once.
class BoardIndex {
 public:
  explicit BoardIndex(const PcbBoard& board) : board_(board) {
    if (board.features) {
      for (const PcbBoardFeature& feature : *board.features) {
        if (const auto* pour = std::get_if<PcbBoardCopperPour>(&feature)) {
          auto [entry, inserted] = pours_.emplace(pour->id, pour);
          if (!inserted) entry->second = nullptr;
        }
      }
    }
    if (board.nets) {
      for (const PcbNet& net : *board.nets) {
        auto [entry, inserted] = nets_.emplace(net.id, &net);
        if (!inserted) entry->second = nullptr;
        if (net.name) ++names_[*net.name];
      }
    }
  }

  const PcbBoard& board() const { return board_; }

  // The one pour with this identity, or null when none or several.
  const PcbBoardCopperPour* pour(const UuidV7& id) const {
    const auto found = pours_.find(id);
    return found == pours_.end() ? nullptr : found->second;
  }

  AuthoringResult<JsonValue> net_identity(const std::optional<UuidV7>& id) const {
    if (!id) return JsonValue::object({{"kind", JsonValue::string("netless")}});
    const auto found = nets_.find(*id);
    if (found == nets_.end() || !found->second) {
      return refuse("cache net reference is missing or ambiguous");
    }
    const std::optional<std::string>& name = found->second->name;
    if (!name || base::is_blank(*name)) {
      return std::unexpected(BoardAuthoringError::unstable_identity(
          "stable cache net identity requires an actual nonblank name"));
    }
    if (names_.at(*name) != 1) {
      return std::unexpected(BoardAuthoringError::unstable_identity(
          "stable cache net identity requires a unique exact name"));
    }
    return JsonValue::object(
        {{"kind", JsonValue::string("net")}, {"name", JsonValue::string(*name)}});
  }

 private:
  const PcbBoard& board_;
  std::unordered_map<UuidV7, const PcbBoardCopperPour*, authoring::UuidHash> pours_;
  std::unordered_map<UuidV7, const PcbNet*, authoring::UuidHash> nets_;
  std::unordered_map<std::string, std::size_t> names_;
};

// The KiCad name of a concrete copper key: "F.Cu", "B.Cu" or "In{N}.Cu" with N from 1 to 30.
AuthoringResult<std::string> kicad_copper_name(std::string_view key) {
  if (key == "copper.top") return std::string("F.Cu");
  if (key == "copper.bottom") return std::string("B.Cu");
  constexpr std::string_view prefix = "copper.inner.";
  if (!key.starts_with(prefix)) return refuse("cache layer is not concrete copper");
  std::string_view digits = key.substr(prefix.size());
  if (digits.starts_with('+')) digits.remove_prefix(1);
  unsigned value = 0;
  bool valid = !digits.empty();
  for (const char c : digits) {
    if (c < '0' || c > '9') {
      valid = false;
      break;
    }
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > 255) {
      valid = false;
      break;
    }
  }
  if (!valid || value < 1 || value > 30) {
    return refuse("cache layer has an unqualified copper key");
  }
  return "In" + std::to_string(value) + ".Cu";
}

AuthoringResult<JsonValue> layer_identity(const PcbBoard& board, std::string_view source_layer,
                                          const UuidV7& layer) {
  const PcbLayerDefinition* found = nullptr;
  std::size_t with_id = 0;
  if (board.construction.layer_registry) {
    for (const PcbLayerDefinition& definition : *board.construction.layer_registry) {
      if (definition.id == layer) {
        ++with_id;
        found = &definition;
      }
    }
  }
  if (with_id != 1) return refuse("cache layer reference is missing or ambiguous");
  std::size_t with_key = 0;
  for (const PcbLayerDefinition& definition : *board.construction.layer_registry) {
    if (definition.layer_key.text() == found->layer_key.text()) ++with_key;
  }
  if (with_key != 1) return refuse("cache layer key is ambiguous");
  auto name = kicad_copper_name(found->layer_key.text());
  if (!name) return std::unexpected(std::move(name).error());
  if (*name != source_layer)
    return refuse("cache Source layer disagrees with its actual canonical layer");
  return JsonValue::string(found->layer_key.text());
}

AuthoringResult<std::string> fingerprint(const BoardIndex& index,
                                         const PcbBoardRealization& realization,
                                         FingerprintForm form) {
  const PcbBoard& board = index.board();
  if (realization.gen_key != "kicad.polygon_pour" || realization.generator_version != "a0" ||
      realization.input_fingerprint || realization.presented_text) {
    return refuse("acquired pour cache requires existing KiCad generator/version");
  }
  if (!realization.input_refs || realization.input_refs->size() != 1) {
    return refuse("acquired pour cache requires one actual pour input");
  }
  const PcbBoardCopperPour* pour = index.pour(realization.input_refs->front());
  if (!pour) return refuse("acquired pour cache input is missing or ambiguous");
  const bool board_owned = (!pour->owner_type || *pour->owner_type == "board") &&
                           (!pour->owner_ref || *pour->owner_ref == board.id);
  if (!board_owned) return refuse("acquired pour cache requires actual board ownership");
  if (auto checked = pours::validate_copper_area(pour->boundary); !checked) {
    return std::unexpected(std::move(checked).error());
  }
  if (!pour->pour_policy) return refuse("acquired pour cache has no current policy");
  if (!realization.native_ctx) return refuse("acquired pour cache lacks source context");
  const JsonMap& cache_ctx = *realization.native_ctx;
  if (!is_string(member(cache_ctx, "source_cad"), "kicad") ||
      !is_string(member(cache_ctx, "kind"), "zone")) {
    return refuse("acquired pour cache has foreign source context");
  }
  if (!pour->native_ctx) return refuse("acquired pour input has no Source context");
  const JsonMap& pour_ctx = *pour->native_ctx;

  bool agree = true;
  for (const std::string_view key : {"source_cad", "kind", "zone_index"}) {
    const JsonValue* a = member(cache_ctx, key);
    const JsonValue* b = member(pour_ctx, key);
    agree &= (!a && !b) || (a && b && json_equal(*a, *b));
  }
  agree &= is_unsigned_integer(member(cache_ctx, "zone_index"));
  for (const auto& [key, value] : cache_ctx) {
    agree &= key == "source_cad" || key == "kind" || key == "zone_index" || key == "layer_ref";
  }
  if (const JsonValue* polygon = member(pour_ctx, "polygon_index")) {
    agree &= polygon->is_number() && polygon->number_text() == "0";
  }
  for (const auto& [key, value] : pour_ctx) {
    agree &= key == "source_cad" || key == "kind" || key == "zone_index" || key == "layer_ref" ||
             key == "polygon_index";
  }
  agree &= maps_equal(realization.passthrough, pour->passthrough);
  if (!agree) return refuse("acquired cache Source context or passthrough disagrees with its pour");

  if (!pour->metadata) return refuse("acquired pour Source metadata is absent");
  if (!realization.metadata) return refuse("acquired cache Source metadata is absent");
  bool metadata_agrees = true;
  for (const auto& [key, value] : *realization.metadata) {
    metadata_agrees &= key == kReceiptKey || pour->metadata->contains(key);
  }
  for (const auto& [key, value] : *pour->metadata) {
    const JsonValue* other = member(*realization.metadata, key);
    metadata_agrees &= other && json_equal(value, *other);
  }
  if (!metadata_agrees)
    return refuse("acquired cache Source metadata is unknown or disagrees with its pour");

  const JsonValue* source = member(cache_ctx, "layer_ref");
  if (!source || !source->is_string()) return refuse("acquired cache Source layer is absent");
  const std::string& source_layer = source->as_string();
  const JsonValue* pour_layer = member(pour_ctx, "layer_ref");
  const JsonValue* zone_layers = member(*pour->metadata, "kicad_zone_layers");
  const bool member_of =
      (!pour_layer || !pour_layer->is_string() || pour_layer->as_string() == source_layer) &&
      zone_layers && zone_layers->is_array() &&
      zone_layers_admit(source_layer, zone_layers->as_array());
  if (!member_of)
    return refuse("acquired cache Source layer does not match its declared membership");
  auto layer_key = layer_identity(board, source_layer, pour->layer_ref);
  if (!layer_key) return std::unexpected(std::move(layer_key).error());
  if (!realization.geom || realization.geom->empty()) {
    return refuse("acquired Source cache has no fragments");
  }

  // The document {"canonical": [fragments], "input": pour} is written in canonical form directly,
  // its members in byte order, so the fills' geometry is written once and never parsed back.
  const bool identity = form == FingerprintForm::identity;
  std::string text = "{\"canonical\":[";
  bool encoded = true;
  bool first = true;
  for (const PcbBoardRealizationFragment& entry : *realization.geom) {
    const auto* fragment = std::get_if<PcbBoardCopperAreaFragment>(&entry);
    if (!fragment) return refuse("acquired pour cache requires region fragments");
    const bool semantics =
        fragment->coord_frame == PcbRealizationFrame::board &&
        fragment->purpose == PcbRealizationPurpose::pour &&
        fragment->layer_ref == pour->layer_ref && fragment->net_ref == pour->net_ref &&
        !fragment->line_width_nm && !fragment->mask_paste_policy && !fragment->native_ctx &&
        !fragment->passthrough && (!fragment->spec_refs || fragment->spec_refs->empty());
    if (!semantics)
      return refuse("acquired cache fragment semantics disagree with its current pour");
    if (auto checked = pours::validate_copper_area(fragment->geom); !checked) {
      return std::unexpected(std::move(checked).error());
    }
    if (!fragment->metadata) return refuse("acquired fill fragment lacks original metadata");
    const JsonValue* island = member(*fragment->metadata, "island");
    const bool qualified =
        fragment->metadata->size() == 2 && island && island->is_bool() &&
        is_unsigned_integer(member(*fragment->metadata, "kicad_filled_polygon_index"));
    if (!qualified) return refuse("acquired fill fragment metadata is unqualified");
    if (!first) text += ',';
    first = false;
    if (identity) {
      auto fragment_layer = layer_identity(board, source_layer, fragment->layer_ref);
      if (!fragment_layer) return std::unexpected(std::move(fragment_layer).error());
      auto net = index.net_identity(fragment->net_ref);
      if (!net) return std::unexpected(std::move(net).error());
      text += "{\"layer_key\":";
      encoded &= append_canonical(text, *fragment_layer);
      text += ",\"metadata\":";
      encoded &= append_canonical(text, object_of(*fragment->metadata));
      text += ",\"net\":";
      encoded &= append_canonical(text, *net);
    } else {
      text += "{\"layer_ref\":";
      encoded &= append_canonical(text, id_value(fragment->layer_ref));
      text += ",\"metadata\":";
      encoded &= append_canonical(text, object_of(*fragment->metadata));
      text += ",\"net_ref\":";
      encoded &= append_canonical(text, id_value(fragment->net_ref));
    }
    text += ",\"region\":";
    encoded &= append_canonical_area(text, fragment->geom);
    text += '}';
  }

  text += "],\"input\":{\"boundary\":";
  encoded &= append_canonical_area(text, pour->boundary);
  if (identity) {
    auto net = index.net_identity(pour->net_ref);
    if (!net) return std::unexpected(std::move(net).error());
    text += ",\"layer_key\":";
    encoded &= append_canonical(text, *layer_key);
    text += ",\"net\":";
    encoded &= append_canonical(text, *net);
  } else {
    text += ",\"layer_ref\":";
    encoded &= append_canonical(text, id_value(pour->layer_ref));
    text += ",\"net_ref\":";
    encoded &= append_canonical(text, id_value(pour->net_ref));
  }
  text += ",\"pour_policy\":";
  encoded &= append_canonical(text, object_of(*pour->pour_policy));
  text += "}}";
  if (!encoded) return refuse("acquired cache fingerprint cannot be encoded");
  return base::sha256_hex(text);
}

bool holds_receipt(const PcbBoardRealization& realization) {
  return realization.metadata && realization.metadata->contains(std::string(kReceiptKey));
}

AuthoringResult<std::string> register_fresh(const BoardIndex& index,
                                            const PcbBoardRealization& realization) {
  if (holds_receipt(realization)) {
    return refuse("fresh acquired cache registration cannot replace a stored receipt");
  }
  return fingerprint(index, realization, FingerprintForm::identity);
}

}  // namespace

AuthoringResult<std::string> acquired_cache_fingerprint(const PcbBoard& board,
                                                        const PcbBoardRealization& realization,
                                                        FingerprintForm form) {
  return fingerprint(BoardIndex(board), realization, form);
}

AuthoringResult<base::JsonValue> stable_cache_net_identity(const PcbBoard& board,
                                                           const std::optional<UuidV7>& net) {
  return BoardIndex(board).net_identity(net);
}

AuthoringResult<base::JsonValue> stable_cache_layer_identity(const PcbBoard& board,
                                                             std::string_view source_layer,
                                                             const UuidV7& layer) {
  return layer_identity(board, source_layer, layer);
}

bool zone_layers_admit(std::string_view source_layer,
                       std::span<const base::JsonValue> zone_layers) {
  for (const base::JsonValue& layer : zone_layers) {
    if (!layer.is_string()) continue;
    const std::string& name = layer.as_string();
    if (name == source_layer || name == "*.Cu") return true;
    if (name == "F&B.Cu" && (source_layer == "F.Cu" || source_layer == "B.Cu")) return true;
  }
  return false;
}

AuthoringResult<std::string> register_fresh_acquired_cache(const PcbBoard& board,
                                                           const PcbBoardRealization& realization) {
  return register_fresh(BoardIndex(board), realization);
}

AuthoringResult<AcquiredCacheRegistration> select_fresh_acquired_caches(
    const PcbBoard& board, std::span<const UuidV7> realization_ids) {
  std::unordered_map<UuidV7, const PcbBoardRealization*, authoring::UuidHash> by_id;
  if (board.realizations) {
    for (const PcbBoardRealization& realization : *board.realizations) {
      auto [entry, inserted] = by_id.emplace(realization.id, &realization);
      if (!inserted) entry->second = nullptr;
    }
  }
  std::unordered_set<UuidV7, authoring::UuidHash> seen;
  std::vector<const PcbBoardRealization*> selected;
  selected.reserve(realization_ids.size());
  for (const UuidV7& id : realization_ids) {
    if (!seen.insert(id).second) return refuse("duplicate selected realization reference");
    const auto found = by_id.find(id);
    if (found == by_id.end() || !found->second) {
      return refuse("selected realization is absent or ambiguous");
    }
    if (holds_receipt(*found->second)) {
      return refuse("fresh acquired cache registration cannot replace a stored receipt");
    }
    selected.push_back(found->second);
  }
  const BoardIndex index(board);
  AcquiredCacheRegistration registration;
  for (const PcbBoardRealization* realization : selected) {
    auto digest = register_fresh(index, *realization);
    if (digest) {
      registration.registered.emplace_back(realization->id, std::move(*digest));
    } else if (digest.error().kind() == BoardAuthoringError::Kind::UnstableIdentity) {
      registration.declined.emplace_back(realization->id, digest.error().to_string());
    } else {
      return std::unexpected(std::move(digest).error());
    }
  }
  return registration;
}

AuthoringResult<AcquiredCacheRegistration> register_acquired_cache_receipts(
    PcbBoard& board, std::span<const UuidV7> realization_ids) {
  auto registration = select_fresh_acquired_caches(board, realization_ids);
  if (!registration || !board.realizations) return registration;
  std::unordered_map<UuidV7, const std::string*, authoring::UuidHash> digests;
  for (const auto& [id, digest] : registration->registered) digests.emplace(id, &digest);
  std::unordered_set<UuidV7, authoring::UuidHash> declined;
  for (const auto& [id, message] : registration->declined) declined.insert(id);
  std::vector<PcbBoardRealization>& list = *board.realizations;
  std::vector<PcbBoardRealization> kept;
  kept.reserve(list.size());
  for (PcbBoardRealization& realization : list) {
    if (declined.contains(realization.id)) continue;
    if (const auto found = digests.find(realization.id); found != digests.end()) {
      if (!realization.metadata) realization.metadata.emplace();
      (*realization.metadata)[std::string(kReceiptKey)] = JsonValue::string(*found->second);
    }
    kept.push_back(std::move(realization));
  }
  if (kept.empty() && !declined.empty()) {
    board.realizations.reset();
  } else {
    list = std::move(kept);
  }
  return registration;
}

AuthoringResult<std::string> verify_acquired_cache_receipt(const PcbBoard& board,
                                                           const PcbBoardRealization& realization) {
  const JsonValue* stored =
      realization.metadata ? member(*realization.metadata, kReceiptKey) : nullptr;
  if (!stored || !stored->is_string()) return refuse("acquired pour cache receipt is absent");
  const BoardIndex index(board);
  auto identity = fingerprint(index, realization, FingerprintForm::identity);
  if (identity && *identity == stored->as_string()) return identity;
  auto reference = fingerprint(index, realization, FingerprintForm::reference);
  if (!reference) return reference;
  if (*reference != stored->as_string()) return refuse("acquired pour cache receipt is stale");
  return reference;
}

}  // namespace pcb::pour_cache
