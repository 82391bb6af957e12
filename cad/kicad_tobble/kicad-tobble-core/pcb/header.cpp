#include "cad/kicad_tobble/kicad-tobble-core/pcb/header.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

namespace kicad::pcb_file {
namespace {

const ProjectedForm* top_form(const TypedPcbDocument& document, std::string_view head) {
  return find_child_form(document.top_level_forms, head);
}

}  // namespace

Read<PcbPaper> read_pcb_paper(const TypedPcbDocument& document) {
  PcbPaper out;
  const ProjectedForm* paper = top_form(document, "paper");
  if (!paper) return out;
  out.span = paper->span;
  PCB_TRY(atoms, read_form_atoms(document.source, *paper, 4));
  if (atoms.empty()) return out;
  out.size = atom_text(atoms[0]);
  std::size_t found = 0;
  for (std::size_t i = 1; i < atoms.size() && found < 2; ++i) {
    if (atom_text(atoms[i]) == "portrait") continue;
    PCB_TRY(value, read_finite_number_atom(atoms[i], *paper));
    (found == 0 ? out.width : out.height) = value;
    ++found;
  }
  for (const Token& atom : atoms) out.portrait = out.portrait || atom_text(atom) == "portrait";
  return out;
}

Read<PcbGeneralSettings> read_pcb_general_settings(const TypedPcbDocument& document) {
  if (document.general_settings) return *document.general_settings;
  return read_pcb_header_forms(document);
}

Read<PcbGeneralSettings> read_pcb_header_forms(const TypedPcbDocument& document) {
  const std::string_view source = document.source;
  const PcbReadLimits& limits = document.limits;
  PcbGeneralSettings out;
  if (const ProjectedForm* version = top_form(document, "version")) {
    PCB_TRY(atoms, read_form_atoms(source, *version, kNoBound));
    if (!atoms.empty()) {
      PCB_TRY(value, read_integer_atom(atoms[0], *version));
      out.version = value;
    }
  }
  if (const ProjectedForm* generator = top_form(document, "generator")) {
    PCB_TRY(text, first_atom_text(source, *generator));
    if (text) out.generator = std::move(*text);
  }
  if (const ProjectedForm* generator_version = top_form(document, "generator_version")) {
    PCB_TRY(text, first_atom_text(source, *generator_version));
    if (text) out.generator_version = std::move(*text);
  }
  PCB_TRY(paper, read_pcb_paper(document));
  out.paper = std::move(paper.size);
  const ProjectedForm* general = top_form(document, "general");
  PCB_TRY(thickness, optional_form_child_number(source, general, "thickness", limits));
  out.thickness = thickness.value_or(1.6);
  PCB_TRY(legacy, optional_form_child_flag(source, general, "legacy_teardrops", false, limits));
  out.legacy_teardrops = legacy;
  if (const ProjectedForm* fonts = top_form(document, "embedded_fonts")) {
    PCB_TRY(text, first_atom_text(source, *fonts));
    out.embedded_fonts = text && *text == "yes";
  }
  const ProjectedForm* setup = top_form(document, "setup");
  PCB_TRY(mask, optional_form_child_number(source, setup, "pad_to_mask_clearance", limits));
  PCB_TRY(paste, optional_form_child_number(source, setup, "pad_to_paste_clearance", limits));
  PCB_TRY(ratio, optional_form_child_number(source, setup, "pad_to_paste_clearance_ratio", limits));
  out.pad_to_mask_clearance = mask.value_or(0);
  out.pad_to_paste_clearance = paste.value_or(0);
  out.pad_to_paste_clearance_ratio = ratio.value_or(0);
  return out;
}

Read<std::optional<double>> read_board_thickness(const TypedPcbDocument& document) {
  const ProjectedForm* general = top_form(document, "general");
  if (!general) return std::optional<double>();
  PCB_TRY(children, read_child_forms(document.source, *general, document.limits.max_form_items,
                                     document.limits));
  const ProjectedForm* thickness = find_child_form(children, "thickness");
  if (!thickness) return std::optional<double>();
  PCB_TRY(value, scalars::read_exact_number(document.source, *thickness, document.limits,
                                            "thickness requires exactly one finite numeric value"));
  return std::optional<double>(value);
}

Read<std::optional<geom::FloatPoint2D>> read_effective_aux_origin(
    const TypedPcbDocument& document) {
  if (!family::has(document.selection, family::kSetup)) {
    return std::unexpected(
        make_source_error("Effective auxiliary origin requires the selected setup family",
                          std::nullopt, source_stage::kSemantic, source_kind::kMissingFamilies));
  }
  const ProjectedForm* setup = top_form(document, "setup");
  if (!setup) return std::optional<geom::FloatPoint2D>();
  PCB_TRY(children, read_child_forms(document.source, *setup, document.limits.max_setup_items,
                                     document.limits));
  const ProjectedForm* origin = find_child_form(children, "aux_axis_origin");
  if (!origin) return std::optional<geom::FloatPoint2D>();
  PCB_TRY(pair, scalars::read_exact_number_pair(
                    document.source, *origin, document.limits,
                    "aux_axis_origin requires exactly two finite numeric coordinates"));
  return std::optional<geom::FloatPoint2D>(pair);
}

Read<std::optional<setup::TypedPcbSetup>> read_board_setup(const TypedPcbDocument& document) {
  if (!family::has(document.selection, family::kSetup)) {
    return std::optional<setup::TypedPcbSetup>();
  }
  const ProjectedForm* form = top_form(document, "setup");
  if (!form) return std::optional<setup::TypedPcbSetup>();
  const PcbReadLimits limits = document.limits;
  PCB_TRY(typed, setup::read_setup(document.source, *form, limits));
  return std::optional<setup::TypedPcbSetup>(std::move(typed));
}

}  // namespace kicad::pcb_file
