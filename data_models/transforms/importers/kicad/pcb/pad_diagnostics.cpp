#include "data_models/transforms/importers/kicad/pcb/pad_diagnostics.hpp"

#include <utility>

#include "base/unicode_space.hpp"

namespace kicad_import::footprint_pads {

namespace {

std::string pad_locator(const kicad::pcb_file::TypedPad& pad) {
  return "kicad.pcb.pad@byte:" + std::to_string(pad.span.start);
}

std::string joined_layers(const kicad::pcb_file::TypedPad& pad) {
  std::string text;
  for (const std::string& layer : pad.layers) {
    if (!text.empty()) text.push_back(',');
    text += layer;
  }
  return text;
}

}  // namespace

std::string cut_at_char_boundary(std::string text, std::size_t bound) {
  if (text.size() <= bound) return text;
  std::size_t end = bound;
  for (int steps = 0;
       steps < 3 && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80; ++steps) {
    --end;
  }
  text.resize(end);
  return text;
}

pcb::PcbImportDiagnostic pad_diagnostic(const kicad::pcb_file::TypedPad& pad,
                                        const kicad::pcb_file::TypedFootprint& footprint,
                                        bool retained, std::string_view reason) {
  pcb::PcbImportDiagnostic diagnostic;
  diagnostic.code =
      retained ? "KICAD_DRAWING_PAD_RETAINED_AS_ARTWORK" : "KICAD_UNSUPPORTED_PAD_OMITTED";
  diagnostic.severity = pcb::PcbImportSeverity::Warning;
  diagnostic.disposition = pcb::PcbImportDisposition::Recovered;
  diagnostic.outcome = retained ? pcb::PcbImportOutcome::Retained : pcb::PcbImportOutcome::Omitted;
  diagnostic.source_kind = "kicad.pcb.pad";
  diagnostic.message = cut_at_char_boundary("Pad " + pad.number + ": " + std::string(reason), 2048);
  if (pad.uuid && !base::is_blank(*pad.uuid) && pad.uuid->size() <= 4096) {
    diagnostic.source_uuid = *pad.uuid;
  } else {
    diagnostic.authored_locator = pad_locator(pad);
  }
  if (footprint.uuid && !base::is_blank(*footprint.uuid) && footprint.uuid->size() <= 240) {
    diagnostic.owner = "footprint:" + *footprint.uuid;
  } else {
    diagnostic.owner = cut_at_char_boundary("footprint:" + footprint.library_link, 256);
  }
  if (!pad.layers.empty()) diagnostic.layer = cut_at_char_boundary(joined_layers(pad), 256);
  return diagnostic;
}

pcb::PcbImportDiagnostic mask_only_custom_pad_diagnostic(
    const kicad::pcb_file::TypedPad& pad, const kicad::pcb_file::TypedFootprint& footprint) {
  pcb::PcbImportDiagnostic diagnostic;
  diagnostic.code = "KICAD_MASK_ONLY_CUSTOM_PAD_RETAINED_AS_ARTWORK";
  diagnostic.severity = pcb::PcbImportSeverity::Info;
  diagnostic.disposition = pcb::PcbImportDisposition::Recovered;
  diagnostic.outcome = pcb::PcbImportOutcome::Retained;
  diagnostic.source_kind = "kicad.pcb.pad";
  diagnostic.message =
      "Mask-only custom pad was retained as separate source-realized mask artwork areas without "
      "inventing a padstack land.";
  if (pad.uuid && !pad.uuid->empty()) {
    diagnostic.source_uuid = *pad.uuid;
  } else {
    diagnostic.authored_locator = pad_locator(pad);
  }
  diagnostic.owner = "footprint:" + footprint.library_link;
  diagnostic.layer = joined_layers(pad);
  return diagnostic;
}

}  // namespace kicad_import::footprint_pads
