#include "src/build_info.hpp"

namespace tarn::build_info {

namespace {
// Written by the build (cmake/BuildInfo.cmake): the revision, toolchain and target facts of the
// build that produced this program.
#include "build_info_receipt.inc"
}  // namespace

const std::string_view kVersion = kGeneratedVersion;
const std::string_view kReceipt = kGeneratedReceipt;

}  // namespace tarn::build_info
