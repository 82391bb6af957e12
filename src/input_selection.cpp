#include "src/input_selection.hpp"

#include <system_error>
#include <utility>

#include "base/file_read.hpp"
#include "base/os_error.hpp"
#include "base/utf8.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/source_error.hpp"
#include "data_models/data_models/pcb/contracts/board_io.hpp"
#include "platform/file_ops.hpp"
#include "src/fs_paths.hpp"

namespace tarn {

namespace {

constexpr std::string_view kNeedsExtension = "Input needs a supported file extension.";
constexpr std::string_view kNotOneFile = "Import INPUT must be one file, not a directory.";
constexpr std::string_view kAltiumNotConnected =
    "Altium input is recognized; its Python import job is not connected to Tarnwright yet.";

std::string os_text(const std::error_code& error) { return base::os_error_text(error.value()); }

// The last component of the path, trailing separators and "." components ignored; none for an
// empty path, the root, "." or "..".
std::optional<std::string> file_name_of(const std::filesystem::path& path) {
  std::string text = path.native();
  for (;;) {
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    if (text.size() >= 2 && text.ends_with("/.")) {
      text.resize(text.size() - 2);
      continue;
    }
    break;
  }
  const std::size_t slash = text.rfind('/');
  std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  return name;
}

// The name up to its last dot; the whole name when it has no dot or only a leading one.
std::string stem_of(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::string(name);
  return std::string(name.substr(0, dot));
}

// The text after the last dot; none without a dot or with only a leading one.
std::optional<std::string_view> extension_of(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return name.substr(dot + 1);
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ascii_case_insensitive(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

bool is_plain_file(const std::filesystem::path& path) {
  auto entry = platform::inspect_follow(path);
  return entry && entry->kind == platform::EntryKind::regular_file;
}

base::Result<AcquiredInput> acquire_canonical_json(const std::filesystem::path& board_path,
                                                   const JobObservability& recorder) {
  SpanGuard read_span = recorder.enter_span("input.read_json", true);
  auto bytes = base::read_input_file_bounded(board_path, kCanonicalBoardByteLimit);
  read_span.close();
  if (!bytes) return base::fail(std::move(bytes).error());

  SpanGuard decode_span = recorder.enter_span("canonical.decode_admit", true);
  auto board = pcb::read_pcb_board_json(*bytes);
  decode_span.close();
  if (!board) return base::fail("Invalid canonical PCB JSON: " + board.error());

  AcquiredInput acquired{std::move(*board), std::nullopt, {}, {}, board_path, {board_path}};
  return acquired;
}

base::Result<AcquiredInput> acquire_kicad_board(const SelectedInput& selection,
                                                import_cache::ImportCacheOptions cache_options,
                                                const JobObservability& recorder) {
  auto board_text = base::read_utf8_file_limited(selection.board_path, kKicadBoardByteLimit);
  if (!board_text) return base::fail(std::move(board_text).error());
  std::optional<std::string> project_text;
  if (selection.project_path) {
    auto text = base::read_utf8_file_limited(*selection.project_path, kKicadProjectByteLimit);
    if (!text) return base::fail(std::move(text).error());
    project_text = std::move(*text);
  }
  const std::string board_path = fs_paths::display(selection.board_path);
  auto outcome = import_cache::run_cached_native_import(
      board_path, *board_text,
      project_text ? std::optional<std::string_view>(*project_text) : std::nullopt,
      std::move(cache_options), recorder);
  if (!outcome) return base::fail(std::move(outcome).error());

  // The provenance names the files read, whatever the import (or a cached one) recorded.
  kicad_import::KicadImportOutput& output = outcome->output;
  if (!output.board.provenance) output.board.provenance.emplace();
  pcb::PcbBoardProvenance& provenance = *output.board.provenance;
  provenance.file_path = board_path;
  provenance.project_file_path = selection.project_path
                                     ? std::optional(fs_paths::display(*selection.project_path))
                                     : std::nullopt;
  provenance.source_format = "kicad_pcb";

  std::vector<std::filesystem::path> protected_inputs = {selection.board_path};
  if (selection.project_path) protected_inputs.push_back(*selection.project_path);
  // The model files the import read are inputs too: an output must never replace one.
  for (const std::string& file : output.model_files) protected_inputs.emplace_back(file);
  return AcquiredInput{std::move(output.board),       std::move(output.report),
                       std::move(output.diagnostics), std::move(outcome->warnings),
                       selection.board_path,          std::move(protected_inputs)};
}

}  // namespace

base::Result<std::string> path_extension_lowercase(const std::filesystem::path& path) {
  const std::optional<std::string> name = file_name_of(path);
  if (!name) return base::fail(std::string(kNeedsExtension));
  const std::optional<std::string_view> extension = extension_of(*name);
  if (!extension || !base::is_valid_utf8(*extension)) {
    return base::fail(std::string(kNeedsExtension));
  }
  std::string lowered(*extension);
  for (char& c : lowered) c = ascii_lower(c);
  return lowered;
}

base::Result<std::filesystem::path> resolve_project_option(const std::filesystem::path& project) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(project, error);
  if (error) {
    return base::fail("Could not open project " + fs_paths::display(project) + ": " +
                      os_text(error));
  }
  auto extension = path_extension_lowercase(absolute);
  if (!extension) return base::fail(std::move(extension).error());
  if (*extension != "kicad_pro" || !is_plain_file(absolute)) {
    return base::fail("--project must name a .kicad_pro file.");
  }
  return absolute;
}

base::Result<std::optional<std::filesystem::path>> find_same_stem_sibling(
    const std::filesystem::path& path, std::string_view wanted) {
  const std::optional<std::filesystem::path> parent = fs_paths::parent(path);
  if (!parent) return base::fail("Input has no parent directory.");
  const std::optional<std::string> name = file_name_of(path);
  if (!name) return base::fail("Input has no file stem.");
  const std::string stem = fs_paths::display(stem_of(*name));

  std::error_code error;
  std::filesystem::directory_iterator entries(parent->empty() ? "." : *parent, error);
  if (error) return base::fail(os_text(error));
  std::vector<std::filesystem::path> candidates;
  for (const std::filesystem::directory_iterator end; entries != end; entries.increment(error)) {
    if (error) return base::fail(os_text(error));
    const std::filesystem::path& candidate = entries->path();
    if (!is_plain_file(candidate)) continue;
    const std::string candidate_name = candidate.filename().native();
    if (!equals_ascii_case_insensitive(fs_paths::display(stem_of(candidate_name)), stem)) {
      continue;
    }
    const std::optional<std::string_view> extension = extension_of(candidate_name);
    if (!extension || !base::is_valid_utf8(*extension) ||
        !equals_ascii_case_insensitive(*extension, wanted)) {
      continue;
    }
    candidates.push_back(candidate);
  }
  if (error) return base::fail(os_text(error));
  if (candidates.empty()) return std::optional<std::filesystem::path>();
  if (candidates.size() > 1) {
    return base::fail("Ambiguous same-stem " + std::string(wanted) + " files beside input.");
  }
  std::filesystem::path absolute = std::filesystem::absolute(candidates.front(), error);
  if (error) return base::fail(os_text(error));
  return std::optional<std::filesystem::path>(std::move(absolute));
}

base::Result<SelectedInput> select_import_input(
    const std::filesystem::path& input, const std::optional<std::filesystem::path>& project) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(input, error);
  if (error) {
    return base::fail("Could not open input " + fs_paths::display(input) + ": " + os_text(error));
  }
  if (!is_plain_file(absolute)) return base::fail(std::string(kNotOneFile));
  auto extension = path_extension_lowercase(absolute);
  if (!extension) return base::fail(std::move(extension).error());

