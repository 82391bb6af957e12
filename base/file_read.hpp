#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "base/result.hpp"

namespace base {

// The whole file as bytes, refusing files longer than `limit` bytes. Never reads more than
// limit + 1 bytes. Errors: path + ": " + the system's error text (open or read failure),
// path + " exceeds the input byte limit.".
Result<std::string> read_input_file_bounded(const std::filesystem::path& path, std::uint64_t limit);

// The whole file as UTF-8 text, refusing files longer than `limit` bytes, checked by the file's
// size before reading and by the bytes read. Errors: path + ": " + the system's error text (open,
// metadata or read failure), path + " exceeds the " + limit + "-byte input limit",
// path + " is not UTF-8 at byte " + the length of the longest valid prefix.
Result<std::string> read_utf8_file_limited(const std::filesystem::path& path, std::uint64_t limit);

}  // namespace base
