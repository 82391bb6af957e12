#include "cad/kicad_tobble/kicad-tobble-core/source_path.hpp"

#include <array>
#include <vector>

namespace kicad {

std::expected<std::string, KicadSourceIssue> normalize_source_path(std::string_view path,
                                                                   std::uint64_t max_path_bytes) {
  const auto refuse = [&](std::string_view message) {
    return std::unexpected(KicadSourceIssue::make(KicadSourceIssueKind::Path, path, message));
  };
  if (path.empty() || path.size() > max_path_bytes || path.find('\0') != std::string_view::npos) {
    return refuse("source path is empty, contains NUL, or exceeds max_path_bytes");
  }
  std::string slashed(path);
  for (char& ch : slashed) {
    if (ch == '\\') ch = '/';
  }
  if (slashed.front() == '/') return refuse("source paths must be relative portable paths");
  const std::string_view first_segment = std::string_view(slashed).substr(0, slashed.find('/'));
  if (first_segment.find(':') != std::string_view::npos) {
    return refuse("source paths must be relative portable paths");
  }
  std::vector<std::string_view> kept;
  std::string_view rest = slashed;
  for (;;) {
    const std::size_t slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    if (segment == "..") {
      if (kept.empty()) return refuse("source path escapes the bundle root");
      kept.pop_back();
    } else if (!segment.empty() && segment != ".") {
      kept.push_back(segment);
    }
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  if (kept.empty()) return refuse("source path resolves to the bundle root");
  std::string out;
  for (const auto segment : kept) {
    if (!out.empty()) out += '/';
    out += segment;
  }
  return out;
}

void fingerprint_source_set_sha256_update(base::Sha256& hasher, std::string_view bytes) {
  std::array<std::uint8_t, 16> prefix{};
  std::uint64_t length = bytes.size();
  for (int i = 0; i < 8; ++i) {
    prefix[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (8 * i));
  }
  hasher.update(std::span<const std::uint8_t>(prefix));
  hasher.update(bytes);
}

}  // namespace kicad
