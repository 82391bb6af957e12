#include "src/import_diagnostic_lines.hpp"

namespace tarn {

base::Status write_import_diagnostic_line(const pcb::PcbImportDiagnostic& diagnostic,
                                          const CheckedSink& held_stderr) {
  return diagnostic.serialize(held_stderr);
}

std::string encode_import_diagnostic(const pcb::PcbImportDiagnostic& diagnostic) {
  return diagnostic.to_json();
}

}  // namespace tarn
