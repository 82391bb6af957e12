#include <cstdio>
#include <string>
#include <vector>

#include "src/dispatch.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> args;
  args.reserve(argc > 0 ? static_cast<std::size_t>(argc - 1) : 0);
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return tarn::dispatch_command(args);
}
