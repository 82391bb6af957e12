#include "src/import_command.hpp"

#include <system_error>
#include <vector>

#include "base/json_parse.hpp"
#include "base/utf8.hpp"
#include "data_models/data_models/pcb/contracts/board_io.hpp"
#include "platform/file_ops.hpp"
#include "src/altium_inputs.hpp"
#include "src/fs_paths.hpp"
#include "src/import_diagnostic_lines.hpp"
#include "src/output_publish.hpp"
#include "src/timing_report.hpp"
#include "src/usage.hpp"

namespace tarn {

namespace {

constexpr std::string_view kRepeatedOption = "An option was provided more than once.";

// Finishes the recorder when the run ends, whichever way it ends.
class FinishOnExit {
 public:
  explicit FinishOnExit(const JobObservability& recorder) : recorder_(recorder) {}
  ~FinishOnExit() { recorder_.finish(); }
  FinishOnExit(const FinishOnExit&) = delete;
  FinishOnExit& operator=(const FinishOnExit&) = delete;

 private:
  const JobObservability& recorder_;
};

std::string lossy_text(std::string_view bytes) { return fs_paths::display(std::string(bytes)); }

// The output may be neither the board nor the project read, by name or as the same file.
base::Status guard_output(const std::filesystem::path& output, const SelectedInput& selection) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(output, error);
  if (error) return base::ok();
  std::vector<std::filesystem::path> inputs = {selection.board_path};
  if (selection.project_path) inputs.push_back(*selection.project_path);
  for (const std::filesystem::path& input : inputs) {
    const auto same = platform::same_file(absolute, input);
    if (absolute == input || (same && *same)) {
      return base::fail("Output must not replace the input board or project.");
    }
  }
  return base::ok();
}

// The Altium road stops after its checks: its producer is not part of this build.
base::Status check_altium_road(const ImportCommandOptions& options) {
  const std::filesystem::path as_typed[] = {options.input};
  TARN_TRY_STATUS(altium::check_output_collision(options.output, as_typed));
  auto resolved =
      altium::check_input_and_interpreter(options.input, options.project, options.altium_python);
  if (!resolved) return base::fail(std::move(resolved).error());
  const std::filesystem::path canonical[] = {resolved->input, resolved->interpreter};
  TARN_TRY_STATUS(altium::check_output_collision(options.output, canonical));
  return base::fail(
      "Altium input is recognized; its Python import job is not connected to Tarnwright yet.");
}

base::Result<AcquiredInput> select_and_acquire(const ImportCommandOptions& options,
                                               const JobObservability& recorder) {
  SpanGuard select_span = recorder.enter_span("input.select", true);
  auto selection = select_import_input(options.input, options.project);
  select_span.close();
  if (!selection) return base::fail(std::move(selection).error());
  TARN_TRY_STATUS(guard_output(options.output, *selection));

  SpanGuard acquire_span = recorder.enter_span("input.acquire_native", true);
  auto acquired = acquire_selected_input(
      std::move(*selection), import_cache::ImportCacheOptions{options.cache_dir, !options.no_cache},
      recorder);
  acquire_span.close();
  return acquired;
}

base::Result<std::string> encode_board(const pcb::PcbBoard& board,
                                       const JobObservability& recorder) {
  SpanGuard span = recorder.enter_span("canonical.encode", true);
  std::string bytes;
  bytes.reserve(128);
  const base::Status written = pcb::write_pcb_board_json(board, bytes);
  if (!written) return base::fail("Could not encode canonical PCB JSON: " + written.error());
  return bytes;
}

}  // namespace

base::Result<std::string> take_option_path_value(std::span<const std::string> args,
                                                 std::size_t index) {
  if (index >= args.size()) return base::fail("Option requires a file path.");
  const std::string text = lossy_text(args[index]);
  if (!text.empty() && text.front() == '-') {
    return base::fail(
        "Option requires a file path, not another option; use ./ for a filename beginning with "
        "'-'.");
  }
  return args[index];
}