  if (*extension == "json") {
    if (project) return base::fail("Canonical PCB JSON cannot also use --project.");
    return SelectedInput{absolute, std::nullopt};
  }
  if (*extension == "pcbdoc" || *extension == "prjpcb") {
    return base::fail(std::string(kAltiumNotConnected));
  }
  if (*extension == "kicad_pro") {
    if (project) return base::fail("A project INPUT cannot also use --project.");
    auto board = find_same_stem_sibling(absolute, "kicad_pcb");
    if (!board) return base::fail(std::move(board).error());
    if (!*board) {
      return base::fail(
          "KiCad project has no same-stem board; provide the board INPUT explicitly.");
    }
    return SelectedInput{std::move(**board), absolute};
  }
  if (*extension == "kicad_pcb") {
    if (project) {
      auto resolved = resolve_project_option(*project);
      if (!resolved) return base::fail(std::move(resolved).error());
      return SelectedInput{absolute, std::move(*resolved)};
    }
    auto sibling = find_same_stem_sibling(absolute, "kicad_pro");
    if (!sibling) return base::fail(std::move(sibling).error());
    return SelectedInput{absolute, std::move(*sibling)};
  }
  return base::fail("Unsupported input extension " + kicad::quote_snippet(*extension) +
                    "; use .kicad_pcb, .kicad_pro or canonical PCB JSON.");
}

base::Result<AcquiredInput> acquire_selected_input(SelectedInput selection,
                                                   import_cache::ImportCacheOptions cache_options,
                                                   const JobObservability& recorder) {
  auto extension = path_extension_lowercase(selection.board_path);
  if (!extension) return base::fail(std::move(extension).error());
  if (*extension == "json") return acquire_canonical_json(selection.board_path, recorder);
  return acquire_kicad_board(selection, std::move(cache_options), recorder);
}

base::Result<AcquiredInput> select_and_acquire_input(
    const std::filesystem::path& input, const std::optional<std::filesystem::path>& project,
    const std::optional<std::filesystem::path>& altium_python,
    import_cache::ImportCacheOptions cache_options, const JobObservability& recorder) {
  SpanGuard span = recorder.enter_span("input.select_and_acquire", true);
  auto extension = path_extension_lowercase(input);
  if (!extension) return base::fail(std::move(extension).error());
  if (*extension == "pcbdoc" || *extension == "prjpcb") {
    return base::fail(std::string(kAltiumNotConnected));
  }
  if (altium_python) return base::fail("--altium-python is only valid for Altium inputs.");
  auto selection = select_import_input(input, project);
  if (!selection) return base::fail(std::move(selection).error());
  return acquire_selected_input(std::move(*selection), std::move(cache_options), recorder);
}

}  // namespace tarn
