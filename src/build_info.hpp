#pragma once

#include <string_view>

namespace tarn::build_info {

// The program's version, as printed by `tarn --version` after "tarn ".
extern const std::string_view kVersion;

// The build receipt of `tarn --build-info`: pretty-printed JSON fixed when the program was built,
// members of every object in alphabetical order, without a final newline.
extern const std::string_view kReceipt;

}  // namespace tarn::build_info
