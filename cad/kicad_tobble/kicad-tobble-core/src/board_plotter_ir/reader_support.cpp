#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/reader_support.hpp"

#include <array>

namespace kicad {

std::string issue_text(const KicadSourceIssue& issue) {
  std::string out(issue_kind_name(issue.kind));
  if (issue.context) {
    out += " in ";
    out += *issue.context;
  }
  out += ": ";
  out += issue.message;
  return out;
}

std::expected<std::string, KicadSourceIssue> normalize_bundle_source_path(
    std::string_view path, std::uint64_t max_path_bytes) {
  constexpr std::string_view kBadPath =
      "source path is empty, contains NUL, or exceeds max_path_bytes";
  constexpr std::string_view kNotRelative = "source paths must be relative portable paths";
  auto issue = [&](std::string_view message, std::string_view context) {
    return std::unexpected(KicadSourceIssue::make(KicadSourceIssueKind::Path, context, message));
  };
  if (path.empty()) return issue(kBadPath, "");
  if (path.size() > max_path_bytes || path.find('\0') != std::string_view::npos) {
    return issue(kBadPath, path);
  }
  std::string slashed(path);
  for (char& ch : slashed) {
    if (ch == '\\') ch = '/';
  }
  if (slashed.front() == '/') return issue(kNotRelative, path);
  const std::string_view first = std::string_view(slashed).substr(0, slashed.find('/'));
  if (first.find(':') != std::string_view::npos) return issue(kNotRelative, path);

  std::vector<std::string_view> kept;
  std::string_view rest = slashed;
  while (true) {
    const std::size_t slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    if (segment == "..") {
      if (kept.empty()) return issue("source path escapes the bundle root", path);
      kept.pop_back();
    } else if (!segment.empty() && segment != ".") {
      kept.push_back(segment);
    }
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  if (kept.empty()) return issue("source path resolves to the bundle root", path);
  std::string out;
  for (const auto segment : kept) {
    if (!out.empty()) out.push_back('/');
    out.append(segment);
  }
  return out;
}

void fingerprint_source_set_sha256_update(base::Sha256& hasher, std::string_view bytes) {
  std::array<std::uint8_t, 16> prefix{};
  std::uint64_t length = bytes.size();
  for (std::size_t k = 0; k < 8; ++k) {
    prefix[k] = static_cast<std::uint8_t>(length & 0xFF);
    length >>= 8;
  }
  hasher.update(std::span<const std::uint8_t>(prefix));
  hasher.update(bytes);
}

std::optional<std::string_view> find_via_type_keyword(const std::vector<lexer::Token>& tokens) {
  for (const std::string_view keyword : {"blind", "buried", "micro"}) {
    for (const auto& token : tokens) {
      if (token.kind == lexer::TokenKind::Symbol && token.text == keyword) return keyword;
    }
  }
  return std::nullopt;
}

}  // namespace kicad
