#include "src/dispatch.hpp"

#include <cstdio>

namespace tarn {

int dispatch_command(const std::vector<std::string>& args) {
  if (args.size() == 1 && args[0] == "--version") {
    std::fputs("tarn 2026.10.8\n", stdout);
    return 0;
  }
  std::fputs("tarn: Unknown command; use tarn --help.\n", stderr);
  return 1;
}

}  // namespace tarn
