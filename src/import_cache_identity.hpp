#pragma once

#include <string>
#include <vector>

#include "base/result.hpp"
#include "src/import_cache.hpp"

namespace tarn::import_cache {

// The most distinct external STEP model locators one board may name, and the most bytes one model
// file may have, for the identity.
inline constexpr std::size_t kMaxModelLocators = 4'096;
inline constexpr std::uint64_t kMaxModelFileBytes = 67'108'864;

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

}  // namespace tarn::import_cache
