// Reading a whole KiCad board as the importer does: the typed document, then every item
// decoded through the public readers. The boards are the largest fixture's header once and
// some of its items repeated up to 70 MB times the benchmark's second argument, so time per
// byte should stay flat from 1x to 4x. The first argument picks the items: the headline
// board holds the fixture's footprints, tracks, vias and zones; the others hold one kind
// each, or every item (graphics and dimensions too).
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <string>

#include "bench/kicad_tobble_core/synthetic_board.hpp"
#include "bench/support/bench_support.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/document_services.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/footprint.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/footprint_text.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/graphic.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/header.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/primary/primary.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/read_pcb.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/track.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/zone.hpp"

namespace {

constexpr std::size_t kBaseBytes = 70'000'000;

struct Tally {
  std::uint64_t items = 0;
  std::uint64_t failures = 0;

  template <class T>
  void add(const kicad::pcb::Read<T>& read) {
    ++items;
    failures += !read.has_value();
    benchmark::DoNotOptimize(read);
  }
};

// Every item of the document through the reader an importer calls for it.
Tally decode_everything(const kicad::TypedPcbDocument& doc) {
  namespace pcb = kicad::pcb;
  const std::string_view source = doc.source;
  const kicad::PcbReadLimits& limits = doc.limits;
  Tally tally;
  tally.add(pcb::read_pcb_general_settings(doc));
  tally.add(pcb::read_board_setup(doc));
  for (const auto& row : doc.layer_rows) tally.add(pcb::read_pcb_layers_table(source, row));
  // The footprint once, then its primary fields from the candidates and that footprint, as
  // the importer's source facts take them; the file version is read once per board.
  const auto general = pcb::read_pcb_general_settings(doc);
  const std::int64_t version = general ? general->version : 0;
  for (std::size_t i = 0; i < doc.footprints.size(); ++i) {
    const auto footprint = pcb::read_footprint_form(source, doc.footprints[i], limits);
    tally.add(footprint);
    tally.add(pcb::read_footprint_sheet_attrs(source, doc.footprints[i].form, i, limits));
    const auto forms = pcb::primary::select_primary_source_forms(doc, i);
    tally.add(forms);
    if (!forms || !footprint) continue;
    const auto events = pcb::primary::collect_primary_events(doc, *forms, version);
    tally.add(events);
    if (!events) continue;
    for (const std::string_view role : {"Reference", "Value", "Description"}) {
      tally.add(pcb::primary::fold_effective_primary_field(source, *events, *footprint, version,
                                                           role, limits));
    }
  }
  for (const auto& entry : doc.footprint_properties) {
    tally.add(pcb::read_footprint_property_form(source, entry, limits));
  }
  for (const auto& entry : doc.footprint_texts) {
    tally.add(pcb::read_footprint_text_form(source, entry, limits));
  }
  for (std::size_t i = 0; i < doc.footprint_text_boxes.size(); ++i) {
    tally.add(
        pcb::read_footprint_text_box_form(source, doc.footprint_text_boxes[i].form, i, limits));
  }
  for (const auto& entry : doc.models) {
    tally.add(pcb::read_footprint_model_form(source, entry, limits));
  }
  for (const auto& entry : doc.footprint_graphics) {
    tally.add(pcb::read_pcb_graphic_form(source, entry.form, limits));
  }
  for (const auto& entry : doc.pads) tally.add(pcb::read_document_pad(doc, entry));
  for (const auto& form : doc.vias) tally.add(pcb::read_document_via(doc, form));
  for (const auto& form : doc.segments) tally.add(pcb::read_pcb_segment_form(source, form, limits));
  for (const auto& form : doc.arcs) tally.add(pcb::read_pcb_arc_track_form(source, form, limits));
  for (const auto& form : doc.zones) tally.add(pcb::read_pcb_zone_form(source, form, limits));
  for (std::size_t i = 0; i < doc.graphics.size(); ++i) {
    const auto& form = doc.graphics[i];
    tally.add(pcb::read_pcb_graphic_form(source, form, limits));
    if (form.head && *form.head == "gr_text") {
      tally.add(pcb::read_board_text_form(source, i, form, limits));
    }
  }
  for (const auto& form : doc.dimensions) {
    tally.add(pcb::read_pcb_dimension_form(source, form, limits));
  }
  return tally;
}

struct BoardKind {
  const char* label;
  bool (*keep)(std::string_view head);
};

bool is_track(std::string_view head) { return head == "segment" || head == "arc" || head == "via"; }

constexpr std::array<BoardKind, 5> kKinds{{
    {"footprints+tracks+zones",
     [](std::string_view head) { return head == "footprint" || head == "zone" || is_track(head); }},
    {"footprints", [](std::string_view head) { return head == "footprint"; }},
    {"tracks+vias", is_track},
    {"zones", [](std::string_view head) { return head == "zone"; }},
    {"every item", [](std::string_view) { return true; }},
}};

void BM_ReadBoard(benchmark::State& state) {
  const BoardKind& kind = kKinds.at(static_cast<std::size_t>(state.range(0)));
  const std::string source = kicad::bench::replicated_board_of(
      kBaseBytes * static_cast<std::size_t>(state.range(1)), kind.keep);
  Tally tally;
  double index_seconds = 0;
  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    auto doc = kicad::read_kicad_pcb(source, kicad::PcbReadLimits{}, kicad::family::kAll);
    index_seconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (!doc) {
      state.SkipWithError(doc.error().to_string().c_str());
      return;
    }
    tally = decode_everything(*doc);
  }
  if (tally.failures != 0) {
    state.SkipWithError("some items did not decode");
    return;
  }
  state.SetLabel(kind.label);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
  state.counters["MB"] = static_cast<double>(source.size()) / 1e6;
  state.counters["items"] = static_cast<double>(tally.items);
  // The typed document alone, so that the index and the item readers can be told apart.
  state.counters["index_MBps"] =
      static_cast<double>(state.iterations() * source.size()) / 1e6 / index_seconds;
  state.counters["peak_rss_MiB"] = tarn_bench::peak_rss_mib();
}
BENCHMARK(BM_ReadBoard)
    ->ArgNames({"kind", "x"})
    ->Args({0, 1})
    ->Args({0, 2})
    ->Args({0, 3})
    ->Args({0, 4})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Args({3, 1})
    ->Args({4, 1})
    ->Args({4, 4})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
