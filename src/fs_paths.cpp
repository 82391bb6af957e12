#include "src/fs_paths.hpp"

#include <unicode/utf8.h>

#include <cstdint>

namespace tarn::fs_paths {

std::filesystem::path join(const std::filesystem::path& base,
                           const std::filesystem::path& relative) {
  return base / relative;
}

std::optional<std::filesystem::path> parent(const std::filesystem::path& path) {
  std::string text = path.native();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  if (text.empty() || text == "/") return std::nullopt;
  const std::size_t slash = text.rfind('/');
  if (slash == std::string::npos) return std::filesystem::path();
  text.resize(slash);
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  if (text.empty()) return std::filesystem::path("/");
  return std::filesystem::path(std::move(text));
}

std::string display(const std::filesystem::path& path) {
  const std::string& bytes = path.native();
  std::string shown;
  shown.reserve(bytes.size());
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const auto length = static_cast<std::int32_t>(bytes.size());
  std::int32_t i = 0;
  while (i < length) {
    const std::int32_t start = i;
    UChar32 c;
    U8_NEXT(data, i, length, c);
    if (c < 0) {
      shown += "\xEF\xBF\xBD";
    } else {
      shown.append(bytes, static_cast<std::size_t>(start), static_cast<std::size_t>(i - start));
    }
  }
  return shown;
}

}  // namespace tarn::fs_paths
