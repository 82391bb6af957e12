#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "src/job_observability.hpp"

namespace tarn::output_publish {

// One file to publish: its path below the output root and its complete content.
struct PlannedOutput {
  std::filesystem::path relative_path;
  std::string content;
};

// A checked set of outputs, ready to be committed in the order given.
struct OutputPublicationPlan {
  std::filesystem::path output_root;                    // absolute, canonical
  std::vector<std::filesystem::path> protected_inputs;  // absolute, canonical
  std::vector<PlannedOutput> outputs;                   // relative paths normalised
  bool force = false;                                   // existing outputs may be replaced
};

// Checks a configured output name so that it stays valid on every platform (relative, no
// escape above the root, no reserved device names or forbidden characters) and gives it
// normalised: the kept components joined with the platform separator.
base::Result<std::filesystem::path> check_output_path_windows_safe(
    const std::filesystem::path& path);

// The comparison form of a path for every collision test: backslashes as slashes, upper-cased
// with the Unicode default full case mapping, so letter case never tells two outputs apart.
base::Result<std::string> publication_path_key(const std::filesystem::path& path);

// Accepts a missing path or a plain directory (not a link).
base::Status check_output_parent_directory(const std::filesystem::path& path);

// Checks one destination below the plan's output root against the directories on its way,
// the protected inputs and (without `force`) an existing file.
base::Status check_output_destination(const OutputPublicationPlan& plan,
                                      const std::filesystem::path& destination, bool force);

// Checks every output of the plan: no two alike ignoring case, none the parent of another,
// and each destination as above.
base::Status check_output_set(const OutputPublicationPlan& plan);

// Resolves the output root, canonicalises the protected inputs (which must exist), checks and
// normalises every output, and gives the plan; the outputs' content moves into it.
base::Result<OutputPublicationPlan> prepare_output_publication(
    const std::filesystem::path& output_root,
    const std::vector<std::filesystem::path>& protected_inputs, std::vector<PlannedOutput> outputs,
    bool force);

// One output whose staging file exists: where it was staged and where it goes.
struct StagedOutput {
  std::filesystem::path staging_path;
  std::filesystem::path destination;
};

// A failed plan commit: why, what was already published, and staging files that could not be
// removed.
struct PublicationFailure {
  std::string message;
  std::vector<std::filesystem::path> committed;
  std::vector<std::string> cleanup_failures;
};

// Publishes a whole plan as one transaction: every output is staged (written and synced beside
// its destination) before the first is committed, by rename with `force`, by hard link (never
// replacing anything) without. Gives the committed destinations in plan order. Each step runs
// in a span of `recorder`. On failure every staging file is removed; outputs already committed
// stay published and are named in the failure.
std::expected<std::vector<std::filesystem::path>, PublicationFailure> commit_staged_outputs(
    const JobObservability& recorder, OutputPublicationPlan plan);

// Flushes a staging file to stable storage inside the span "output.stage.sync".
base::Status sync_staging_file(const JobObservability& recorder, int fd);

// Removes the staging files of a failed plan commit (span "output.stage.cleanup"), releases
// the plan and gives the failure.
PublicationFailure abort_staged_outputs(const JobObservability& recorder,
                                        OutputPublicationPlan plan,
                                        std::vector<StagedOutput> staged,
                                        std::vector<std::filesystem::path> committed,
                                        std::string message);

// Publishes one file through a synced staging file beside it: `replace` renames over an
// existing file; otherwise a hard link makes the destination appear only if it is absent.
base::Status publish_single_output(const std::filesystem::path& destination,
                                   std::string_view content, bool replace);

// Removes one staging file of this process; a file already gone is fine.
base::Status remove_owned_staging_file(const std::filesystem::path& staging_path);

// The process identifier in `name` when it is exactly a staging name this program makes
// (".tarnwright-svg-<pid>-<counter>.tmp" or ".tarnwright-<pid>-<nanoseconds>-<counter>.tmp",
// numbers in plain decimal), otherwise none.
std::optional<std::uint32_t> staging_name_process_id(std::string_view name);

// Removes from `directory` the staging files that runs of this program left behind when they
// were killed: plain files with a staging name whose process no longer exists. Files of this
// process or of any live process, and every other name, stay. Best effort: nothing here fails
// the publication that calls it.
void remove_stale_staging_files(const std::filesystem::path& directory);

}  // namespace tarn::output_publish
