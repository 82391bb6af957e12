#include "data_models/transforms/importers/kicad/pcb/cache_receipts.hpp"

#include <cstring>
#include <optional>
#include <unordered_set>

#include "base/sha256.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/read_pcb.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/via.hpp"
#include "data_models/data_models/pcb/contracts/board_io.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_json.hpp"
#include "data_models/transforms/importers/kicad/pcb/source_facts.hpp"
#include "data_models/transforms/importers/kicad/pcb/units.hpp"

namespace kicad_import::companion {

namespace pc = pcb::companion;

namespace {

std::uint64_t low_word(const base::UuidV7& id, std::size_t offset) {
  std::uint64_t word = 0;
  std::memcpy(&word, id.bytes.data() + offset, sizeof(word));
  return word;
}

struct UuidPair {
  base::UuidV7 first;
  base::UuidV7 second;
  friend bool operator==(const UuidPair&, const UuidPair&) = default;
};

struct UuidPairHash {
  std::size_t operator()(const UuidPair& pair) const noexcept {
    const UuidHash hash;
    return hash(pair.first) * 0x9e3779b97f4a7c15ULL ^ hash(pair.second);
  }
};

template <class T>
std::size_t list_size(const std::optional<std::vector<T>>& list) {
  return list ? list->size() : 0;
}

template <class Member>
std::vector<LocalMemberOccurrence> local_occurrences(const pcb::PcbBoard& board,
                                                     const DefinitionPositions& positions,
                                                     Member member) {
  std::vector<LocalMemberOccurrence> out;
  if (!board.components || !board.footprints) return out;
  const std::vector<pcb::PcbFootprintDefinition>& defs = *board.footprints;
  for (std::size_t c = 0; c < board.components->size(); ++c) {
    const pcb::PcbComponent& component = (*board.components)[c];
    if (!component.footprint_ref) continue;
    const auto found = positions.find(*component.footprint_ref);
    if (found == positions.end() || found->second >= defs.size()) continue;
    const std::size_t n = list_size(defs[found->second].*member);
    for (std::size_t i = 0; i < n; ++i) out.push_back({c, found->second, i});
  }
  return out;
}

CacheRefusal rejected(std::string text) { return CacheRefusal::rejected(std::move(text)); }

// The lookups admission makes into the stored board, built once. A repeated identity within one
// family makes the board unusable as an index.
struct ReplayIndex {
  std::unordered_map<base::UuidV7, const pcb::PcbBoardVia*, UuidHash> vias;
  std::unordered_map<base::UuidV7, const pcb::PcbBoardViaStack*, UuidHash> via_stacks;
  std::unordered_set<base::UuidV7, UuidHash> padstacks;
  std::unordered_set<base::UuidV7, UuidHash> layers;
};

template <class Record, class Insert>
std::expected<void, CacheRefusal> index_family(const std::optional<std::vector<Record>>& list,
                                               std::string_view family, Insert insert) {
  if (!list) return {};
  for (const Record& record : *list) {
    if (!insert(record)) {
      return std::unexpected(rejected("kicad_import_cache_replay index: duplicate " +
                                      std::string(family) + " id " +
                                      record.id.format_lower_hyphenated()));
    }
  }
  return {};
}

std::expected<ReplayIndex, CacheRefusal> index_board(const pcb::PcbBoard& board) {
  ReplayIndex index;
  auto vias = index_family(board.vias, "vias", [&](const pcb::PcbBoardVia& v) {
    return index.vias.emplace(v.id, &v).second;
  });
  if (!vias) return std::unexpected(std::move(vias).error());
  auto stacks = index_family(board.via_stacks, "via_stacks", [&](const pcb::PcbBoardViaStack& s) {
    return index.via_stacks.emplace(s.id, &s).second;
  });
  if (!stacks) return std::unexpected(std::move(stacks).error());
  auto padstacks = index_family(board.padstacks, "padstacks", [&](const pcb::PcbBoardPadstack& p) {
    return index.padstacks.insert(p.id).second;
  });
  if (!padstacks) return std::unexpected(std::move(padstacks).error());
  auto layers = index_family(
      board.construction.layer_registry, "construction.layer_registry",
      [&](const pcb::PcbLayerDefinition& l) { return index.layers.insert(l.id).second; });
  if (!layers) return std::unexpected(std::move(layers).error());
  return index;
}

// The occurrence census: every component places a known footprint, and the footprint-local
// members they place stay within the expansion bound. Gives the number of placed pads.
std::expected<std::uint64_t, CacheRefusal> occurrence_census(const pcb::PcbBoard& board,
                                                             const DefinitionsById& defs) {
  std::uint64_t pads = 0;
  std::uint64_t occurrences = 0;
  const auto grow = [](std::uint64_t& total, std::size_t n) {
    if (n > kMaxOccurrenceExpansion || total + n > kMaxOccurrenceExpansion) return false;
    total += n;
    return true;
  };
  if (!board.components) return pads;
  for (const pcb::PcbComponent& component : *board.components) {
    const auto found = component.footprint_ref ? defs.find(*component.footprint_ref) : defs.end();
    if (found == defs.end()) {
      return std::unexpected(rejected("cached imported component has no actual footprint"));
    }
    const pcb::PcbFootprintDefinition& def = *found->second;
    const std::size_t members[] = {list_size(def.pads),     list_size(def.vias),
                                   list_size(def.holes),    list_size(def.graphics),
                                   list_size(def.text),     list_size(def.realizations),
                                   list_size(def.models_3d)};
    if (!grow(pads, members[0])) {
      return std::unexpected(rejected("cached occurrence expansion exceeds bounds"));
    }
    for (const std::size_t n : members) {
      if (!grow(occurrences, n)) {
        return std::unexpected(rejected("cached occurrence expansion exceeds bounds"));
      }
    }
  }
  return pads;
}

std::expected<void, CacheRefusal> check_layer_receipts(
    const pcb::PcbBoard& board, const pc::Companion& companion,
    const std::unordered_set<base::UuidV7, UuidHash>& layers) {
  std::unordered_set<std::string_view> names;
  std::unordered_set<base::UuidV7, UuidHash> refs;
  for (const pc::LayerReceipt& receipt : companion.layers) {
    if (!names.insert(receipt.source_name).second || !refs.insert(receipt.layer_ref).second ||
        !layers.contains(receipt.layer_ref)) {
      return std::unexpected(
          rejected("Source layer receipt lacks a unique canonical logical layer"));
    }
  }
  if (refs.size() != list_size(board.construction.layer_registry)) {
    return std::unexpected(
        rejected("Source layer receipt does not cover canonical logical layers"));
  }
  return {};
}

std::expected<void, CacheRefusal> check_pad_receipts(const pcb::PcbBoard& board,
                                                     const pc::Companion& companion,
                                                     const DefinitionsById& defs) {
  std::unordered_set<UuidPair, UuidPairHash> occurrences;
  if (board.components) {
    for (const pcb::PcbComponent& component : *board.components) {
      const auto found = component.footprint_ref ? defs.find(*component.footprint_ref) : defs.end();
      if (found == defs.end()) {
        return std::unexpected(rejected("cached imported component has no actual footprint"));
      }
      if (!found->second->pads) continue;
      for (const pcb::PcbLocalPad& pad : *found->second->pads) {
        if (!occurrences.insert({component.id, pad.id}).second) {
          return std::unexpected(rejected("duplicate component/local-pad occurrence"));
        }
      }
    }
  }
  std::unordered_set<UuidPair, UuidPairHash> seen;
  seen.reserve(companion.pads.size());
  for (const pc::PadReceipt& receipt : companion.pads) {
    const UuidPair key{receipt.component_ref, receipt.member_ref};
    if (!seen.insert(key).second || !occurrences.contains(key)) {
      return std::unexpected(
          rejected("Source pad receipt lacks its unique component/local member"));
    }
  }
  // Every receipt is a distinct occurrence, so equal sizes mean equal sets.
  if (seen.size() != occurrences.size()) {
    return std::unexpected(
        rejected("Source pad receipt does not cover imported physical pad occurrences"));
  }
  return {};
}

std::expected<void, CacheRefusal> check_board_against_companion(const pcb::PcbBoard& board,
                                                                const pc::Companion& companion,
                                                                const ReplayIndex& index) {
  const DefinitionsById defs =
      board.footprints ? footprint_definitions_by_id(*board.footprints) : DefinitionsById{};
  auto pads = occurrence_census(board, defs);
  if (!pads) return std::unexpected(std::move(pads).error());
  if (*pads != companion.pads.size()) {
    return std::unexpected(rejected("Source pad receipt census differs"));
  }
  auto layers = check_layer_receipts(board, companion, index.layers);
  if (!layers) return layers;
  return check_pad_receipts(board, companion, defs);
}

// The via receipts of the stored companion, checked one by one against the current source's vias
// and the stored board.
std::expected<std::vector<ViaReceipt>, CacheRefusal> rederive_via_receipts(
    const kicad::TypedPcbDocument& document, const ReplayIndex& index, const pcb::PcbBoard& board,
    const pc::Companion& companion) {
  std::vector<kicad::pcb_file::TypedVia> source;
  source.reserve(document.vias.size());
  for (const kicad::ProjectedForm& form : document.vias) {
    auto via = kicad::pcb_file::read_pcb_via_form(document.source, form, document.limits);
    if (!via) return std::unexpected(CacheRefusal::failed(via.error().to_string()));
    source.push_back(std::move(*via));
  }
  const std::size_t n = source.size();
  if (n != companion.vias.size() || n != companion.counts.vias || n != list_size(board.vias)) {
    return std::unexpected(rejected("Source via receipt census differs"));
  }
  std::vector<bool> seen_index(n, false);
  std::unordered_set<base::UuidV7, UuidHash> seen_members;
  std::vector<ViaReceipt> out;
  out.reserve(n);
  for (const pc::ViaReceipt& receipt : companion.vias) {
    if (receipt.source_index >= n) return std::unexpected(rejected("Source via index is absent"));
    const auto via = index.vias.find(receipt.member_ref);
    if (via == index.vias.end()) {
      return std::unexpected(rejected("canonical via member is absent"));
    }
    const kicad::pcb_file::TypedVia& src = source[receipt.source_index];
    if (seen_index[receipt.source_index] || !seen_members.insert(receipt.member_ref).second ||
        src.uuid != receipt.source_uuid || src.span.start != receipt.source_start ||
        src.span.end != receipt.source_end) {
      return std::unexpected(rejected("Source via identity or occurrence is ambiguous"));
    }
    seen_index[receipt.source_index] = true;
    const pcb::PcbBoardVia& canonical = *via->second;
    if (!canonical.position) {
      return std::unexpected(rejected("canonical imported via lacks its actual position"));
    }
    auto position = mm_point_to_nm(src.at);
    if (!position) return std::unexpected(CacheRefusal::failed(position.error().to_string()));
    const auto stack = index.via_stacks.find(canonical.via_stack_ref);
    if (stack == index.via_stacks.end()) {
      return std::unexpected(rejected("canonical via stack is absent"));
    }
    if (position->x != canonical.position->x || position->y != canonical.position->y ||
        !index.padstacks.contains(stack->second->padstack_ref)) {
      return std::unexpected(rejected("Source via pose or canonical recipe differs"));
    }
    out.push_back({.source_uuid = src.uuid,
                   .source_index = static_cast<std::int64_t>(receipt.source_index),
                   .source_start = static_cast<std::int64_t>(src.span.start),
                   .source_end = static_cast<std::int64_t>(src.span.end),
                   .member_ref = receipt.member_ref});
  }
  return out;
}

std::string report_value_error(const std::string& message) { return message; }

}  // namespace

std::size_t UuidHash::operator()(const base::UuidV7& id) const noexcept {
  // The leading bytes of a UUIDv7 are its timestamp and repeat across one import; mix in the
  // random tail.
  return static_cast<std::size_t>(low_word(id, 8) ^ (low_word(id, 0) * 0x9e3779b97f4a7c15ULL));
}

DefinitionsById footprint_definitions_by_id(const std::vector<pcb::PcbFootprintDefinition>& defs) {
  DefinitionsById map;
  map.reserve(defs.size());
  for (const pcb::PcbFootprintDefinition& def : defs) map[def.id] = &def;
  return map;
}

DefinitionPositions footprint_definition_positions(
    const std::vector<pcb::PcbFootprintDefinition>& defs, std::size_t base_position) {
  DefinitionPositions map;
  map.reserve(defs.size());
  for (std::size_t i = 0; i < defs.size(); ++i) map[defs[i].id] = base_position + i;
  return map;
}

std::vector<LocalMemberOccurrence> component_local_pad_occurrences(
    const pcb::PcbBoard& board, const DefinitionPositions& positions) {
  return local_occurrences(board, positions, &pcb::PcbFootprintDefinition::pads);
}

std::vector<LocalMemberOccurrence> component_local_hole_occurrences(
    const pcb::PcbBoard& board, const DefinitionPositions& positions) {
  return local_occurrences(board, positions, &pcb::PcbFootprintDefinition::holes);
}

std::vector<LocalMemberOccurrence> component_local_via_occurrences(
    const pcb::PcbBoard& board, const DefinitionPositions& positions) {
  return local_occurrences(board, positions, &pcb::PcbFootprintDefinition::vias);
}

std::vector<pc::ViaReceipt> via_receipts_from_imported_vias(const std::vector<ViaReceipt>& vias) {
  std::vector<pc::ViaReceipt> out;
  out.reserve(vias.size());
  for (const ViaReceipt& via : vias) {
    out.push_back({.source_index = static_cast<std::uint64_t>(via.source_index),
                   .source_uuid = via.source_uuid,
                   .source_start = static_cast<std::uint64_t>(via.source_start),
                   .source_end = static_cast<std::uint64_t>(via.source_end),
                   .member_ref = via.member_ref});
  }
  return out;
}

std::expected<std::string, CacheRefusal> encode_board_payload(const KicadImportOutput& import) {
  // The board writer appends to a plain buffer; the bound is applied to what it wrote.
  std::string bytes;
  const base::Status written = pcb::write_pcb_board_json(import.board, bytes);
  if (!written) return std::unexpected(CacheRefusal::failed(written.error()));
  if (bytes.size() > pcb::cache::kBoardPayloadByteBound) {
    return std::unexpected(rejected(std::string(pcb::cache::kArtifactExceedsBound)));
  }
  return bytes;
}

pc::Companion build_companion(const KicadImportOutput& import, std::string_view identity,
                              std::string_view board_payload) {
  pc::Companion companion;
  companion.identity = std::string(identity);
  companion.canonical_bytes = board_payload.size();
  companion.canonical_sha256 = base::sha256_hex(board_payload);
  companion.options = pcb::ImportOptions{import.profile};
  companion.layers.reserve(import.layer_receipts.size());
  for (const LayerReceipt& r : import.layer_receipts) {
    companion.layers.push_back({r.source_name, r.layer_ref});
  }
  companion.pads.reserve(import.pad_receipts.size());
  for (const PadReceipt& r : import.pad_receipts) {
    companion.pads.push_back({r.source_uuid, r.component_ref, r.member_ref});
  }
  companion.vias = via_receipts_from_imported_vias(import.via_receipts);
  const ImportCounts& n = import.counts;
  companion.counts = {n.routes, n.vias,           n.pours,  n.pour_fragments, n.graphics,
                      n.texts,  n.text_fragments, n.models, n.model_resources};
  companion.limitations = import.limitations;
  companion.diagnostics = import.diagnostics;
  return companion;
}

std::expected<void, CacheRefusal> check_cached_board(const pcb::PcbBoard& board,
                                                     const pc::Companion& companion) {
  auto index = index_board(board);
  if (!index) return std::unexpected(std::move(index).error());
  return check_board_against_companion(board, companion, *index);
}

std::expected<CacheArtifacts, CacheRefusal> encode_cache_receipt(const KicadImportOutput& import,
                                                                 std::string_view identity) {
  if (!pc::is_lowercase_sha256(identity)) {
    return std::unexpected(rejected("identity is not a lowercase SHA256"));
  }
  if (import.layer_receipts.size() > pc::kMaxReceipts ||
      import.pad_receipts.size() > pc::kMaxReceipts ||
      import.via_receipts.size() > pc::kMaxReceipts) {
    return std::unexpected(rejected("captured relationship count exceeds cache bounds"));
  }
  bool limitations_fit = import.limitations.size() <= pc::kMaxLimitations;
  for (const std::string& text : import.limitations) {
    limitations_fit = limitations_fit && text.size() <= pc::kMaxLimitationBytes;
  }
  if (!limitations_fit) {
    return std::unexpected(rejected("captured limitations exceed cache bounds"));
  }
  if (import.diagnostics.size() > pc::kMaxDiagnostics) {
    return std::unexpected(rejected("captured diagnostic count exceeds cache bounds"));
  }
  const pcb::ImportOptions options{import.profile};
  auto rebuilt = pcb::import_report::build_import_report(options, import.diagnostics);
  if (!rebuilt) {
    return std::unexpected(CacheRefusal::failed(
        KicadImportError::report_construction(std::move(rebuilt).error()).to_string()));
  }
  auto rebuilt_value = pcb::import_report::report_to_json_value(*rebuilt);
  if (!rebuilt_value) {
    return std::unexpected(CacheRefusal::failed(report_value_error(rebuilt_value.error())));
  }
  if (!import.report) {
    return std::unexpected(rejected("captured report differs from the current owning projection"));
  }
  auto own_value = pcb::import_report::report_to_json_value(*import.report);
  if (!own_value)
    return std::unexpected(CacheRefusal::failed(report_value_error(own_value.error())));
  if (!import_json::value_eq(*rebuilt_value, *own_value)) {
    return std::unexpected(rejected("captured report differs from the current owning projection"));
  }

  auto board = encode_board_payload(import);
  if (!board) return std::unexpected(std::move(board).error());
  pc::Companion companion = build_companion(import, identity, *board);
  const base::Status valid = pc::validate_companion(companion);
  if (!valid) return std::unexpected(rejected(valid.error()));
  // The board as stored must pass admission's structural checks of its receipts.
  auto checked = check_cached_board(import.board, companion);
  if (!checked) return std::unexpected(rejected(std::move(checked).error().message));
  auto text = companion.serialize();
  if (!text) return std::unexpected(std::move(text).error());
  return CacheArtifacts{std::move(*board), std::move(*text)};
}

std::expected<KicadImportOutput, CacheRefusal> admit_cached_import(
    std::string_view source_text, std::string_view identity, std::string_view board_bytes,
    std::string_view companion_bytes, const pcb::ImportOptions& options) {
  return admit_cached_import(source_text, identity, board_bytes, companion_bytes, options, {});
}

std::expected<KicadImportOutput, CacheRefusal> admit_cached_import(
    std::string_view source_text, std::string_view identity, std::string_view board_bytes,
    std::string_view companion_bytes, const pcb::ImportOptions& options,
    const AdmissionKnowns& knowns) {
  const kicad::TypedPcbDocument* source_reading = knowns.source_reading;
  if (!pc::is_lowercase_sha256(identity)) {
    return std::unexpected(rejected("identity is not a lowercase SHA256"));
  }
  if (board_bytes.size() > pcb::cache::kBoardPayloadByteBound ||
      companion_bytes.size() > pcb::cache::kCompanionByteBound) {
    return std::unexpected(rejected("stored import cache artifact exceeds byte bound"));
  }
  auto companion = pc::Companion::deserialize(companion_bytes);
  if (!companion) return std::unexpected(rejected(std::move(companion).error()));
  const base::Status valid = pc::validate_companion(*companion);
  if (!valid) return std::unexpected(rejected(valid.error()));
  constexpr std::string_view kDiffer = "import cache identity, bytes or options differ";
  if (companion->identity != identity || companion->canonical_bytes != board_bytes.size() ||
      (knowns.board_sha256 ? std::string(*knowns.board_sha256) : base::sha256_hex(board_bytes)) !=
          companion->canonical_sha256 ||
      !import_json::value_eq(pcb::import_options_json_value(companion->options),
                             pcb::import_options_json_value(options))) {
    return std::unexpected(rejected(std::string(kDiffer)));
  }
  auto board = pcb::deserialize_board_from_json_text(board_bytes);
  if (!board) return std::unexpected(rejected(std::move(board).error()));

  {
    auto index = index_board(*board);
    if (!index) return std::unexpected(std::move(index).error());
    auto checked = check_board_against_companion(*board, *companion, *index);
    if (!checked) return std::unexpected(std::move(checked).error());

    // A reading of these very bytes under the same limits and families is the reading this step
    // would make; the reader is deterministic.
    const bool reading_fits = source_reading != nullptr &&
                              source_reading->source.data() == source_text.data() &&
                              source_reading->source.size() == source_text.size() &&
                              source_reading->limits == import_read_limits() &&
                              source_reading->selection == kicad::family::kAll;
    std::optional<kicad::TypedPcbDocument> read_here;
    if (!reading_fits) {
      auto document = kicad::read_kicad_pcb(source_text, import_read_limits(), kicad::family::kAll);
      if (!document) return std::unexpected(CacheRefusal::failed(document.error().to_string()));
      read_here = std::move(*document);
    }
    auto vias = rederive_via_receipts(reading_fits ? *source_reading : *read_here, *index, *board,
                                      *companion);
    if (!vias) return std::unexpected(std::move(vias).error());

    auto report = pcb::import_report::build_import_report(options, companion->diagnostics);
    if (!report) {
      return std::unexpected(CacheRefusal::failed(
          KicadImportError::report_construction(std::move(report).error()).to_string()));
    }

    KicadImportOutput output;
    output.via_receipts = std::move(*vias);
    output.report = std::move(*report);
    output.profile = options.profile;
    output.layer_receipts.reserve(companion->layers.size());
    for (pc::LayerReceipt& r : companion->layers) {
      output.layer_receipts.push_back({std::move(r.source_name), r.layer_ref});
    }
    output.pad_receipts.reserve(companion->pads.size());
    for (pc::PadReceipt& r : companion->pads) {
      output.pad_receipts.push_back({std::move(r.source_uuid), r.component_ref, r.member_ref});
    }
    output.limitations = std::move(companion->limitations);
    output.diagnostics = std::move(companion->diagnostics);
    const pc::Counts& n = companion->counts;
    output.counts = {n.routes, n.vias,           n.pours,  n.pour_fragments, n.graphics,
                     n.texts,  n.text_fragments, n.models, n.model_resources};
    // The index borrows the board; it is gone before the board moves into the result.
    index = {};
    output.board = std::move(*board);
    return output;
  }
}

}  // namespace kicad_import::companion
