#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tarn::fs_paths {

// `base` followed by the platform separator and `relative`; the separator is not doubled, and
// an absolute `relative` replaces the base. Never fails.
std::filesystem::path join(const std::filesystem::path& base,
                           const std::filesystem::path& relative);

// The directory part of `path` (trailing separators ignored): empty for a single relative
// name, none for the file-system root or an empty path.
std::optional<std::filesystem::path> parent(const std::filesystem::path& path);

// The path as shown in messages: its bytes, with every ill-formed UTF-8 sequence shown as
// U+FFFD.
std::string display(const std::filesystem::path& path);

}  // namespace tarn::fs_paths
