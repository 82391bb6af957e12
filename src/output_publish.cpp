// Output path rules: which names an output may have and where it may land.
#include "src/output_publish.hpp"

#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <string>

#include "base/unicode_case.hpp"
#include "base/utf8.hpp"
#include "platform/file_ops.hpp"
#include "src/fs_paths.hpp"

namespace tarn::output_publish {
namespace {

namespace fs = std::filesystem;

std::string slashes_forward(std::string text) {
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

bool is_forbidden_code_point(UChar32 c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
  switch (c) {
    case '<':
    case '>':
    case ':':
    case '"':
    case '|':
    case '?':
    case '*':
      return true;
    default:
      return false;
  }
}

// The device names that Windows resolves in every directory, with or without an extension.
bool is_reserved_stem(std::string_view stem) {
  static constexpr std::array<std::string_view, 30> kReserved = {
      "CON",  "PRN",       "AUX",       "NUL",       "COM1",   "COM2",
      "COM3", "COM4",      "COM5",      "COM6",      "COM7",   "COM8",
      "COM9", "COM\u00B9", "COM\u00B2", "COM\u00B3", "LPT1",   "LPT2",
      "LPT3", "LPT4",      "LPT5",      "LPT6",      "LPT7",   "LPT8",
      "LPT9", "LPT\u00B9", "LPT\u00B2", "LPT\u00B3", "CONIN$", "CONOUT$"};
  return std::find(kReserved.begin(), kReserved.end(), stem) != kReserved.end();
}

// `component` is valid UTF-8 and contains no slash.
base::Status check_component(std::string_view component) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(component.data());
  const auto length = static_cast<std::int32_t>(component.size());
  bool unsafe = component.back() == ' ' || component.back() == '.';
  for (std::int32_t i = 0; i < length && !unsafe;) {
    UChar32 c;
    U8_NEXT(data, i, length, c);
    unsafe = is_forbidden_code_point(c);
  }
  if (unsafe) {
    return base::fail("Windows-unsafe output path component: " + std::string(component));
  }
  std::string_view stem = component.substr(0, component.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  if (is_reserved_stem(base::utf8_to_upper_full(stem))) {
    return base::fail("reserved Windows output path component: " + std::string(component));
  }
  return base::ok();
}

// Splits at "/" into the non-empty, non-"." names; "/" leads when the path is absolute.
std::vector<std::string> path_components(const fs::path& path) {
  const std::string& text = path.native();
  std::vector<std::string> components;
  if (!text.empty() && text.front() == '/') components.emplace_back("/");
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('/', start);
    if (end == std::string::npos) end = text.size();
    std::string piece = text.substr(start, end - start);
    if (!piece.empty() && piece != ".") components.push_back(std::move(piece));
    start = end + 1;
  }
  return components;
}

std::string system_text(platform::OsError error) { return platform::os_error_text(error); }

bool is_plain_directory(const platform::EntryInfo& info) {
  return info.kind == platform::EntryKind::directory;
}

base::Result<fs::path> resolve_output_root(const fs::path& root_text) {
  fs::path root = root_text;
  if (root.native().empty() || root.native().front() != '/') {
    auto cwd = platform::current_directory();
    if (!cwd) return base::fail(system_text(cwd.error()));
    root = fs_paths::join(*cwd, root);
  }

  std::vector<std::string> names;
  for (std::string& name : path_components(root)) {
    if (name == "/") continue;
    if (name == "..") {
      if (names.empty()) return base::fail("output root escapes the filesystem root");
      names.pop_back();
    } else {
      names.push_back(std::move(name));
    }
  }

  std::vector<std::string> missing;  // deepest first
  for (;;) {
    fs::path current("/");
    for (const std::string& name : names) current /= name;
    auto info = platform::inspect_no_follow(current);
    if (!info) {
      return base::fail("cannot inspect output root " + fs_paths::display(current) + ": " +
                        system_text(info.error()));
    }
    if (info->kind == platform::EntryKind::missing) {
      if (names.empty()) return base::fail("cannot resolve output root");
      missing.push_back(std::move(names.back()));
      names.pop_back();
      continue;
    }
    if (!is_plain_directory(*info)) {
      return base::fail("output parent must be a regular directory: " + fs_paths::display(current));
    }
    auto canonical = platform::canonical_path(current);
    if (!canonical) return base::fail(system_text(canonical.error()));
    fs::path resolved = std::move(*canonical);
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) resolved /= *it;
    return resolved;
  }
}

// Keys seen so far in a set check, for duplicate and directory-prefix tests.
class OutputKeySet {
 public:
  // Gives the message of a collision with an earlier key, or adds `key`.
  base::Status add(const std::string& key, const fs::path& destination) {
    if (keys_.contains(key)) {
      return base::fail("case-insensitive duplicate output path: " +
                        fs_paths::display(destination));
    }
    if (is_parent_of_other(key) || has_parent_in_set(key)) {
      return base::fail("an output file is also another output's parent: " +
                        fs_paths::display(destination));
    }
    keys_.insert(key);
    return base::ok();
  }

 private:
  bool is_parent_of_other(const std::string& key) const {
    const std::string prefix = key + "/";
    auto it = keys_.lower_bound(prefix);
    return it != keys_.end() && it->starts_with(prefix);
  }
  bool has_parent_in_set(const std::string& key) const {
    for (std::size_t slash = key.find('/'); slash != std::string::npos;
         slash = key.find('/', slash + 1)) {
      if (keys_.contains(key.substr(0, slash))) return true;
    }
    return false;
  }

  std::set<std::string> keys_;
};

}  // namespace

