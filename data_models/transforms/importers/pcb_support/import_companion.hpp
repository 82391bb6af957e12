#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "base/uuid_v7.hpp"
#include "data_models/transforms/importers/pcb_support/bounded_cache_writer.hpp"
#include "data_models/transforms/importers/pcb_support/import_diagnostics.hpp"
#include "data_models/transforms/importers/pcb_support/import_report.hpp"

// The import companion: the document stored beside a cached canonical board that says what the
// board was made from (receipts, census, limitations, diagnostics), its strict reader and the
// check of its version and bounds.
namespace pcb::companion {

// Bounds of a companion that the cache accepts.
inline constexpr std::uint32_t kCompanionVersion = 1;
inline constexpr std::size_t kMaxReceipts = 4'000'000;
inline constexpr std::size_t kMaxLimitations = 65'536;
inline constexpr std::size_t kMaxLimitationBytes = 8'192;
inline constexpr std::size_t kMaxDiagnostics = 4'096;
inline constexpr std::uint64_t kMaxCount = 32'000'000;
inline constexpr std::size_t kMaxSourceTextBytes = 4'096;
inline constexpr std::uint64_t kMaxSourceViaIndex = 4'000'000;

struct LayerReceipt {
  std::string source_name;
  base::UuidV7 layer_ref;
  friend bool operator==(const LayerReceipt&, const LayerReceipt&) = default;
};

struct PadReceipt {
  std::optional<std::string> source_uuid;
  base::UuidV7 component_ref;
  base::UuidV7 member_ref;
  friend bool operator==(const PadReceipt&, const PadReceipt&) = default;
};

struct ViaReceipt {
  std::uint64_t source_index = 0;
  std::optional<std::string> source_uuid;
  std::uint64_t source_start = 0;
  std::uint64_t source_end = 0;
  base::UuidV7 member_ref;
  friend bool operator==(const ViaReceipt&, const ViaReceipt&) = default;
};

struct Counts {
  std::uint64_t routes = 0;
  std::uint64_t vias = 0;
  std::uint64_t pours = 0;
  std::uint64_t pour_fragments = 0;
  std::uint64_t graphics = 0;
  std::uint64_t texts = 0;
  std::uint64_t text_fragments = 0;
  std::uint64_t models = 0;
  std::uint64_t model_resources = 0;
  friend bool operator==(const Counts&, const Counts&) = default;
};

struct Companion {
  std::uint32_t version = kCompanionVersion;
  std::string identity;
  std::uint64_t canonical_bytes = 0;
  std::string canonical_sha256;
  ImportOptions options;
  std::vector<LayerReceipt> layers;
  std::vector<PadReceipt> pads;
  std::vector<ViaReceipt> vias;
  Counts counts;
  std::vector<std::string> limitations;
  std::vector<PcbImportDiagnostic> diagnostics;

  // Compact JSON, members in declaration order, every member written; at most
  // kCompanionByteBound bytes. Content is not checked here (that is validate_companion's task).
  std::expected<std::string, cache::CacheRefusal> serialize() const;

  // Reads one whole document strictly: every member of every record exactly once (a receipt's
  // source_uuid may be left out), no other member, values of their types; objects in any member
  // order or arrays in declaration order; only whitespace after the value. Values are not
  // range-checked. Errors are the reader's messages, located where the reader locates them.
  static base::Result<Companion> deserialize(std::string_view bytes);

  friend bool operator==(const Companion&, const Companion&) = default;
};

// The companion's version and bounds and the normal form of its diagnostics, in a fixed order;
// the first rule broken is the message.
base::Status validate_companion(const Companion& companion);

// Exactly 64 characters, each 0-9 or a-f.
bool is_lowercase_sha256(std::string_view text);

}  // namespace pcb::companion
