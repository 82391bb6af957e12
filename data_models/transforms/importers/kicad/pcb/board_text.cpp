#include "data_models/transforms/importers/kicad/pcb/board_text.hpp"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "data_models/model_ops/pcb/authoring/board_text_realization.hpp"
#include "data_models/model_ops/pcb/bridged_polygon.hpp"
#include "data_models/transforms/importers/kicad/pcb/stroke_text.hpp"
#include "data_models/transforms/importers/kicad/pcb/units.hpp"

namespace kicad_import::text {

namespace {

using base::JsonValue;

constexpr std::string_view kNewstrokeNote =
    "Board Newstroke uses literal source intent when the public plot exposes no usable cache; "
    "absent and rejected stale source caches are not distinguished, so this is not "
    "cache-preserving writeback qualification.";

KicadImportError layer_missing(std::string_view message) {
  return KicadImportError::invalid_input(std::string(message));
}

const pcb::UuidV7* layer_of(const import_hashmap::TextKeyedMap<pcb::UuidV7>& layers,
                            std::string_view name) {
  return import_hashmap::get_by_str(layers, name);
}

pcb::PcbTextFrameAnchor anchor_of(std::uint8_t horizontal, std::uint8_t vertical) {
  return static_cast<pcb::PcbTextFrameAnchor>(3 * std::min<std::uint8_t>(vertical, 2) +
                                              std::min<std::uint8_t>(horizontal, 2));
}

pcb::PcbTextBinding binding_of(const std::string& text) {
  if (contains_text_variable(text)) {
    return pcb::PcbSourceSpecialBinding{.expression = text, .source_system = "kicad"};
  }
  return pcb::PcbUserTextBinding{.value = text};
}

JsonValue board_text_native_ctx(const kicad::pcb_file::KicadBoardText& text, bool uuid_as_empty) {
  JsonValue uuid = text.uuid ? JsonValue::string(*text.uuid)
                             : (uuid_as_empty ? JsonValue::string("") : JsonValue());
  return JsonValue::object({{"source_cad", JsonValue::string("kicad")},
                            {"kind", JsonValue::string("gr_text")},
                            {"uuid", std::move(uuid)},
                            {"index", JsonValue::unsigned_integer(text.source_index)},
                            {"locked", JsonValue::boolean(text.locked)}});
}

class BoardTextStage {
 public:
  BoardTextStage(pcb::authoring::PcbBoardBuilder& board, const kicad::TypedPcbDocument& document,
                 const import_hashmap::TextKeyedMap<pcb::UuidV7>& layers)
      : board_(board), document_(document), layers_(layers) {}

  ImportStatus run(std::span<const kicad::BoardTextPlot> plots);
  BoardTextImportOutcome finish();

 private:
  ImportStatus text(std::uint64_t index);
  ImportStatus stroke(const kicad::pcb_file::KicadBoardText& form,
                      const kicad::BoardTextPlot& record, const PlotterTextItem& item);
  ImportStatus cached(const kicad::pcb_file::KicadBoardText& form,
                      const kicad::BoardTextPlot& record, const PlotterTextItem& item);
  // Notes join the limitations at once, so that they keep the order of the texts.
  void note(std::uint64_t index, std::string_view reason) {
    notes_.record(index, reason);
    outcome_.limitations.push_back(std::move(notes_.notes.back()));
    notes_.notes.pop_back();
  }

