#include "src/dispatch.hpp"

#include <span>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "src/build_info.hpp"
#include "src/import_command.hpp"
#include "src/usage.hpp"

namespace tarn {

namespace {

using CommandArgs = std::span<const std::string>;

constexpr std::string_view kUnknownCommand = "Unknown command; use tarn --help.";

// The drawing and documentation subsystems are not part of this build yet; their command words
// are recognised so that the user learns that, rather than "Unknown command".
base::Status run_unavailable_command(std::string_view command, CommandArgs /*args*/) {
  return base::fail("The " + std::string(command) + " command is not available yet.");
}

base::Status run_command(std::string_view command, CommandArgs args, const Console& console) {
  if (command == "import") return run_import_command(args, console);
  if (command == "svg" || command == "toon" || command == "rurazav") {
    return run_unavailable_command(command, args);
  }
  return base::fail(std::string(kUnknownCommand));
}

}  // namespace

int dispatch_command(const std::vector<std::string>& args, const Console& console) {
  if (args.empty() || args[0] == "-h" || args[0] == "--help") {
    console.out(USAGE_TEXT);
    return 0;
  }
  if (args.size() == 1 && args[0] == "--build-info") {
    std::string receipt(build_info::kReceipt);
    receipt += '\n';
    console.out(receipt);
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    console.out("tarn " + std::string(build_info::kVersion) + "\n");
    return 0;
  }
  // Command words are plain ASCII and matched exactly, so an argument that is not valid UTF-8
  // can never match one and falls through to the unknown-command error.
  base::Status status = run_command(args[0], CommandArgs(args).subspan(1), console);
  if (status) return 0;
  console.err("tarn: " + status.error() + "\n");
  return 1;
}

int dispatch_command(const std::vector<std::string>& args) {
  return dispatch_command(args, process_console());
}

}  // namespace tarn
