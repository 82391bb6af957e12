#pragma once

#include <string>
#include <vector>

namespace tarn {

// Chooses one command from the first argument and returns the process exit status.
int dispatch_command(const std::vector<std::string>& args);

}  // namespace tarn
