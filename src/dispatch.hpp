#pragma once

#include <string>
#include <vector>

#include "src/console.hpp"

namespace tarn {

// Chooses one command from the first argument, runs it with the arguments after the command word,
// and returns the process exit status: 0 on success, 1 after printing "tarn: " and the command's
// error message on standard error. This is the only place where a message becomes an exit status.
int dispatch_command(const std::vector<std::string>& args, const Console& console);

// The same on the process's own standard output and standard error.
int dispatch_command(const std::vector<std::string>& args);

}  // namespace tarn