base::Result<std::variant<ImportCommandOptions, HelpRequest>> parse_import_options(
    std::span<const std::string> args) {
  ImportCommandOptions options;
  std::optional<std::filesystem::path> input;
  std::optional<std::filesystem::path> output;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool positional = arg.empty() || !base::is_valid_utf8(arg);
    if (!positional && (arg == "-h" || arg == "--help")) return HelpRequest{};
    if (!positional && (arg == "--force" || arg == "--no-cache")) {
      (arg == "--force" ? options.force : options.no_cache) = true;
      continue;
    }
    if (!positional && arg == "--quiet") {
      if (options.quiet) return base::fail("--quiet was provided more than once.");
      options.quiet = true;
      continue;
    }
    std::optional<std::filesystem::path>* slot = nullptr;
    if (arg == "-o" || arg == "--output") slot = &output;
    if (arg == "--project") slot = &options.project;
    if (arg == "--timings") slot = &options.timings;
    if (arg == "--cache-dir") slot = &options.cache_dir;
    if (arg == "--altium-python") slot = &options.altium_python;
    if (!positional && slot != nullptr) {
      auto value = take_option_path_value(args, i + 1);
      if (!value) return base::fail(std::move(value).error());
      TARN_TRY_STATUS(set_option_once(*slot, std::move(*value), kRepeatedOption));
      ++i;
      continue;
    }
    if (!positional && arg.front() == '-') return base::fail("Unknown option " + arg + ".");
    TARN_TRY_STATUS(set_option_once(input, arg, "Import takes exactly one input file."));
  }
  if (!input) return base::fail("Import requires INPUT.");
  if (!output) return base::fail("Import requires --output.");
  options.input = std::move(*input);
  options.output = std::move(*output);
  return options;
}

base::Result<AcquiredInput> run_import(const ImportCommandOptions& options,
                                       const Console& console) {
  JobObservability::Options recorder_options;
  recorder_options.progress_enabled = !options.quiet;
  recorder_options.progress_sink = console.err;
  const JobObservability recorder = JobObservability::create(std::move(recorder_options));
  base::Result<AcquiredInput> outcome;
  {
    const FinishOnExit finish(recorder);
    auto extension = path_extension_lowercase(options.input);
    if (!extension) return base::fail(std::move(extension).error());
    if (*extension == "pcbdoc" || *extension == "prjpcb") {
      TARN_TRY_STATUS(check_altium_road(options));
    }
    outcome = select_and_acquire(options, recorder);
    if (!outcome) return outcome;
    auto bytes = encode_board(outcome->board, recorder);
    if (!bytes) return base::fail(std::move(bytes).error());

    SpanGuard publish_span = recorder.enter_span("output.publish", true);
    const base::Status published =
        output_publish::publish_single_output(options.output, *bytes, options.force);
    publish_span.close();
    if (!published) return base::fail(published.error());
    recorder.record_published_output(fs_paths::display(options.output));
  }
  publish_timing_report(options.timings, recorder, outcome->protected_inputs, {options.output},
                        outcome->warnings);
  return outcome;
}

base::Status run_import_command(std::span<const std::string> args, const Console& console) {
  auto parsed = parse_import_options(args);
  if (!parsed) return base::fail(std::move(parsed).error());
  if (std::holds_alternative<HelpRequest>(*parsed)) {
    console.out(USAGE_TEXT);
    return base::ok();
  }
  const ImportCommandOptions& options = std::get<ImportCommandOptions>(*parsed);
  auto outcome = run_import(options, console);
  if (!outcome) return base::fail(std::move(outcome).error());
  print_import_report(*outcome, options.output, console);
  return base::ok();
}

void print_import_report(const AcquiredInput& outcome, const std::filesystem::path& output,
                         const Console& console) {
  console.with_err_held([&](const CheckedSink& held_stderr) {
    for (const pcb::PcbImportDiagnostic& diagnostic : outcome.diagnostics) {
      // A failed write ends that object; the line still ends and the report goes on.
      (void)write_import_diagnostic_line(diagnostic, held_stderr);
      (void)held_stderr("\n");
    }
    for (const std::string& warning : outcome.warnings) {
      (void)held_stderr("limitation: " + warning + "\n");
    }
    console.out("Imported " + fs_paths::display(outcome.source_path) + " -> " +
                fs_paths::display(output) + "\n");
  });
}

}  // namespace tarn
