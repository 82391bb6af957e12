#include "data_models/transforms/importers/kicad/pcb/components_stage.hpp"
#include "data_models/transforms/importers/kicad/pcb/model_resources.hpp"

#include <chrono>
#include <utility>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/cursor.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/plotter_entry.hpp"
#include "data_models/transforms/importers/kicad/pcb/affected_pads.hpp"
#include "data_models/transforms/importers/kicad/pcb/source_facts.hpp"

namespace kicad_import::pad_import {

namespace {

using Clock = std::chrono::steady_clock;

// The component steps by their slot in the observation record.
enum Slot : std::size_t {
  kSourcePlot = 0,
  kResourceSetup = 1,
  kModelIdentity = 2,
  kFootprintResourceSpecs = 3,
  kDefinitionBuild = 4,
  kReuseFingerprint = 5,
  kOccurrenceBinding = 6,
  kModelAppend = 7,
};

void add_duration(StageDuration& total, Clock::duration elapsed) {
  if (elapsed <= Clock::duration::zero()) return;
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
  std::uint64_t sum = total.nanos + static_cast<std::uint64_t>(nanos % 1'000'000'000);
  total.seconds += static_cast<std::uint64_t>(nanos / 1'000'000'000) + sum / 1'000'000'000;
  total.nanos = static_cast<std::uint32_t>(sum % 1'000'000'000);
}

// Runs one component step, adding its duration to its slot when the stage is timed; the duration
// counts whether the step succeeded or not.
template <class Step>
auto time_component_step(ComponentStageObservation* observation, Slot slot, Step&& step) {
  const bool timed = observation != nullptr &&
                     observation->mode != ComponentStageObservation::Mode::None &&
                     observation->timing_enabled;
  if (!timed) return step();
  const Clock::time_point start = Clock::now();
  auto result = step();
  add_duration(observation->step_durations[slot], Clock::now() - start);
  observation->step_seen[slot] = true;
  return result;
}

// The limits with which the import runs the board plotter, in its limits record's order.
kicad::BoardPlotterLimits import_plotter_limits() {
  return kicad::BoardPlotterLimits{.max_source_bytes = 67'108'864,
                                   .max_depth = 128,
                                   .max_items = 100'000,
                                   .max_operations = 100'000,
                                   .max_points = 1'000'000,
                                   .max_text_bytes = 16'777'216,
                                   .max_net_class_bytes = 16'777'216,
                                   .max_metadata_bytes = 16'777'216,
                                   .max_nodes = 1'000'000,
                                   .max_input_points = 1'000'000,
                                   .max_input_polygons = 100'000,
                                   .max_cache_polygons = 100'000,
                                   .max_cache_contours = 1'000'000};
}

ImportResult<std::shared_ptr<const kicad::BoardPlotterIr>> plot_source_footprints(
    const SourceFacts& facts, const kicad::BoardPlotterLimits* limits) {
  auto plot =
      kicad::build_board_plotter_ir(facts.document, limits ? *limits : import_plotter_limits());
  if (!plot) return std::unexpected(KicadImportError::from_source_error(std::move(plot).error()));
  return std::make_shared<const kicad::BoardPlotterIr>(std::move(*plot));
}

std::vector<const kicad::pcb_file::TypedPad*> collect_footprint_source_pads(
    const SourceFacts& facts) {
  std::vector<const kicad::pcb_file::TypedPad*> pads;
  for (const auto& footprint_pads : facts.pads_by_footprint) {
    for (const kicad::pcb_file::TypedPad& pad : footprint_pads) pads.push_back(&pad);
  }
  return pads;
}

pads::BoardCopperLayerTable copper_layer_table(const ImportSession& session) {
  pads::BoardCopperLayerTable table;
  for (const auto& [name, key] : session.layer_keys_by_name) {
    if (key.starts_with("copper.")) table.emplace(name, key);
  }
  return table;
}

}  // namespace

ImportResult<std::vector<std::vector<kicad::sexpr::ProjectedForm>>> footprint_zone_forms(
    const kicad::TypedPcbDocument& document) {
  std::vector<std::vector<kicad::sexpr::ProjectedForm>> zones(document.footprints.size());
  const std::string_view source = document.source;
  for (std::size_t k = 0; k < document.footprints.size(); ++k) {
    const kicad::sexpr::ProjectedForm& form = document.footprints[k].form;
    const std::string_view text = source.substr(form.span.start, form.span.end - form.span.start);
    // Most footprints hold no zone; only those whose text has a zone head are read for it.
    bool candidate = false;
    for (std::size_t at = text.find("(zone"); at != std::string_view::npos && !candidate;
         at = text.find("(zone", at + 1)) {
      const char next = at + 5 < text.size() ? text[at + 5] : ')';
      candidate = next == ' ' || next == '\n' || next == '\t' || next == '\r' || next == ')';
    }
    if (!candidate) continue;
    auto children = kicad::pcb_file::project_child_forms(source, form, kicad::pcb_file::kNoBound,
                                                         document.limits);
    if (!children)
      return std::unexpected(KicadImportError::from_source_error(std::move(children).error()));
    for (kicad::sexpr::ProjectedForm& child : *children) {
      if (child.head == "zone") zones[k].push_back(std::move(child));
    }
  }
  return zones;
}

ImportStatus import_components(ImportSession& session, ComponentStageObservation* observation) {
  TARN_TRY_STATUS(require_qualified_retention_policy(session.retention_policy));
  SourceFacts& facts = *session.source_facts;
  std::vector<kicad::pcb_file::TypedFootprint> footprints = std::move(facts.footprints);
  std::vector<std::vector<kicad::pcb_file::TypedFootprintProperty>> properties =
      std::move(facts.properties_by_footprint);
  facts.footprints.clear();
  facts.properties_by_footprint.clear();

  auto plot = time_component_step(observation, kSourcePlot, [&] {
    return plot_source_footprints(facts, session.inputs->plotter_limits);
  });
  if (!plot) return std::unexpected(std::move(plot).error());
  if (!kicad::ir_matches_source(**plot, session.inputs->board_text)) {
    return std::unexpected(
        KicadImportError::invalid_input("Source import facts belong to another captured board"));
  }
  const std::vector<const kicad::pcb_file::TypedPad*> source_pads =
      collect_footprint_source_pads(facts);
  auto affected = map_affected_source_pads((*plot)->pad_layer_sets, source_pads);
  if (!affected) return std::unexpected(std::move(affected).error());

  // The plotted footprints by UUID, for the footprint texts of each occurrence.
  import_hashmap::TextKeyedMap<const kicad::FootprintPlotEntry*> plotted_footprints;
  for (const kicad::PlottedItem& item : (*plot)->footprints) {
    const auto* entry = std::get_if<kicad::FootprintPlotEntry>(&item.value);
    if (!entry || entry->uuid.empty()) continue;
    if (!plotted_footprints.emplace(entry->uuid, entry).second) {
      return std::unexpected(KicadImportError::invalid_input("duplicate plotted footprint UUID"));
    }
  }

  std::vector<std::uint8_t> back_sides;
  back_sides.reserve(footprints.size());
  for (const kicad::pcb_file::TypedFootprint& footprint : footprints) {
    if (footprint.layer != "F.Cu" && footprint.layer != "B.Cu") {
      return std::unexpected(KicadImportError::unsupported_mapping("footprint placement side"));
    }
    back_sides.push_back(footprint.layer == "B.Cu");
  }

  const model_resources::ExternalSearch search{
      .options = session.inputs->model_search,
      .project_directory = session.inputs->project_directory};
  auto resources = time_component_step(observation, kResourceSetup, [&] {
    return model_resources::resolve_model_resources(facts.document, &search);
  });
  if (!resources) return std::unexpected(std::move(resources).error());
  auto placements = time_component_step(observation, kModelIdentity, [&] {
    return model_resources::import_footprint_models(facts.document, back_sides, *resources);
  });
  if (!placements) return std::unexpected(std::move(placements).error());
  auto footprint_files = time_component_step(observation, kFootprintResourceSpecs, [&] {
    return model_resources::import_board_model_resources(facts.document, footprints.size());
  });
  if (!footprint_files) return std::unexpected(std::move(footprint_files).error());

  auto zones = footprint_zone_forms(facts.document);
  if (!zones) return std::unexpected(std::move(zones).error());
  const pads::BoardCopperLayerTable copper = copper_layer_table(session);
  const pads::PadImportContext pad_context{
      .setup = pads::BoardPasteSetup{.pad_to_paste_clearance = facts.general.pad_to_paste_clearance,
                                     .pad_to_paste_clearance_ratio =
                                         facts.general.pad_to_paste_clearance_ratio},
      .copper_layers = &copper};
  std::uint64_t graphics = 0;
  footprint_text::FootprintTextImportOutcome texts;
  const OccurrenceContext context{.allocator = &session.allocator,
                                  .pad_context = &pad_context,
                                  .layer_map = &session.layer_keys_by_name,
                                  .graphics_counter = &graphics,
                                  .diagnostics = &session.diagnostics,
                                  .texts = &texts};
  const std::size_t count = std::min({footprints.size(), facts.pads_by_footprint.size(),
                                      facts.graphics_by_footprint.size(),
                                      facts.texts_by_footprint.size(), properties.size()});
  std::vector<OccurrenceEntry> entries;
  entries.reserve(count);
  // The memo lives for the import's one run of this stage; the counters only when observed so.
  footprint_reuse::LabelMemo memo;
  const auto plotted_entry = [&](std::size_t k) -> const kicad::FootprintPlotEntry* {
    if (!footprints[k].uuid) return nullptr;
    const kicad::FootprintPlotEntry* const* entry =
        import_hashmap::get_by_str(plotted_footprints, *footprints[k].uuid);
    return entry ? *entry : nullptr;
  };
  ImportReuseWork* reuse_work =
      observation && observation->mode == ComponentStageObservation::Mode::TimingsAndReuse
          ? &observation->reuse
          : nullptr;
  for (std::size_t k = 0; k < count; ++k) {
    const OccurrenceSource source{.footprint = &footprints[k],
                                  .pads = facts.pads_by_footprint[k],
                                  .graphics = facts.graphics_by_footprint[k],
                                  .zones = (*zones)[k],
                                  .board_text = session.inputs->board_text,
                                  .footprint_index = k,
                                  .back_side = back_sides[k] != 0,
                                  .texts = facts.texts_by_footprint[k],
                                  .properties = properties[k],
                                  .primary_fields = facts.primary_texts_by_footprint[k],
                                  .file_version = facts.general.version,
                                  .plotted = plotted_entry(k),
                                  .embedded_files = (*footprint_files)[k]};
    auto build = time_component_step(observation, kDefinitionBuild, [&] {
      return import_footprint_pads_and_graphics(context, source);
    });
    if (!build) return std::unexpected(std::move(build).error());
    auto fingerprint = time_component_step(observation, kReuseFingerprint, [&] {
      return footprint_reuse::fingerprint_footprint_definition(build->definition, (*placements)[k],
                                                               reuse_work, &memo);
    });
    if (!fingerprint) return std::unexpected(std::move(fingerprint).error());
    entries.push_back({.build = std::move(*build),
                       .fingerprint = std::move(*fingerprint),
                       .footprint_index = k,
                       .back_side = back_sides[k] != 0});
  }

  const OccurrenceBindingContext binding{.board = &*session.board,
                                         .net_ids_by_code = &session.net_ids_by_code,
                                         .net_ids_by_name = &session.net_ids_by_name,
                                         .diagnostics = &session.diagnostics,
                                         .footprints = footprints,
                                         .pads = facts.pads_by_footprint,
                                         .properties = properties,
                                         .property_maps = facts.primary_scalars_by_footprint,
                                         .primary_marks = facts.primary_marks_by_footprint,
                                         .back_sides = back_sides,
                                         .file_version = facts.general.version};
  auto bound = time_component_step(observation, kOccurrenceBinding, [&] {
    return finalize_footprint_occurrences(std::move(entries), binding);
  });
  if (!bound) return std::unexpected(std::move(bound).error());
  std::vector<std::optional<model_resources::ComponentSlot>> slots(footprints.size());
  for (const OccurrenceRecord& occurrence : bound->occurrences) {
    slots[occurrence.footprint_index] = model_resources::ComponentSlot{
        .component = occurrence.component, .bottom = occurrence.back_side};
  }
  auto appended = time_component_step(observation, kModelAppend, [&] {
    return model_resources::append_component_models(*session.board, facts.document, slots,
                                                    *resources);
  });
  if (!appended) return std::unexpected(std::move(appended).error());
  session.model_append_limitations = std::move(appended->limitations);
  for (pcb::PcbImportDiagnostic& diagnostic : appended->diagnostics) {
    session.model_append_diagnostics.push_back(std::move(diagnostic));
  }
  session.counts.models += appended->models;
  session.model_resources += appended->resources;
  for (std::string& text : texts.limitations)
    session.footprint_limitations.push_back(std::move(text));
  for (auto& diagnostic : texts.diagnostics) session.diagnostics.push_back(std::move(diagnostic));
  session.component_counts.texts += texts.texts;
  session.component_counts.text_fragments += texts.fragments;
  session.model_files = std::move(resources->read_files);

  session.pad_receipts = std::move(bound->pad_receipts);
  session.component_counts.graphics += graphics;
  session.affected_source_pads = std::move(*affected);
  session.source_plot = std::move(*plot);
  return {};
}

ImportStatus request_pad_land_presence(ImportSession& session) {
  return request_affected_pad_land_presence(session.land_presence_requests, session.pad_receipts,
                                            session.affected_source_pads,
                                            session.layer_ids_by_name);
}

}  // namespace kicad_import::pad_import
