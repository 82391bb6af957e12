#include "cad/kicad_tobble/kicad-tobble-core/model_resolution/model_search.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "base/unicode_case.hpp"
#include "base/utf8.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/unicode_space.hpp"

namespace kicad {
namespace {

namespace fs = std::filesystem;

bool is_letter_or_underscore(char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '_';
}

bool is_name_char(char ch) { return is_letter_or_underscore(ch) || (ch >= '0' && ch <= '9'); }

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& ch : out) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return out;
}

// The bytes of a file name as text, invalid sequences replaced by U+FFFD.
std::string name_text(const fs::path& path) {
  const std::string raw = path.filename().string();
  std::string out;
  std::string_view rest = raw;
  while (!rest.empty()) {
    const std::size_t valid = base::utf8_valid_prefix_length(rest);
    out.append(rest.substr(0, valid));
    rest.remove_prefix(valid);
    if (!rest.empty()) {
      out += "\xEF\xBF\xBD";
      rest.remove_prefix(1);
    }
  }
  return out;
}

std::string slashes(std::string_view text) {
  std::string out(text);
  for (char& ch : out) {
    if (ch == '\\') ch = '/';
  }
  return out;
}

bool has_extension(const fs::path& path, std::initializer_list<std::string_view> wanted) {
  const std::string extension = path.extension().string();  // empty for ".step" alone
  if (extension.size() < 2) return false;
  const std::string lower = ascii_lower(std::string_view(extension).substr(1));
  for (const auto candidate : wanted) {
    if (lower == candidate) return true;
  }
  return false;
}

bool is_existing_file(const fs::path& path) {
  std::error_code ec;
  const bool file = fs::is_regular_file(path, ec);
  return !ec && file;
}

std::unexpected<std::string> io_failure(std::optional<std::error_code> error) {
  return std::unexpected(external_model_io_error(error));
}

std::expected<std::optional<PickedModelFile>, std::string> search_bare_name(
    const ExternalModelSearch& options, std::string_view trimmed) {
  const std::string wanted = base::utf8_to_lower_full(trimmed);
  std::uint64_t visited = 0;
  std::map<fs::path, PickedModelFile> matches;
  const auto visit = [&](const fs::path& path) -> std::expected<void, std::string> {
    if (++visited > options.max_entries) {
      return std::unexpected(std::string("KiCad model search exceeds entry limit"));
    }
    std::error_code ec;
    const bool file = fs::is_regular_file(path, ec);
    if (ec || !file) return {};
    if (base::utf8_to_lower_full(name_text(path)) != wanted) return {};
    auto picked = pick_model_file(path, options.prefer_step_over_wrl);
    if (!picked) return {};
    const fs::path canonical = fs::canonical(picked->path, ec);
    if (ec) return io_failure(ec);
    matches.insert_or_assign(canonical, *picked);
    return {};
  };
  for (const auto& root : options.search_roots) {
    std::error_code ec;
    const fs::file_status status = fs::status(root, ec);
    if (ec || !fs::exists(status)) continue;
    if (fs::is_regular_file(status)) {
      if (auto visited_root = visit(root); !visited_root)
        return std::unexpected(visited_root.error());
      continue;
    }
    if (!fs::is_directory(status)) continue;
    fs::recursive_directory_iterator it(root, fs::directory_options::none, ec);
    if (ec) return io_failure(ec);
    for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (ec) return io_failure(ec);
      if (auto visited_entry = visit(it->path()); !visited_entry) {
        return std::unexpected(visited_entry.error());
      }
    }
    if (ec) return io_failure(ec);
  }
  if (matches.size() > 1) {
    return std::unexpected("Ambiguous KiCad external model: " + std::to_string(matches.size()) +
                           " candidates");
  }
  if (matches.empty()) return std::nullopt;
  return matches.begin()->second;
}

}  // namespace

