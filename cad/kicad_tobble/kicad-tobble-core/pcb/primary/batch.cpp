#include "cad/kicad_tobble/kicad-tobble-core/pcb/primary/batch.hpp"

#include "cad/kicad_tobble/kicad-tobble-core/pcb/header.hpp"

namespace kicad::pcb_file::primary {

namespace batch {

Read<PrimaryFieldBatch> read_primary_fields(const TypedPcbDocument& document,
                                            std::uint64_t footprint_index) {
  // The source forms are checked first so a refusal of the footprint keeps its precedence.
  PCB_CHECK(select_primary_source_forms(document, footprint_index));
  PCB_TRY(settings, read_pcb_general_settings(document));
  return read_primary_fields(document, footprint_index, settings.version);
}

namespace {

// The three roles' readings from the footprint's primary events.
PrimaryFieldBatch fold_roles(const TypedPcbDocument& document,
                             const std::vector<PrimaryFieldEvent>& events,
                             const TypedFootprint& footprint, std::int64_t version) {
  PrimaryFieldBatch out;
  out.version = version;
  constexpr PrimaryRole kRoles[] = {PrimaryRole::Reference, PrimaryRole::Value,
                                    PrimaryRole::Description};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::string_view role = role_name(kRoles[i]);
    for (const PrimaryFieldEvent& event : events) {
      if (event.record.name == role) out.raw_values[std::string(role)] = event.record.value;
    }
    // The effective reading passes over the candidates of other roles, so all are handed on.
    out.slots[i] = {std::string(role),
                    fold_effective_primary_field(document.source, events, footprint, version, role,
                                                 document.limits)};
  }
  return out;
}

}  // namespace

Read<PrimaryFieldBatch> read_primary_fields(const TypedPcbDocument& document,
                                            std::uint64_t footprint_index, std::int64_t version) {
  PCB_TRY(forms, select_primary_source_forms(document, footprint_index));
  PCB_TRY(events, collect_primary_events(document, forms, version));
  PCB_TRY(footprint, read_footprint_form(document.source, document.footprints[footprint_index],
                                         document.limits));
  return fold_roles(document, events, footprint, version);
}

Read<PrimaryFieldBatch> read_primary_fields(const TypedPcbDocument& document,
                                            std::uint64_t footprint_index, std::int64_t version,
                                            const TypedFootprint& footprint) {
  PCB_TRY(forms, select_primary_source_forms(document, footprint_index));
  PCB_TRY(events, collect_primary_events(document, forms, version));
  return fold_roles(document, events, footprint, version);
}

}  // namespace batch

}  // namespace kicad::pcb_file::primary