  pcb::authoring::PcbBoardBuilder& board_;
  const kicad::TypedPcbDocument& document_;
  const import_hashmap::TextKeyedMap<pcb::UuidV7>& layers_;
  std::unordered_map<std::string_view, const kicad::BoardTextPlot*> plots_;
  std::vector<std::optional<kicad::pcb_file::KicadPcbGraphic>> graphics_;
  std::unordered_set<std::string> seen_;
  BoardTextOmissionNotes notes_;
  BoardTextImportOutcome outcome_;
  bool newstroke_used_ = false;
};

ImportStatus BoardTextStage::run(std::span<const kicad::BoardTextPlot> plots) {
  auto index = index_text_plot_records(plots);
  if (!index) return std::unexpected(std::move(index).error());
  plots_ = std::move(*index);
  if (!kicad::family::has(document_.selection, kicad::family::kGraphics)) return {};
  graphics_.reserve(document_.graphics.size());
  for (const kicad::ProjectedForm& form : document_.graphics) {
    auto graphic = kicad::pcb_file::read_pcb_graphic_form(document_.source, form, document_.limits);
    if (!graphic)
      return std::unexpected(KicadImportError::from_source_error(std::move(graphic).error()));
    graphics_.push_back(std::move(*graphic));
  }
  for (std::uint64_t i = 0; i < document_.graphics.size(); ++i) {
    const std::optional<std::string>& head = document_.graphics[i].head;
    if (head == "gr_text") {
      TARN_TRY_STATUS(text(i));
    } else if (head == "gr_text_box") {
      // Text boxes have no canonical form yet; they are noted rather than dropped unseen.
      note(i, "text box omitted; board text boxes are not mapped");
    }
  }
  return {};
}

ImportStatus BoardTextStage::text(std::uint64_t index) {
  auto read = kicad::pcb_file::read_board_text_form(document_.source, index,
                                                    document_.graphics[index], document_.limits);
  if (!read) return std::unexpected(KicadImportError::source_read(read.error().to_string()));
  const kicad::pcb_file::KicadBoardText& form = *read;
  if (form.uuid && !form.uuid->empty() && !seen_.insert(*form.uuid).second) {
    return std::unexpected(KicadImportError::invalid_input("duplicate board text UUID"));
  }
  if (!form.render_cache_present && form.text.empty()) {
    TARN_TRY_STATUS(retain_board_text(board_, form, layers_));
    ++outcome_.bound;
    return {};
  }
  const std::string_view uuid = form.uuid ? std::string_view(*form.uuid) : std::string_view();
  const auto found = plots_.find(uuid);
  if (found == plots_.end()) {
    if (form.render_cache_present) {
      TARN_TRY_STATUS(retain_board_text(board_, form, layers_));
      ++outcome_.bound;
      outcome_.diagnostics.push_back(render_cache_omitted_diagnostic(form, index, form.layer));
      note(index,
           "invalid render cache omitted before plotting; authored text retained without that "
           "realization");
    } else {
      note(index, "no uniquely identified public text plot record");
    }
    return {};
  }
  const kicad::BoardTextPlot& record = *found->second;
  if (record.operations.size() != 1) {
    note(index, record.operations.empty() && form.text.empty()
                    ? "empty source text; no visible geometry expected, empty text owner not "
                      "retained"
                    : "empty or multi-operation text record");
    return {};
  }
  const PlotterTextItem item = plotter_text_item(record.operations.front(), record.layer);
  if (is_stroke_font_face(item.face)) return stroke(form, record, item);
  return cached(form, record, item);
}

ImportStatus BoardTextStage::stroke(const kicad::pcb_file::KicadBoardText& form,
                                    const kicad::BoardTextPlot& record,
                                    const PlotterTextItem& item) {
  const std::uint64_t index = form.source_index;
  if (index >= graphics_.size() || !graphics_[index]) {
    return std::unexpected(KicadImportError::invalid_input("source board text graphic is absent"));
  }
  if (qualifies_for_pcb_multiline(form, item, *graphics_[index])) {
    const pcb::UuidV7* layer = layer_of(layers_, form.layer);
    if (!layer) return std::unexpected(layer_missing("multiline text layer is not registered"));
    auto request = import_text_item(form);
    if (!request) return std::unexpected(std::move(request).error());
    request->metadata.reset();
    request->native_ctx.reset();
    request->passthrough.reset();
    request->visible.reset();
    auto bound = pcb::authoring::bind_board_text(board_, *layer, std::move(*request));
    if (!bound) return std::unexpected(KicadImportError::authoring(std::move(bound).error()));
    ++outcome_.bound;
    return {};
  }
  if (item.cache) {
    note(index, "blank-face text has an existing cache; uncached Newstroke must not replace it");
    return {};
  }
  const bool literal = form.text == item.text &&
                       form.text.find_first_of("\r\n") == std::string::npos &&
                       !contains_text_variable(form.text) && !item.knockout && !form.knockout;
  if (!literal) {
    note(index, "native Newstroke currently requires literal single-line non-knockout board text");
    return {};
  }
  const pcb::UuidV7* layer = layer_of(layers_, record.layer);
  if (!layer) return std::unexpected(layer_missing("stroke text layer is not registered"));
  if (form.layer != record.layer) {
    return std::unexpected(layer_missing("stroke text plot layer disagrees with source graphic"));
  }
  const kicad::pcb_file::TypedFont& font = form.effects.font;
  const bool plain = !form.locked && !form.render_cache_present && !form.text.starts_with("$") &&
                     !form.hidden && font.thickness && *font.thickness > 0 && !font.line_spacing &&
                     !font.color && !form.effects.href;
  std::optional<pcb::JsonMap> native_ctx;
  if (!plain) native_ctx = evidence_object_to_metadata(board_text_native_ctx(form, true));
  auto realized = stroke_text::realize_board_newstroke_text(board_, item, *layer, std::nullopt,
                                                            std::move(native_ctx), std::nullopt);
  if (!realized) return std::unexpected(std::move(realized).error());
  if (const auto* refusal = std::get_if<std::string>(&*realized)) {
    note(index, *refusal);
    return {};
  }
  ++outcome_.bound;
  ++outcome_.realized;
  outcome_.fragments += std::get<std::uint64_t>(*realized);
  newstroke_used_ = true;
  return {};
}

ImportStatus BoardTextStage::cached(const kicad::pcb_file::KicadBoardText& form,
                                    const kicad::BoardTextPlot& record,
                                    const PlotterTextItem& item) {
  const std::uint64_t index = form.source_index;
  if (!item.cache) {
    TARN_TRY_STATUS(retain_board_text(board_, form, layers_));
    ++outcome_.bound;
    if (form.render_cache_present) {
      outcome_.diagnostics.push_back(render_cache_omitted_diagnostic(form, index, record.layer));
    }
    note(index,
         "missing, stale, or invalid source cache; authored text retained without synthesized "
         "geometry");
    return {};
  }
  const RetainedRenderCache& cache = *item.cache;
  if (cache.non_board_frame || cache.not_existing_file_cache || cache.polygons.empty()) {
    note(index, "cache is empty, non-board-frame or not an existing-file cache");
    return {};
  }
  if (cache.text != item.text || cache.knockout != item.knockout) {
    return std::unexpected(
        KicadImportError::invalid_input("attached text cache disagrees with its plot operation"));
  }
  if (form.layer != record.layer) {
    return std::unexpected(layer_missing("text plot layer disagrees with source graphic"));
  }
  if (cache.knockout) {
    if (record.layer == "F.Mask" || record.layer == "B.Mask") {
      note(index, "knockout mask-text admission is not yet qualified");
      return {};
    }
    if (item.thickness < 1) {
      note(index, "knockout with implicit pen policy requires additional source semantics");
      return {};
    }
  }
  const pcb::UuidV7* layer = layer_of(layers_, record.layer);
  if (!layer) return std::unexpected(layer_missing("text layer is not registered"));
  constexpr std::int64_t kLimit = 9'007'199'254'740'992;
  if (item.x < -kLimit || item.x > kLimit || item.y < -kLimit || item.y > kLimit) {
    return std::unexpected(KicadImportError::invalid_input(
        "text cache coordinate exceeds supported integer-nm range"));
  }
  auto style = validate_text_metrics(item, item.h_justify, item.v_justify);
  if (!style) return std::unexpected(std::move(style).error());
  note_cached_multiline_limitation(outcome_.limitations, item);
  pcb::authoring::TextRequest request;
  request.layout = style->layout;
  request.style = style->style;
  request.placement = {.anchor = anchor_of(item.h_justify, item.v_justify),
                       .mirrored = item.mirror,
                       .origin = {item.x, -item.y},
                       .rot_deg = item.angle};
  request.binding = binding_of(form.text);
  request.metadata = evidence_object_to_metadata(
      JsonValue::object({{"raw_text", JsonValue::string(form.text)},
                         {"resolved_text", JsonValue::string(cache.text)},
                         {"kicad_graphic_kind", JsonValue::string("gr_text")},
                         {"kicad_stroke_width_nm", JsonValue::integer(item.thickness)}}));
  request.native_ctx = evidence_object_to_metadata(board_text_native_ctx(form, true));
  auto handle = pcb::authoring::bind_board_text(board_, *layer, std::move(request));
  if (!handle) return std::unexpected(KicadImportError::authoring(std::move(handle).error()));
  ++outcome_.bound;
  auto fragments = board_render_cache_fragments(cache);
  if (!fragments) {
    const KicadImportError& error = fragments.error();
    if (error.kind() == KicadImportError::Kind::InvalidInput &&
        error.text().starts_with("zone polygon geometry:")) {
      outcome_.diagnostics.push_back(render_cache_omitted_diagnostic(form, index, record.layer));
      note(index,
           "invalid localized render-cache polygon omitted; authored text retained without that "
           "realization");
      return {};
    }
    return std::unexpected(std::move(fragments).error());
  }
  if (fragments->empty()) {
    note(index,
         "cache has no usable contours; authored text retained without an authoritative empty "
         "realization");
    return {};
  }
  const std::uint64_t count = fragments->size();
  pcb::authoring::TextRealizationRequest realization;
  realization.gen_key = "kicad.render_cache_text";
  realization.fragments = std::move(*fragments);
  realization.generator_version = "kicad-file-render-cache-v1";
  realization.presented_text = cache.text;
  realization.metadata = evidence_object_to_metadata(
      JsonValue::object({{"raw_text", JsonValue::string(form.text)},
                         {"resolved_text", JsonValue::string(cache.text)},
                         {"render_cache_source", JsonValue::string("existing_file_cache")},
                         {"render_cache_exact", JsonValue::boolean(cache.exact)},
                         {"source_authoritative", JsonValue::boolean(true)}}));
  realization.native_ctx = evidence_object_to_metadata(
      JsonValue::object({{"source_cad", JsonValue::string("kicad")},
                         {"kind", JsonValue::string("gr_text_render_cache")},
                         {"uuid", JsonValue::string(form.uuid.value_or(""))},
                         {"index", JsonValue::unsigned_integer(index)}}));
  auto attached = pcb::authoring::attach_text_realization(board_, *handle, std::move(realization));
  if (!attached) return std::unexpected(KicadImportError::authoring(std::move(attached).error()));
  ++outcome_.realized;
  outcome_.fragments += count;
  return {};
}

BoardTextImportOutcome BoardTextStage::finish() {
  outcome_.noted = notes_.omitted;
  if (newstroke_used_) outcome_.limitations.emplace_back(kNewstrokeNote);
  return std::move(outcome_);
}

}  // namespace

void BoardTextOmissionNotes::record(std::uint64_t index, std::string_view reason) {
  ++omitted;
  notes.push_back("Board text graphic " + std::to_string(index) + ": " + std::string(reason) + ".");
}

ImportResult<std::unordered_map<std::string_view, const kicad::BoardTextPlot*>>
index_text_plot_records(std::span<const kicad::BoardTextPlot> plots) {
  std::unordered_map<std::string_view, const kicad::BoardTextPlot*> index;
  for (const kicad::BoardTextPlot& plot : plots) {
    if (plot.uuid.empty()) continue;
    if (!index.emplace(plot.uuid, &plot).second) {
      return std::unexpected(KicadImportError::invalid_input("duplicate source plot text UUID"));
    }
  }
  return index;
}

ImportResult<std::vector<pcb::authoring::TextFragmentDraft>> board_render_cache_fragments(
    const RetainedRenderCache& cache) {
  std::vector<pcb::authoring::TextFragmentDraft> fragments;
  for (std::size_t i = 0; i < cache.polygons.size(); ++i) {
    std::vector<pcb::bridged_polygon::SourcePolygon> contours;
    contours.reserve(cache.polygons[i].size());
    for (const std::vector<geom::KernelPoint>& contour : cache.polygons[i]) {
      auto points = text_cache_points_to_canonical(contour, false);
      if (!points) return std::unexpected(std::move(points).error());
      contours.push_back(std::move(*points));
    }
    auto regions = pcb::bridged_polygon::build_bridged_polygons(std::move(contours), false);
    if (!regions) return std::unexpected(KicadImportError::invalid_input(regions.error()));
    for (geom::GeomPlanarRegion& region : *regions) {
      pcb::authoring::TextFragmentDraft fragment;
      fragment.geometry = geom::GeomArea2D(std::move(region));
      fragment.purpose = pcb::PcbRealizationPurpose::glyph;
      fragment.metadata = evidence_object_to_metadata(
          JsonValue::object({{"kicad_render_cache_polygon_index", JsonValue::unsigned_integer(i)},
                             {"kicad_render_cache_knockout", JsonValue::boolean(cache.knockout)}}));
      fragment.composite = cache.knockout ? gfx::GfxComposite::clear : gfx::GfxComposite::set;
      fragments.push_back(std::move(fragment));
    }
  }
  return fragments;
}

pcb::PcbImportDiagnostic render_cache_omitted_diagnostic(
    const kicad::pcb_file::KicadBoardText& text, std::uint64_t index, std::string_view layer) {
  pcb::PcbImportDiagnostic d;
  d.code = "KICAD_TEXT_RENDER_CACHE_OMITTED";
  d.severity = pcb::PcbImportSeverity::Warning;
  d.disposition = pcb::PcbImportDisposition::Recovered;
  d.outcome = pcb::PcbImportOutcome::Omitted;
  d.source_kind = "kicad.pcb.gr_text.render_cache";
  d.message =
      "Invalid text render-cache polygon was omitted; authored text was retained without that "
      "realization.";
  if (text.uuid && !text.uuid->empty()) {
    d.source_uuid = *text.uuid;
  } else {
    d.authored_locator = "board_texts[" + std::to_string(index) + "].render_cache";
  }
  d.owner = text.uuid ? "text:" + *text.uuid : "text-index:" + std::to_string(index);
  d.layer = std::string(layer);
  return d;
}

ImportResult<pcb::authoring::TextRequest> import_text_item(
    const kicad::pcb_file::KicadBoardText& text) {
  const auto [horizontal, vertical] = parse_justify(text.effects.justify);
  const bool mirrored = std::find(text.effects.justify.begin(), text.effects.justify.end(),
                                  "mirror") != text.effects.justify.end();
  const kicad::pcb_file::TypedFont& font = text.effects.font;
  auto x = mm_to_nm(text.at.x);
  if (!x) return std::unexpected(std::move(x).error());
  auto y = mm_to_nm(text.at.y);
  if (!y) return std::unexpected(std::move(y).error());
  auto size_x = mm_to_nm(font.width);
  if (!size_x) return std::unexpected(std::move(size_x).error());
  auto size_y = mm_to_nm(font.height);
  if (!size_y) return std::unexpected(std::move(size_y).error());
  std::int64_t thickness = 0;
  if (font.thickness) {
    auto converted = mm_to_nm(*font.thickness);
    if (!converted) return std::unexpected(std::move(converted).error());
    thickness = *converted;
  }
  PlotterTextItem item;
  item.text = text.text;
  item.face = font.face.value_or("");
  item.layer = text.layer;
  item.x = *x;
  item.y = *y;
  item.angle = text.at.z;
  item.size_x = *size_x;
  item.size_y = *size_y;
  item.thickness = thickness;
  item.italic = font.italic;
  item.bold = font.bold;
  item.mirror = mirrored;
  item.knockout = text.knockout;
  item.h_justify = horizontal;
  item.v_justify = vertical;
  ImportResult<TextLayoutStyle> style = is_stroke_font_face(item.face)
                                            ? stroke_text::newstroke_text_style(item)
                                            : validate_text_metrics(item, horizontal, vertical);
  if (!style) return std::unexpected(std::move(style).error());
  pcb::authoring::TextRequest request;
  request.layout = std::move(style->layout);
  request.style = std::move(style->style);
  request.placement = {.anchor = anchor_of(horizontal, vertical),
                       .mirrored = mirrored,
                       .origin = {*x, -*y},
                       .rot_deg = text.at.z};
  request.binding = binding_of(text.text);
  request.metadata = evidence_object_to_metadata(
      JsonValue::object({{"raw_text", JsonValue::string(text.text)},
                         {"resolved_text", JsonValue::string(text.text)},
                         {"kicad_graphic_kind", JsonValue::string("gr_text")},
                         {"kicad_stroke_width_nm", JsonValue::integer(thickness)}}));
  request.native_ctx = evidence_object_to_metadata(board_text_native_ctx(text, false));
  request.visible = !text.hidden;
  return request;
}

ImportStatus retain_board_text(pcb::authoring::PcbBoardBuilder& board,
                               const kicad::pcb_file::KicadBoardText& text,
                               const import_hashmap::TextKeyedMap<pcb::UuidV7>& layers) {
  const pcb::UuidV7* layer = layer_of(layers, text.layer);
  if (!layer) return std::unexpected(layer_missing("empty text layer is not registered"));
  auto request = import_text_item(text);
  if (!request) return std::unexpected(std::move(request).error());
  auto bound = pcb::authoring::bind_board_text(board, *layer, std::move(*request));
  if (!bound) return std::unexpected(KicadImportError::authoring(std::move(bound).error()));
  return {};
}

ImportResult<BoardTextImportOutcome> import_board_text(
    pcb::authoring::PcbBoardBuilder& board, const kicad::TypedPcbDocument& document,
    std::span<const kicad::BoardTextPlot> plots,
    const import_hashmap::TextKeyedMap<pcb::UuidV7>& layers) {
  BoardTextStage stage(board, document, layers);
  TARN_TRY_STATUS(stage.run(plots));
  return stage.finish();
}

}  // namespace kicad_import::text
