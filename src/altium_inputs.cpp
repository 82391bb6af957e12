#include "src/altium_inputs.hpp"

#include "platform/file_ops.hpp"

namespace tarn::altium_process {

namespace {

bool is_plain_file(const std::filesystem::path& path) {
  auto entry = platform::inspect_follow(path);
  return entry && entry->kind == platform::EntryKind::regular_file;
}

}  // namespace

base::Result<AltiumInputs> resolve_altium_inputs(
    const std::filesystem::path& input, const std::optional<std::filesystem::path>& project,
    const std::optional<std::filesystem::path>& altium_python) {
  auto canonical_input = platform::canonical_path(input);
  if (!canonical_input) {
    return base::fail("Could not open Altium input: " +
                      platform::os_error_text(canonical_input.error()));
  }
  if (!is_plain_file(*canonical_input)) {
    return base::fail("Import INPUT must be one file, not a directory.");
  }
  if (project) return base::fail("Altium --project is unsupported; use the .PrjPcb as INPUT.");
  if (!altium_python) {
    return base::fail(
        "Altium input is recognized; supply explicit --altium-python FILE for the temporary "
        "Python importer.");
  }
  auto interpreter = platform::canonical_path(*altium_python);
  if (!interpreter) {
    return base::fail("Could not open --altium-python interpreter: " +
                      platform::os_error_text(interpreter.error()));
  }
  if (!is_plain_file(*interpreter)) {
    return base::fail("--altium-python must name an interpreter file.");
  }
  return AltiumInputs{std::move(*canonical_input), std::move(*interpreter)};
}

}  // namespace tarn::altium_process

namespace tarn::altium_receipt {

base::Status check_output_collision(const std::filesystem::path& output,
                                    std::span<const std::filesystem::path> protected_paths) {
  auto entry = platform::inspect_follow(output);
  if (!entry || entry->kind == platform::EntryKind::missing) return base::ok();
  for (const std::filesystem::path& path : protected_paths) {
    auto same = platform::same_file(output, path);
    if (!same) return base::fail(platform::os_error_text(same.error()));
    if (*same) {
      return base::fail(
          "Output collision: must not replace an Altium source, companion model, or interpreter");
    }
  }
  return base::ok();
}

}  // namespace tarn::altium_receipt
