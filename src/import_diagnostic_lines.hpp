#pragma once

#include <string>

#include "base/result.hpp"
#include "data_models/transforms/importers/pcb_support/import_diagnostics.hpp"
#include "src/console.hpp"

namespace tarn {

// Writes the diagnostic's JSON object piece by piece to standard error through `held_stderr`,
// which the caller holds for its whole report; the caller writes the line feed. A write error
// ends the object where it happened and is given back.
base::Status write_import_diagnostic_line(const pcb::PcbImportDiagnostic& diagnostic,
                                          const CheckedSink& held_stderr);

// The same object as text, for reports that carry diagnostics among their warnings.
std::string encode_import_diagnostic(const pcb::PcbImportDiagnostic& diagnostic);

}  // namespace tarn