std::expected<ExternalModelSearch, std::string> validate_external_model_search(
    const ExternalModelSearch& options) {
  if (options.max_entries == 0) {
    return std::unexpected(std::string("KiCad model search entry limit must be positive"));
  }
  return options;
}

ExternalModelSearch clone_external_model_search(const ExternalModelSearch& options) {
  return options;
}

bool locator_uses_library_variable(std::string_view trimmed) {
  if (!trimmed.starts_with("${")) return false;
  const std::size_t close = trimmed.find('}');
  if (close == std::string_view::npos) return false;
  const std::string_view name = trimmed.substr(2, close - 2);
  if (name == "KISYS3DMOD") return true;
  constexpr std::string_view kPrefix = "KICAD";
  constexpr std::string_view kSuffix = "_3DMODEL_DIR";
  if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return false;
  if (name.size() <= kPrefix.size() + kSuffix.size()) return false;
  const std::string_view digits =
      name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  for (const char ch : digits) {
    if (ch < '0' || ch > '9') return false;
  }
  return true;
}

std::string expand_model_locator(std::string_view locator,
                                 const std::map<std::string, std::string, std::less<>>& variables,
                                 const std::optional<std::string>& project_directory,
                                 bool& unresolved) {
  unresolved = false;
  std::string out;
  std::size_t i = 0;
  const auto replace = [&](std::string_view name, std::string_view written) {
    if (name == "KIPRJMOD") {
      if (project_directory) {
        out += *project_directory;
        return;
      }
    } else if (const auto found = variables.find(name); found != variables.end()) {
      out += found->second;
      return;
    }
    out += written;
    unresolved = true;
  };
  while (i < locator.size()) {
    const char ch = locator[i];
    if (ch == '$' && i + 1 < locator.size() && locator[i + 1] == '{') {
      const std::size_t close = locator.find('}', i + 2);
      if (close != std::string_view::npos && close > i + 2) {
        replace(locator.substr(i + 2, close - i - 2), locator.substr(i, close + 1 - i));
        i = close + 1;
        continue;
      }
    } else if (ch == '$' && i + 1 < locator.size() && is_letter_or_underscore(locator[i + 1])) {
      std::size_t end = i + 2;
      while (end < locator.size() && is_name_char(locator[end])) ++end;
      replace(locator.substr(i + 1, end - i - 1), locator.substr(i, end - i));
      i = end;
      continue;
    } else if (ch == '%') {
      const std::size_t close = locator.find('%', i + 1);
      if (close != std::string_view::npos && close > i + 1) {
        replace(locator.substr(i + 1, close - i - 1), locator.substr(i, close + 1 - i));
        i = close + 1;
        continue;
      }
    }
    out.push_back(ch);
    ++i;
  }
  return out;
}

std::optional<PickedModelFile> pick_model_file(const fs::path& candidate,
                                               bool prefer_step_over_wrl) {
  const std::string extension = candidate.extension().string();
  if (prefer_step_over_wrl && extension.size() == 4 && ascii_lower(extension) == ".wrl") {
    for (const char* sibling : {".step", ".stp"}) {
      fs::path replaced = candidate;
      replaced.replace_extension(sibling);
      if (is_existing_file(replaced)) return PickedModelFile{replaced, true};
    }
  }
  if (is_existing_file(candidate)) return PickedModelFile{candidate, false};
  return std::nullopt;
}

std::string external_model_io_error(std::optional<std::error_code> error) {
  return "Failed to read KiCad external model; operating-system error " +
         (error && error->value() != 0 ? std::to_string(error->value()) : std::string("unknown"));
}

