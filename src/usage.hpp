#pragma once

#include <string_view>

namespace tarn {

// The usage text of `tarn --help`, printed unchanged to standard output.
extern const std::string_view USAGE_TEXT;

}  // namespace tarn
