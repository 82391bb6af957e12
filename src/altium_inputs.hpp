#pragma once

#include <filesystem>
#include <optional>
#include <span>

#include "base/result.hpp"

// The checks an Altium input passes before its Python producer may run.
namespace tarn::altium_process {

struct AltiumInputs {
  std::filesystem::path input;        // canonical
  std::filesystem::path interpreter;  // canonical
};

// Makes INPUT canonical and requires a plain file; refuses `--project`; requires
// `--altium-python` naming a plain file; gives both canonical paths.
base::Result<AltiumInputs> resolve_altium_inputs(
    const std::filesystem::path& input, const std::optional<std::filesystem::path>& project,
    const std::optional<std::filesystem::path>& altium_python);

}  // namespace tarn::altium_process

namespace tarn::altium_receipt {

// Succeeds when the output does not exist; otherwise refuses an output that is the same file as
// one of the protected paths.
base::Status check_output_collision(const std::filesystem::path& output,
                                    std::span<const std::filesystem::path> protected_paths);

}  // namespace tarn::altium_receipt

namespace tarn::altium {

inline base::Result<altium_process::AltiumInputs> check_input_and_interpreter(
    const std::filesystem::path& input, const std::optional<std::filesystem::path>& project,
    const std::optional<std::filesystem::path>& altium_python) {
  return altium_process::resolve_altium_inputs(input, project, altium_python);
}

using altium_receipt::check_output_collision;

}  // namespace tarn::altium