base::Result<fs::path> check_output_path_windows_safe(const fs::path& path) {
  if (!base::is_valid_utf8(path.native())) {
    return base::fail("configured output path must be valid Unicode");
  }
  const std::string text = slashes_forward(path.native());
  if (text.empty() || text.front() == '/') {
    return base::fail("configured output path must be relative and name a file");
  }

  std::vector<std::string_view> kept;
  std::string_view last_piece;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('/', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view piece = std::string_view(text).substr(start, end - start);
    last_piece = piece;
    start = end + 1;
    if (piece.empty() || piece == ".") continue;
    if (piece == "..") {
      if (kept.empty()) return base::fail("configured output path escapes its output root");
      kept.pop_back();
      continue;
    }
    TARN_TRY_STATUS(check_component(piece));
    kept.push_back(piece);
  }
  if (kept.empty() || last_piece.empty() || last_piece == "." || last_piece == "..") {
    return base::fail("configured output path must name a file");
  }

  fs::path normalised;
  for (std::string_view name : kept) normalised /= fs::path(std::string(name));
  return normalised;
}

base::Result<std::string> publication_path_key(const fs::path& path) {
  if (!base::is_valid_utf8(path.native()))
    return base::fail("publication paths must be valid Unicode");
  return base::utf8_to_upper_full(slashes_forward(path.native()));
}

base::Status check_output_parent_directory(const fs::path& path) {
  auto info = platform::inspect_no_follow(path);
  if (!info) {
    return base::fail("cannot inspect output parent " + fs_paths::display(path) + ": " +
                      system_text(info.error()));
  }
  if (info->kind == platform::EntryKind::missing || is_plain_directory(*info)) return base::ok();
  return base::fail("output parent must be a regular directory: " + fs_paths::display(path));
}

base::Status check_output_destination(const OutputPublicationPlan& plan,
                                      const fs::path& destination, bool force) {
  const auto parent = fs_paths::parent(destination);
  if (!parent) return base::fail("output must have a parent");
  TARN_TRY_STATUS(check_output_parent_directory(plan.output_root));

  const std::vector<std::string> root_names = path_components(plan.output_root);
  const std::vector<std::string> parent_names = path_components(*parent);
  if (parent_names.size() < root_names.size() ||
      !std::equal(root_names.begin(), root_names.end(), parent_names.begin())) {
    return base::fail("prefix not found");
  }
  fs::path directory = plan.output_root;
  for (std::size_t i = root_names.size(); i < parent_names.size(); ++i) {
    directory /= parent_names[i];
    TARN_TRY_STATUS(check_output_parent_directory(directory));
  }

  auto info = platform::inspect_no_follow(destination);
  if (!info) {
    return base::fail("cannot inspect output " + fs_paths::display(destination) + ": " +
                      system_text(info.error()));
  }
  fs::path compared = destination;
  if (info->kind != platform::EntryKind::missing) {
    // Links, directories and special files are never replaced by a published file.
    if (info->kind != platform::EntryKind::regular_file) {
      return base::fail("output destination must be a regular file: " +
                        fs_paths::display(destination));
    }
    auto canonical = platform::canonical_path(destination);
    if (!canonical) return base::fail(system_text(canonical.error()));
    compared = std::move(*canonical);
  }

  auto key = publication_path_key(compared);
  if (!key) return std::unexpected(std::move(key).error());
  for (const fs::path& input : plan.protected_inputs) {
    auto input_key = publication_path_key(input);
    if (!input_key) return std::unexpected(std::move(input_key).error());
    if (*input_key == *key) {
      return base::fail("output collides with a protected input: " +
                        fs_paths::display(destination));
    }
  }

  if (!force) {
    auto existing = platform::inspect_follow(destination);
    if (existing && existing->kind != platform::EntryKind::missing) {
      return base::fail("output already exists; replacement requires --force: " +
                        fs_paths::display(destination));
    }
  }
  return base::ok();
}

base::Status check_output_set(const OutputPublicationPlan& plan) {
  OutputKeySet keys;
  for (const PlannedOutput& output : plan.outputs) {
    const fs::path destination = fs_paths::join(plan.output_root, output.relative_path);
    auto key = publication_path_key(destination);
    if (!key) return std::unexpected(std::move(key).error());
    TARN_TRY_STATUS(keys.add(*key, destination));
    TARN_TRY_STATUS(check_output_destination(plan, destination, plan.force));
  }
  return base::ok();
}

base::Result<OutputPublicationPlan> prepare_output_publication(
    const fs::path& output_root, const std::vector<fs::path>& protected_inputs,
    std::vector<PlannedOutput> outputs, bool force) {
  if (outputs.empty()) return base::fail("SVG publication requires at least one selected output");

  OutputPublicationPlan plan;
  auto root = resolve_output_root(output_root);
  if (!root) return std::unexpected(std::move(root).error());
  plan.output_root = std::move(*root);

  plan.protected_inputs.reserve(protected_inputs.size());
  for (const fs::path& input : protected_inputs) {
    auto canonical = platform::canonical_path(input);
    if (!canonical) {
      return base::fail("cannot resolve protected input " + fs_paths::display(input) + ": " +
                        system_text(canonical.error()));
    }
    plan.protected_inputs.push_back(std::move(*canonical));
  }

  for (PlannedOutput& output : outputs) {
    if (output.content.empty()) return base::fail("refusing to publish an empty SVG artifact");
    auto relative = check_output_path_windows_safe(output.relative_path);
    if (!relative) return std::unexpected(std::move(relative).error());
    output.relative_path = std::move(*relative);
  }
  plan.outputs = std::move(outputs);
  plan.force = force;

  TARN_TRY_STATUS(check_output_set(plan));
  return plan;
}

}  // namespace tarn::output_publish
