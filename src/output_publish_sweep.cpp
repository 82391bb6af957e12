// Staging files left behind by runs that were killed: recognised by their exact name shape and
// removed once the process named in them no longer exists.
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "platform/file_ops.hpp"
#include "src/fs_paths.hpp"
#include "src/output_publish.hpp"

namespace tarn::output_publish {
namespace {

constexpr std::string_view kStagingPrefix = ".tarnwright-";
constexpr std::string_view kPlanStagingPrefix = "svg-";
constexpr std::string_view kStagingSuffix = ".tmp";

// Takes a decimal number written as std::to_string writes it (ASCII digits, no sign, no
// leading zero) from the front of `text`, followed by `separator`.
template <class Number>
std::optional<Number> take_number(std::string_view& text, std::string_view separator) {
  const std::size_t end = text.find(separator);
  if (end == std::string_view::npos || end == 0) return std::nullopt;
  const std::string_view digits = text.substr(0, end);
  if (digits.size() > 1 && digits.front() == '0') return std::nullopt;
  Number value{};
  const auto [last, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || last != digits.data() + digits.size()) return std::nullopt;
  text.remove_prefix(end + separator.size());
  return value;
}

}  // namespace

std::optional<std::uint32_t> staging_name_process_id(std::string_view name) {
  if (!name.starts_with(kStagingPrefix) || !name.ends_with(kStagingSuffix)) return std::nullopt;
  name.remove_prefix(kStagingPrefix.size());
  name.remove_suffix(kStagingSuffix.size());
  const bool plan = name.starts_with(kPlanStagingPrefix);
  if (plan) name.remove_prefix(kPlanStagingPrefix.size());

  // What remains ends in a sentinel separator so that every number is followed by one.
  std::string rest(name);
  rest += '-';
  std::string_view text = rest;
  const auto pid = take_number<std::uint32_t>(text, "-");
  if (!pid || *pid == 0) return std::nullopt;
  if (!plan) {
    const auto time = take_number<std::int64_t>(text, "-");
    if (!time) return std::nullopt;
  }
  const auto counter = take_number<std::uint64_t>(text, "-");
  if (!counter || !text.empty()) return std::nullopt;
  return pid;
}

void remove_stale_staging_files(const std::filesystem::path& directory) {
  // Best effort: a folder that cannot be listed, or a leftover that cannot be removed, never
  // stops the publication that noticed it.
  auto entries = platform::list_directory(directory, kStagingPrefix);
  if (!entries) return;
  const std::uint32_t self = platform::process_id();
  std::unordered_map<std::uint32_t, bool> gone;  // one question per process, however many files
  for (const platform::DirectoryEntry& entry : *entries) {
    // Staging files are always plain files; anything else with such a name is not ours.
    if (entry.kind != platform::EntryKind::regular_file) continue;
    const auto pid = staging_name_process_id(entry.name);
    if (!pid || *pid == self) continue;
    auto [known, inserted] = gone.try_emplace(*pid, false);
    if (inserted) {
      const auto exists = platform::process_exists(*pid);
      known->second = exists.has_value() && !*exists;
    }
    if (known->second) (void)platform::remove_file(fs_paths::join(directory, entry.name));
  }
}

}  // namespace tarn::output_publish
