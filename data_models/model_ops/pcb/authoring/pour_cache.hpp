#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json_value.hpp"
#include "data_models/model_ops/pcb/authoring/authoring_error.hpp"

// The acquired pour cache: a fill that the source CAD program computed for a zone, kept as a
// realization of the pour the zone became. A receipt (the digest of everything the cache binds)
// lets a later reader trust the fill only while the pour and the fill are as they were.
namespace pcb::pour_cache {

using authoring::AuthoringResult;

// The receipt's key in the realization's metadata.
inline constexpr std::string_view kReceiptKey = "kicad_source_cache_binding_sha256";

// The identity form binds layers by canonical key and nets by name, so a re-import with fresh
// identities gives the same digest; the reference form binds them by identity.
enum class FingerprintForm : std::uint8_t { identity, reference };

// The digest (64 lower-case hexadecimal digits) of the cache's pour inputs and fragments, after
// the admission checks; the first failing check's refusal otherwise.
AuthoringResult<std::string> acquired_cache_fingerprint(const PcbBoard& board,
                                                        const PcbBoardRealization& realization,
                                                        FingerprintForm form);

// {"kind": "netless"} for no net, else {"kind": "net", "name": the exact name} of a net whose
// nonblank name no other net shares.
AuthoringResult<base::JsonValue> stable_cache_net_identity(const PcbBoard& board,
                                                           const std::optional<UuidV7>& net);

// The layer key of a concrete copper layer whose KiCad name is `source_layer`.
AuthoringResult<base::JsonValue> stable_cache_layer_identity(const PcbBoard& board,
                                                             std::string_view source_layer,
                                                             const UuidV7& layer);

// Whether a zone declared on `zone_layers` (the KiCad names, strings of a JSON list) reaches the
// source layer: by name, by "*.Cu", or by "F&B.Cu" for "F.Cu" and "B.Cu".
bool zone_layers_admit(std::string_view source_layer, std::span<const base::JsonValue> zone_layers);

// The identity-form fingerprint of a cache that holds no receipt yet.
AuthoringResult<std::string> register_fresh_acquired_cache(const PcbBoard& board,
                                                           const PcbBoardRealization& realization);

struct AcquiredCacheRegistration {
  std::vector<std::pair<UuidV7, std::string>> registered;  // realization, digest
  std::vector<std::pair<UuidV7, std::string>> declined;    // realization, refusal message
};

// Fingerprints the selected fresh caches; a cache whose net has no stable name is declined, any
// other refusal ends the call. Changes nothing.
AuthoringResult<AcquiredCacheRegistration> select_fresh_acquired_caches(
    const PcbBoard& board, std::span<const UuidV7> realization_ids);

// The selection, then the receipts written into the registered caches and the declined caches
// removed from the board (the realizations member absent when that empties it). On a refusal the
// board is untouched.
AuthoringResult<AcquiredCacheRegistration> register_acquired_cache_receipts(
    PcbBoard& board, std::span<const UuidV7> realization_ids);

// The stored receipt when the identity-form or the reference-form fingerprint reproduces it.
AuthoringResult<std::string> verify_acquired_cache_receipt(const PcbBoard& board,
                                                           const PcbBoardRealization& realization);

}  // namespace pcb::pour_cache
