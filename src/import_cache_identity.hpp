#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/document.hpp"
#include "src/import_cache.hpp"

namespace tarn::import_cache {

// The most distinct external STEP model locators one board may name, and the most bytes one model
// file may have, for the identity.
inline constexpr std::size_t kMaxModelLocators = 4'096;
inline constexpr std::uint64_t kMaxModelFileBytes = 67'108'864;

// What an identity took from the board bytes: their digest, the external STEP locators the typed
// reading of them names, and that reading itself (under the default typed-read limits with every
// source family, as a fresh import's first stage reads the board), which an admission of the
// entry found under the identity reads its vias from instead of reading the board once more.
struct BoardReading {
  std::string board_sha256;
  std::set<std::string, std::less<>> locators;
  std::optional<kicad::TypedPcbDocument> document;
};

// One identity with what it read: the board reading and the model files the search found.
struct IdentityBuild {
  std::string identity;
  BoardReading board;
  std::vector<std::string> model_files;
};

// The identity document: the producer, the board's absolute path and digest, the project's digest,
// the import options and, per external STEP model locator, how the model search resolves it and
// the digest of the file found. Exposed for tests; build_input_identity hashes it.
// `model_files`, when given, receives the path of every model file the search found and read.
base::Result<std::string> input_identity_document(const NativeImportInput& input,
                                                  std::string_view producer,
                                                  std::vector<std::string>* model_files = nullptr);

// SHA-256 of the identity document as 64 lowercase hexadecimal digits, or the first failure.
base::Result<std::string> build_input_identity(const NativeImportInput& input,
                                               std::vector<std::string>* model_files = nullptr);

// The same, keeping what it read.
base::Result<IdentityBuild> build_input_identity_with_reading(const NativeImportInput& input);

// The identity built again after `earlier` was built from the same input. Everything outside the
// board bytes is looked at afresh (producer, location, project, options, every model file); the
// board bytes are hashed again, and only when their digest differs from `earlier`'s are they read
// again for their locators. Equal digests mean equal bytes, and the locators are a function of
// the bytes alone, so the typed reading would give `earlier`'s locators again.
base::Result<std::string> rebuild_input_identity(const NativeImportInput& input,
                                                 const BoardReading& earlier);

}  // namespace tarn::import_cache