std::expected<ExternalModelResolution, std::string> read_external_model_file(
    std::string_view trimmed_locator, const PickedModelFile& picked, bool uses_library_variable,
    std::uint64_t max_file_bytes) {
  const auto os_error = [] { return std::error_code(errno, std::generic_category()); };
  const int fd = ::open(picked.path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return io_failure(os_error());
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) return io_failure(os_error());
  if (static_cast<std::uint64_t>(info.st_size) > max_file_bytes) {
    return std::unexpected(std::string("KiCad external model exceeds file limit"));
  }
  const std::uint64_t wanted = max_file_bytes == std::numeric_limits<std::uint64_t>::max()
                                   ? max_file_bytes
                                   : max_file_bytes + 1;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(
      std::min<std::uint64_t>(wanted, static_cast<std::uint64_t>(info.st_size) + 1)));
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      if (bytes.size() >= wanted) break;
      bytes.resize(static_cast<std::size_t>(
          std::min<std::uint64_t>(wanted, std::max<std::size_t>(bytes.size() * 2, 4096))));
    }
    const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      return io_failure(os_error());
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  if (filled == 0 || filled > max_file_bytes) {
    return std::unexpected(std::string("KiCad external model is empty or exceeds file limit"));
  }
  bytes.resize(filled);
  ExternalModelResolution out;
  out.locator = std::string(trimmed_locator);
  out.file_name = name_text(picked.path);
  out.path = picked.path;
  out.bytes = std::move(bytes);
  out.substituted_step = picked.substituted;
  out.uses_library_variable = uses_library_variable;
  out.status = ExternalModelStatus::Found;
  return out;
}

namespace model_resolution {

std::expected<ExternalModelResolution, std::string> search_external_models(
    const ExternalModelSearch& options, std::string_view locator,
    const std::optional<std::string>& project_directory, std::uint64_t max_file_bytes) {
  if (max_file_bytes == 0) {
    return std::unexpected(std::string("KiCad model byte limit must be positive"));
  }
  const std::string_view trimmed = trim_unicode_whitespace(locator);
  const bool library = locator_uses_library_variable(trimmed);
  bool unresolved = false;
  const std::string expanded =
      expand_model_locator(trimmed, options.path_variables, project_directory, unresolved);

  std::vector<fs::path> candidates;
  if (!unresolved) {
    const fs::path path(slashes(expanded));
    if (path.is_absolute()) {
      candidates.push_back(path);
    } else if (project_directory) {
      candidates.push_back(fs::path(*project_directory) / path);
    }
  }
  if (trimmed.starts_with("${")) {
    const std::size_t close = trimmed.find('}');
    if (close != std::string_view::npos && close > 2) {
      std::string_view rest = trimmed.substr(close + 1);
      if (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) rest.remove_prefix(1);
      const fs::path relative(slashes(rest));
      if (library && options.library_model_root) {
        candidates.push_back(*options.library_model_root / relative);
      }
      for (const auto& root : options.search_roots) candidates.push_back(root / relative);
    }
  }

  std::optional<PickedModelFile> remembered;
  for (const auto& candidate : candidates) {
    auto picked = pick_model_file(candidate, options.prefer_step_over_wrl);
    if (!picked) continue;
    if (has_extension(picked->path, {"step", "stp"})) {
      return read_external_model_file(trimmed, *picked, library, max_file_bytes);
    }
    if (!remembered) remembered = std::move(picked);
  }
  if (remembered) return read_external_model_file(trimmed, *remembered, library, max_file_bytes);

  const std::string bare = slashes(trimmed);
  if (bare.find('/') == std::string::npos && bare.find("${") == std::string::npos) {
    auto found = search_bare_name(options, trimmed);
    if (!found) return std::unexpected(std::move(found).error());
    if (*found) return read_external_model_file(trimmed, **found, library, max_file_bytes);
  }

  ExternalModelResolution out;
  out.locator = std::string(trimmed);
  out.uses_library_variable = library;
  out.status = candidates.empty() && unresolved ? ExternalModelStatus::UnresolvedVariable
                                                : ExternalModelStatus::NotFound;
  return out;
}

}  // namespace model_resolution

}  // namespace kicad
