#include "data_models/transforms/importers/kicad/pcb/footprint_text.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/primary/primary.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/schematic/form_readers.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/render_cache.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/unicode_space.hpp"
#include "data_models/model_ops/pcb/authoring/text_receipt.hpp"
#include "data_models/model_ops/pcb/bridged_polygon.hpp"
#include "data_models/transforms/importers/kicad/pcb/stroke_text.hpp"
#include "data_models/transforms/importers/kicad/pcb/units.hpp"

namespace kicad_import::footprint_text {

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kIntegerLimit = 9'007'199'254'740'992.0;

KicadImportError unsupported(std::string text) {
  return KicadImportError::unsupported_mapping(std::move(text));
}

const char* const kCacheMismatch = "authored text cache does not match literal source text/angle";

ImportResult<std::int64_t> local_nm(double millimetres) {
  const double product = millimetres * 1'000'000.0;
  if (!std::isfinite(product) || std::fabs(product) > kIntegerLimit) {
    return std::unexpected(
        KicadImportError::invalid_input("coordinate exceeds supported nm range"));
  }
  return static_cast<std::int64_t>(std::round(product));
}

// The cache's polygons in the footprint's frame (integer nanometres, source orientation).
ImportResult<std::vector<std::vector<std::vector<geom::KernelPoint>>>> localized_polygons(
    const kicad::RenderCache& cache, const std::optional<FootprintPlacement>& placement) {
  double theta = 0;
  double tx = 0;
  double ty = 0;
  if (placement) {
    theta = placement->angle.value_or(0) * kDegreesToRadians;
    tx = placement->x.value_or(0);
    ty = placement->y.value_or(0);
  }
  const double c = std::cos(theta);
  const double s = std::sin(theta);
  std::vector<std::vector<std::vector<geom::KernelPoint>>> polygons;
  polygons.reserve(cache.polygons.size());
  for (const kicad::RenderCachePolygon& polygon : cache.polygons) {
    auto& contours = polygons.emplace_back();
    for (const kicad::RenderCacheContour& contour : polygon) {
      auto& points = contours.emplace_back();
      points.reserve(contour.size());
      for (const geom::FloatPoint2D& p : contour) {
        double x = p.x;
        double y = p.y;
        if (placement) {
          const double dx = p.x - tx;
          const double dy = p.y - ty;
          x = dx * c - dy * s;
          y = dx * s + dy * c;
        }
        auto nx = local_nm(x);
        if (!nx) return std::unexpected(std::move(nx).error());
        auto ny = local_nm(y);
        if (!ny) return std::unexpected(std::move(ny).error());
        points.push_back({*nx, *ny});
      }
    }
  }
  return polygons;
}

ImportResult<text::TextLayoutStyle> item_style(const text::PlotterTextItem& item) {
  if (text::is_stroke_font_face(item.face)) return stroke_text::newstroke_text_style(item);
  return text::validate_text_metrics(item, item.h_justify, item.v_justify);
}

ImportResult<AdmittedRealization> admit_cache(const kicad::pcb_file::TypedFootprintText& form,
                                              std::string_view source,
                                              const std::optional<FootprintPlacement>& placement,
                                              bool mirror, const text::PlotterTextItem& item) {
  auto read = kicad::schematic_source::read_owner_render_cache(form.render_cache_span, source,
                                                               kicad::RenderCacheLimits{});
  if (!read) {
    return std::unexpected(
        KicadImportError::source_read(read.error().message + " at " + read.error().path));
  }
  if (!*read) return std::unexpected(unsupported(kCacheMismatch));
  const kicad::RenderCache* cache = &**read;
  if (cache->text != form.value) return std::unexpected(unsupported(kCacheMismatch));
  const bool unlocked = form.unlocked || form.placement.unlocked;
  const double expected = unlocked ? form.placement.angle : readable_angle(form.placement.angle);
  if (!(cache->angle == expected) || cache->polygons.empty()) {
    return std::unexpected(unsupported(kCacheMismatch));
  }
  auto polygons = localized_polygons(*cache, placement);
  if (!polygons) return std::unexpected(std::move(polygons).error());
  std::vector<pcb::authoring::TextFragmentDraft> fragments;
  for (const auto& polygon : *polygons) {
    std::vector<pcb::bridged_polygon::SourcePolygon> contours;
    contours.reserve(polygon.size());
    for (const std::vector<geom::KernelPoint>& contour : polygon) {
      auto points = text_cache_points_to_canonical(contour, mirror);
      if (!points) return std::unexpected(std::move(points).error());
      contours.push_back(std::move(*points));
    }
    auto regions = pcb::bridged_polygon::build_bridged_polygons(std::move(contours), false);
    if (!regions) return std::unexpected(KicadImportError::invalid_input(regions.error()));
    for (geom::GeomPlanarRegion& region : *regions) {
      pcb::authoring::TextFragmentDraft fragment;
      fragment.geometry = geom::GeomArea2D(std::move(region));
      fragment.purpose = pcb::PcbRealizationPurpose::glyph;
      fragments.push_back(std::move(fragment));
    }
  }
  if (fragments.empty())
    return std::unexpected(unsupported("authored cache has no usable contours"));
  auto style = item_style(item);
  if (!style) return std::unexpected(std::move(style).error());
  AdmittedRealization admitted{.style = std::move(*style), .realization = {}};
  admitted.realization.gen_key = "kicad.render_cache_text";
  admitted.realization.fragments = std::move(fragments);
  admitted.realization.generator_version = "kicad-file-render-cache-v1";
  admitted.realization.presented_text = form.value;
  return admitted;
}

}  // namespace

double readable_angle(double angle) {
  double r = std::fmod(angle, 360.0);
  if (r < 0) r += 360.0;
  while (r > 90.0) r -= 180.0;
  while (r <= -90.0) r += 180.0;
  return r;
}

ImportResult<AdmittedRealization> admit_render_cache(
    const kicad::pcb_file::TypedFootprintText& form, std::string_view source,
    const std::optional<FootprintPlacement>& placement, bool mirror,
    const text::PlotterTextItem& item) {
  if (text::contains_text_variable(form.value) || form.knockout) {
    return std::unexpected(
        unsupported("unresolved expression or unqualified knockout; no text is invented"));
  }
  if (form.value.empty()) {
    return std::unexpected(unsupported("empty authored text has no drawable realization"));
  }
  if (form.render_cache_span) return admit_cache(form, source, placement, mirror, item);
  if (!text::is_stroke_font_face(item.face) || item.multiline) {
    return std::unexpected(unsupported("named-font/multiline text needs its source realization"));
  }
  auto drawn = stroke_text::realize_newstroke_fragments(item, mirror);
  if (!drawn) return std::unexpected(std::move(drawn).error());
  return AdmittedRealization{.style = std::move(drawn->style),
                             .realization = stroke_text::newstroke_realization_source(
                                 std::move(drawn->fragments), item.text)};
}

std::string footprint_text_fingerprint(const pcb::PcbLocalText& text,
                                       const pcb::authoring::TextRealizationRequest& input,
                                       const std::optional<std::string>& font_digest) {
  pcb::text_receipt::TextRealizationInputs inputs;
  inputs.binding = &text.binding;
  inputs.presented_text = input.presented_text ? std::string_view(*input.presented_text) : "";
  inputs.layout = &text.layout;
  inputs.style = &text.style;
  inputs.owner_placement = &text.placement;
  inputs.coordinate_frame = "footprint";
  inputs.generator_key = input.gen_key;
  if (input.generator_version) inputs.generator_version = *input.generator_version;
  if (font_digest) inputs.exact_embedded_resource_digest = *font_digest;
  inputs.layer = text.layer_key.text();
  return pcb::text_receipt::build_text_realization_input(inputs);
}

ImportResult<RealizedText> realize_footprint_text(
    pcb::authoring::PcbFootprintBuilder& footprint, const kicad::pcb_file::TypedFootprintText& form,
    pcb::PcbTextBinding binding, std::string_view source,
    const std::optional<FootprintPlacement>& placement, bool mirror,
    const graphics::LocalLayerMap& layers) {
  const kicad::pcb_file::TypedFont& font = form.effects.font;
  const auto [horizontal, vertical] = text::parse_justify(form.effects.justify);
  auto x = mm_to_nm(form.placement.x);
  if (!x) return std::unexpected(std::move(x).error());
  auto y = mm_to_nm(form.placement.y);
  if (!y) return std::unexpected(std::move(y).error());
  const bool unlocked = form.unlocked || form.placement.unlocked;
  const double angle = unlocked ? form.placement.angle : readable_angle(form.placement.angle);
  auto size_x = mm_to_nm(font.width);
  if (!size_x) return std::unexpected(std::move(size_x).error());
  auto size_y = mm_to_nm(font.height);
  if (!size_y) return std::unexpected(std::move(size_y).error());
  std::int64_t thickness = 0;
  if (font.thickness) {
    auto t = mm_to_nm(*font.thickness);
    if (!t) return std::unexpected(std::move(t).error());
    thickness = *t;
  }
  const bool visible = !form.hide && !form.effects.hide;

  text::PlotterTextItem item;
  item.text = form.value;
  item.face = font.face.value_or("");
  item.layer = form.layer;
  item.x = *x;
  item.y = *y;
  item.angle = angle - (placement ? placement->angle.value_or(0) : 0.0);
  item.size_x = *size_x;
  item.size_y = *size_y;
  item.thickness = thickness;
  item.italic = font.italic;
  item.bold = font.bold;
  item.multiline = form.value.find_first_of("\r\n") != std::string::npos;
  item.mirror = std::find(form.effects.justify.begin(), form.effects.justify.end(), "mirror") !=
                form.effects.justify.end();
  item.knockout = form.knockout;
  item.h_justify = horizontal;
  item.v_justify = vertical;

  ImportResult<AdmittedRealization> admitted = [&]() -> ImportResult<AdmittedRealization> {
    if (!visible) return std::unexpected(unsupported("hidden authored text needs no realization"));
    if (form.value.find("%R") != std::string::npos || form.value.find("%V") != std::string::npos) {
      return std::unexpected(
          unsupported("unresolved legacy %R/%V source expression; no literal glyphs generated"));
    }
    return admit_render_cache(form, source, placement, mirror, item);
  }();
  std::optional<std::string> reason;
  text::TextLayoutStyle style;
  std::optional<pcb::authoring::TextRealizationRequest> realization;
  if (admitted) {
    style = std::move(admitted->style);
    realization = std::move(admitted->realization);
  } else {
    const KicadImportError& error = admitted.error();
    if (error.kind() == KicadImportError::Kind::UnsupportedMapping) {
      reason = error.text();
    } else if (!form.render_cache_span) {
      return std::unexpected(error);
    } else {
      reason = error.to_string();
    }
    auto fallback = item_style(item);
    if (!fallback) return std::unexpected(std::move(fallback).error());
    style = std::move(*fallback);
  }

  auto key_text = graphics::local_graphic_layer_key(form.layer, mirror, layers);
  if (!key_text) return std::unexpected(std::move(key_text).error());
  auto key = pcb::PcbLayerKey::check_pattern(*key_text);
  if (!key) return std::unexpected(KicadImportError::invalid_input(key.error()));
  const geom::KernelPoint position{item.x, item.y};
  auto origin = text_cache_points_to_canonical(std::span(&position, 1), mirror);
  if (!origin) return std::unexpected(std::move(origin).error());

  pcb::authoring::TextRequest request;
  request.binding = std::move(binding);
  request.placement = {.anchor = static_cast<pcb::PcbTextFrameAnchor>(3 * vertical + horizontal),
                       .mirrored = mirror != item.mirror,
                       .origin = {origin->front().x, origin->front().y},
                       .rot_deg = mirror ? -item.angle : item.angle};
  request.layout = std::move(style.layout);
  request.style = std::move(style.style);
  if (!visible) request.visible = false;
  auto handle = pcb::authoring::add_footprint_text(footprint, std::move(*key), std::move(request));
  if (!handle) return std::unexpected(KicadImportError::authoring(std::move(handle).error()));

  RealizedText result{.fragments = 0, .reason = std::nullopt, .text = *handle};
  if (realization) {
    const std::uint64_t count = realization->fragments.size();
    auto attached = pcb::authoring::realize_footprint_text(
        footprint, *handle, std::move(*realization), &footprint_text_fingerprint);
    if (!attached) return std::unexpected(KicadImportError::authoring(std::move(attached).error()));
    result.fragments = count;
  }
  if (visible) result.reason = std::move(reason);
  return result;
}

ClassifiedText classify_authored_text(std::string_view text) {
  const bool expression = text.size() >= 2 && (text.find("${") != std::string_view::npos ||
                                               text.find("%R") != std::string_view::npos ||
                                               text.find("%V") != std::string_view::npos);
  ClassifiedText out;
  out.expression = expression;
  if (!expression) {
    out.binding = pcb::PcbUserTextBinding{std::string(text)};
    return out;
  }
  out.binding =
      pcb::PcbSourceSpecialBinding{.expression = std::string(text), .source_system = "kicad"};
  if (text == "%R" || text == "${REFERENCE}") out.alias = FieldAlias::Designator;
  if (text == "%V" || text == "${VALUE}") out.alias = FieldAlias::Value;
  return out;
}

namespace {

// The longest prefix of at most `limit` bytes that ends on a UTF-8 character boundary.
std::string_view utf8_prefix(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

void retain_authored_text_without_realization(FootprintTextImportOutcome& outcome,
                                              const kicad::pcb_file::TypedFootprintText& text,
                                              std::string_view item_name, std::uint64_t index,
                                              std::string reason) {
  if (text.value.empty()) return;
  outcome.limitations.push_back("Footprint text at source byte " + std::to_string(text.span.start) +
                                ": " + reason + "; authored text retained without realization.");
  pcb::PcbImportDiagnostic diagnostic;
  diagnostic.code = "KICAD_TEXT_REALIZATION_OMITTED";
  diagnostic.severity = pcb::PcbImportSeverity::Warning;
  diagnostic.disposition = pcb::PcbImportDisposition::Recovered;
  diagnostic.outcome = pcb::PcbImportOutcome::Omitted;
  diagnostic.source_kind = "kicad.footprint.text_realization";
  const std::string message = "Authored text retained without realization: " + reason;
  diagnostic.message = std::string(utf8_prefix(message, 2048));
  if (text.uuid && !text.uuid->empty()) {
    diagnostic.source_uuid = *text.uuid;
  } else {
    diagnostic.authored_locator = std::string(item_name) + ":" + std::to_string(index);
  }
  diagnostic.layer = text.layer;
  outcome.diagnostics.push_back(std::move(diagnostic));
}

void note_user_text_limitation(FootprintTextImportOutcome& outcome,
                               const kicad::pcb_file::TypedFootprintText& form, std::uint64_t index,
                               std::string_view reason) {
  ++outcome.limitation_count;
  outcome.limitations.push_back("Footprint " + std::to_string(form.footprint_index) +
                                " user text " + std::to_string(index) + ": " + std::string(reason) +
                                ".");
}

ImportResult<pcb::PcbTextBinding> property_binding(
    const kicad::pcb_file::TypedFootprintText& form) {
  const std::string& name = form.name;
  if (name.empty() || name.find_first_of("\r\n") != std::string::npos) {
    return std::unexpected(KicadImportError::unsupported_mapping(
        "graphical footprint property name cannot be retained as an unambiguous local parameter"));
  }
  if (name == "Reference")
    return pcb::PcbLocalFieldBinding{.field = pcb::PcbLocalFieldKind::designator};
  if (name == "Description")
    return pcb::PcbLocalFieldBinding{.field = pcb::PcbLocalFieldKind::comment};
  if (name == "Value") return pcb::PcbLocalFieldBinding{.field = pcb::PcbLocalFieldKind::value};
  return pcb::PcbLocalParameterBinding{.parameter_key = name};
}

ImportResult<text::PlotterTextItem> property_plotter_text_item(
    const kicad::pcb_file::TypedFootprintText& form) {
  text::PlotterTextItem item;
  auto x = local_nm(form.placement.x);
  if (!x) return std::unexpected(std::move(x).error());
  auto y = local_nm(form.placement.y);
  if (!y) return std::unexpected(std::move(y).error());
  item.x = *x;
  item.y = *y;
  item.text = form.value;
  const bool unlocked = form.unlocked || form.placement.unlocked;
  item.angle = unlocked ? form.placement.angle : readable_angle(form.placement.angle);
  const kicad::pcb_file::TypedFont& font = form.effects.font;
  auto sx = local_nm(font.width);
  if (!sx) return std::unexpected(std::move(sx).error());
  auto sy = local_nm(font.height);
  if (!sy) return std::unexpected(std::move(sy).error());
  item.size_x = *sx;
  item.size_y = *sy;
  if (font.thickness) {
    auto t = local_nm(*font.thickness);
    if (!t) return std::unexpected(std::move(t).error());
    item.thickness = *t;
  }
  item.italic = font.italic;
  item.bold = font.bold;
  item.multiline = form.value.find_first_of("\r\n") != std::string::npos;
  item.face = font.face.value_or("");
  item.layer = form.layer;
  item.mirror = std::find(form.effects.justify.begin(), form.effects.justify.end(), "mirror") !=
                form.effects.justify.end();
  item.knockout = form.knockout;
  item.h_justify = 1;
  item.v_justify = 1;
  return item;
}

ImportStatus admit_property_source_cache(const kicad::pcb_file::TypedFootprintText& form,
                                         text::PlotterTextItem& item,
                                         const std::optional<FootprintPlacement>& placement,
                                         std::string_view source) {
  if (!form.render_cache_span) {
    return std::unexpected(unsupported("the source has no authoritative render cache"));
  }
  if (form.knockout) {
    return std::unexpected(
        unsupported("unplotted knockout geometry requires qualified background subtraction"));
  }
  auto read = kicad::schematic_source::read_owner_render_cache(form.render_cache_span, source,
                                                               kicad::RenderCacheLimits{});
  if (!read) {
    return std::unexpected(KicadImportError::invalid_input(
        "invalid footprint property cache: " + read.error().message + " at " + read.error().path));
  }
  if (!*read) return std::unexpected(unsupported("the source has no authoritative render cache"));
  const kicad::RenderCache* cache = &**read;
  const bool unlocked = form.unlocked || form.placement.unlocked;
  const double angle = unlocked ? form.placement.angle : readable_angle(form.placement.angle);
  const bool bindable = static_cast<bool>(property_binding(form));
  if (cache->text != item.text || text::contains_text_variable(cache->text) ||
      (bindable && !(cache->angle == angle))) {
    return std::unexpected(unsupported("the source cache is stale or unresolved"));
  }
  bool complete = !cache->polygons.empty();
  for (const auto& polygon : cache->polygons) {
    complete = complete && !polygon.empty();
    for (const auto& contour : polygon) complete = complete && contour.size() >= 3;
  }
  if (!complete) return std::unexpected(unsupported("the source cache has incomplete contours"));
  const FootprintPlacement origin = placement.value_or(FootprintPlacement{});
  auto polygons = localized_polygons(*cache, FootprintPlacement{.x = origin.x.value_or(0),
                                                                .y = origin.y.value_or(0),
                                                                .angle = origin.angle.value_or(0)});
  if (!polygons) return std::unexpected(std::move(polygons).error());
  item.cache = text::RetainedRenderCache{.text = cache->text,
                                         .polygons = std::move(*polygons),
                                         .angle = cache->angle,
                                         .exact = false,
                                         .knockout = false,
                                         .non_board_frame = false,
                                         .not_existing_file_cache = false};
  return {};
}

ImportResult<geom::KernelPoint> plotted_position_to_local(std::int64_t x, std::int64_t y,
                                                          bool mirror) {
  constexpr std::int64_t kLimit = 9'007'199'254'740'992;
  if (x < -kLimit || x > kLimit || y < -kLimit || y > kLimit) {
    return std::unexpected(KicadImportError::invalid_input(
        "text cache coordinate exceeds supported integer-nm range"));
  }
  return geom::KernelPoint{mirror ? -x : x, -y};
}

namespace {

using base::JsonValue;

struct PlottedText {
  text::PlotterTextItem item;
  std::optional<std::string> layer;
  std::optional<std::string> property_name;
};

bool blank(std::string_view text) { return kicad::trim_unicode_whitespace(text).empty(); }

// The plotted footprint's texts by their UUID; a UUID met twice is found for neither.
ImportResult<import_hashmap::TextKeyedMap<PlottedText>> plot_index(
    const kicad::FootprintPlotEntry* plotted, const kicad::pcb_file::TypedFootprint& footprint) {
  import_hashmap::TextKeyedMap<PlottedText> index;
  if (!plotted) return index;
  if (!footprint.uuid || *footprint.uuid != plotted->uuid) {
    return std::unexpected(
        KicadImportError::invalid_input("footprint text plot owner does not match source UUID"));
  }
  std::set<std::string, std::less<>> duplicates;
  for (const kicad::FootprintPlotItem& record : plotted->items) {
    const kicad::FootprintItemMeta& meta = record.meta;
    if (meta.item_kind != "footprint-text") continue;
    if (meta.source_form != "fp_text" && !meta.property_name) continue;
    if (meta.parent_uuid != plotted->uuid) {
      return std::unexpected(
          KicadImportError::invalid_input("footprint text plot child has wrong owner"));
    }
    const std::string& uuid = meta.owner;
    if (uuid.empty() || uuid == meta.identity || duplicates.contains(uuid)) continue;
    if (import_hashmap::get_by_str(index, uuid)) {
      index.erase(uuid);
      duplicates.insert(uuid);
      continue;
    }
    index.insert_or_assign(
        uuid, PlottedText{text::plotter_text_item(record.text, meta.layer.value_or("")), meta.layer,
                          meta.property_name});
  }
  return index;
}

JsonValue text_native_ctx(const kicad::pcb_file::TypedFootprintText& form, std::uint64_t index,
                          bool knockout, bool null_uuid) {
  return JsonValue::object(
      {{"source_cad", JsonValue::string("kicad")},
       {"kind", JsonValue::string("fp_text")},
       {"uuid", null_uuid && !form.uuid ? JsonValue() : JsonValue::string(form.uuid.value_or(""))},
       {"footprint_index", JsonValue::unsigned_integer(form.footprint_index)},
       {"index", JsonValue::unsigned_integer(index)},
       {"source_layer", JsonValue::string(form.layer)},
       {"unlocked", JsonValue::boolean(form.unlocked || form.placement.unlocked)},
       {"knockout", JsonValue::boolean(knockout)}});
}

JsonValue text_metadata(std::string_view raw, std::string_view resolved, std::int64_t width) {
  return JsonValue::object({{"raw_text", JsonValue::string(std::string(raw))},
                            {"resolved_text", JsonValue::string(std::string(resolved))},
                            {"kicad_stroke_width_nm", JsonValue::integer(width)}});
}

class TextImport {
 public:
  TextImport(pcb::authoring::PcbFootprintBuilder& footprint, const FootprintTextSource& source)
      : footprint_(footprint), source_(source) {
    const kicad::pcb_file::TypedFootprint& f = *source.footprint;
    placement_ = FootprintPlacement{.x = f.at_x, .y = f.at_y, .angle = f.at_angle};
    footprint_angle_ = f.at_angle.value_or(0);
  }

  ImportResult<FootprintTextImportOutcome> run() {
    auto index = plot_index(source_.plotted, *source_.footprint);
    if (!index) return std::unexpected(std::move(index).error());
    index_ = std::move(*index);
    for (std::size_t i = 0; i < source_.texts.size(); ++i) {
      const kicad::pcb_file::TypedFootprintText& form = source_.texts[i];
      if (form.name == "reference" || form.name == "value") continue;
      if (form.name != "user") {
        note_user_text_limitation(outcome_, form, i,
                                  "non-user fp_text belongs to a separate component-field mapping");
        continue;
      }
      TARN_TRY_STATUS(user_text(form, i));
    }
    TARN_TRY_STATUS(properties());
    return std::move(outcome_);
  }

 private:
  ImportStatus user_text(const kicad::pcb_file::TypedFootprintText& form, std::uint64_t index) {
    ClassifiedText classified = classify_authored_text(form.value);
    const PlottedText* plotted =
        form.uuid ? import_hashmap::get_by_str(index_, *form.uuid) : nullptr;
    const bool hidden = form.hide || form.effects.hide;
    const bool named_face = form.effects.font.face && !blank(*form.effects.font.face);
    const bool has_cache = form.render_cache_span.has_value();
    if (classified.alias != FieldAlias::None && !form.knockout && named_face) {
      return alias_text(form, index, std::move(classified), hidden);
    }
    const bool path_r =
        hidden || !plotted ||
        (classified.alias == FieldAlias::None && !classified.expression && !form.knockout) ||
        (classified.alias != FieldAlias::None && !form.knockout && !has_cache &&
         !plotted->item.cache) ||
        (classified.expression && !form.knockout &&
         plotted->item.text.find("${") != std::string::npos && !plotted->item.cache);
    if (path_r) return realized(form, index, std::move(classified.binding));
    if (!blank(plotted->item.face)) return cached(form, index, classified, *plotted);
    return newstroke(form, index, *plotted);
  }

  // The graphical properties and primary fields, in source order.
  ImportStatus properties() {
    std::vector<const kicad::pcb_file::TypedFootprintText*> forms;
    for (const kicad::pcb_file::TypedFootprintProperty& property : source_.properties) {
      auto role = kicad::pcb_file::primary::classify_primary_field_name(property.name,
                                                                        source_.file_version);
      if (!role) return std::unexpected(KicadImportError::from_source_error(role.error()));
      if (!*role) forms.push_back(&property);
    }
    for (const kicad::pcb_file::TypedFootprintText& field : source_.primary_fields) {
      forms.push_back(&field);
    }
    std::stable_sort(forms.begin(), forms.end(),
                     [](const auto* a, const auto* b) { return a->span.start < b->span.start; });
    for (const kicad::pcb_file::TypedFootprintText* form : forms) {
      TARN_TRY_STATUS(property(*form, property_index(*form)));
    }
    return {};
  }

  std::uint64_t property_index(const kicad::pcb_file::TypedFootprintText& form) const {
    for (std::size_t i = 0; i < source_.properties.size(); ++i) {
      if (source_.properties[i].span == form.span) return i;
    }
    for (std::size_t i = 0; i < source_.texts.size(); ++i) {
      if (source_.texts[i].span == form.span) return i;
    }
    return 0;
  }

  ImportStatus property(const kicad::pcb_file::TypedFootprintText& form, std::uint64_t index) {
    if (!form.placement_complete) return {};
    const std::string name(kicad::trim_unicode_whitespace(form.name));
    if (name.empty() || form.name.find_first_of("\r\n") != std::string::npos) {
      pcb::PcbImportDiagnostic diagnostic;
      diagnostic.code = "KICAD_GRAPHICAL_PROPERTY_NAME_UNSUPPORTED";
      diagnostic.severity = pcb::PcbImportSeverity::Warning;
      diagnostic.disposition = pcb::PcbImportDisposition::Recovered;
      diagnostic.outcome = pcb::PcbImportOutcome::Omitted;
      diagnostic.source_kind = "kicad.footprint.property";
      diagnostic.message =
          "Graphical property name is blank or multiline; no unambiguous local parameter binding "
          "was imported.";
      if (form.uuid && !form.uuid->empty()) {
        diagnostic.source_uuid = *form.uuid;
      } else {
        diagnostic.authored_locator = "property:" + std::to_string(index);
      }
      outcome_.diagnostics.push_back(std::move(diagnostic));
      ++outcome_.limitation_count;
      return {};
    }
    const bool primary =
        form.name == "Value" || form.name == "Description" || form.name == "Reference";
    std::optional<text::PlotterTextItem> item;
    if (!primary && form.uuid && !form.uuid->empty()) {
      if (const PlottedText* plotted = import_hashmap::get_by_str(index_, *form.uuid)) {
        if (plotted->property_name != form.name || plotted->layer != form.layer) {
          return std::unexpected(KicadImportError::invalid_input(
              "footprint property plot metadata disagrees with source"));
        }
        item = plotted->item;
      }
    }
    if (!item) {
      auto own = property_plotter_text_item(form);
      if (!own) return std::unexpected(std::move(own).error());
      item = std::move(*own);
    }
    const bool hidden = form.hide || form.effects.hide;
    if (!form.value.empty()) {
      if (hidden || blank(item->face)) {
        if (item->cache || form.render_cache_span || form.knockout) {
          outcome_.limitations.push_back(
              "Footprint occurrence property " + name +
              " has a replaceable or invisible source cache; its semantic binding is retained and "
              "the cache is omitted.");
        }
      } else {
        auto realized = named_font_property(form, *item);
        if (!realized) return std::unexpected(std::move(realized).error());
        if (!*realized) return {};
        outcome_.limitations.push_back("Footprint occurrence property " + name +
                                       " requires a named-font source realization but " +
                                       **realized + "; its semantic binding is retained.");
      }
    }
    return plain_property(form, primary);
  }

  // The property drawn from its cache for this occurrence: nothing on success, else the reason.
  ImportResult<std::optional<std::string>> named_font_property(
      const kicad::pcb_file::TypedFootprintText& form, text::PlotterTextItem item) {
    if (!item.cache) {
      const ImportStatus admitted =
          admit_property_source_cache(form, item, placement_, source_.board_source);
      if (!admitted) {
        const KicadImportError& error = admitted.error();
        return std::optional(error.kind() == KicadImportError::Kind::UnsupportedMapping
                                 ? error.text()
                                 : error.to_string());
      }
    }
    const text::RetainedRenderCache& cache = *item.cache;
    const bool unlocked = form.unlocked || form.placement.unlocked;
    const double angle = unlocked ? form.placement.angle : readable_angle(form.placement.angle);
    if (cache.non_board_frame || cache.not_existing_file_cache || cache.polygons.empty() ||
        cache.text != item.text || form.knockout != cache.knockout ||
        form.knockout != item.knockout || !(angle == cache.angle)) {
      return std::optional<std::string>(
          "the source render cache does not match the authored property");
    }
    std::vector<pcb::authoring::TextFragmentDraft> fragments;
    for (std::size_t i = 0; i < cache.polygons.size(); ++i) {
      std::vector<pcb::bridged_polygon::SourcePolygon> contours;
      for (const std::vector<geom::KernelPoint>& contour : cache.polygons[i]) {
        auto points = text_cache_points_to_canonical(contour, source_.mirror);
        if (!points) {
          if (points.error().kind() == KicadImportError::Kind::UnsupportedMapping) {
            return std::optional(points.error().text());
          }
          return std::unexpected(std::move(points).error());
        }
        contours.push_back(std::move(*points));
      }
      auto regions = pcb::bridged_polygon::build_bridged_polygons(std::move(contours), false);
      if (!regions) return std::unexpected(KicadImportError::invalid_input(regions.error()));
      for (geom::GeomPlanarRegion& region : *regions) {
        pcb::authoring::TextFragmentDraft fragment;
        fragment.geometry = geom::GeomArea2D(std::move(region));
        fragment.metadata = text::evidence_object_to_metadata(JsonValue::object(
            {{"kicad_render_cache_polygon_index", JsonValue::unsigned_integer(i)},
             {"kicad_render_cache_knockout", JsonValue::boolean(cache.knockout)}}));
        fragment.composite = cache.knockout ? gfx::GfxComposite::clear : gfx::GfxComposite::set;
        fragments.push_back(std::move(fragment));
      }
    }
    if (fragments.empty()) {
      return std::optional<std::string>("the source cache has no usable contours");
    }
    auto key = layer_key(form);
    if (!key) {
      if (key.error().kind() == KicadImportError::Kind::UnsupportedMapping) {
        return std::optional(key.error().text());
      }
      return std::unexpected(std::move(key).error());
    }
    auto origin = plotted_position_to_local(item.x, item.y, source_.mirror);
    if (!origin) return std::unexpected(std::move(origin).error());
    const auto [horizontal, vertical] = text::parse_justify(form.effects.justify);
    auto style = text::validate_text_metrics(item, horizontal, vertical);
    if (!style) return std::unexpected(std::move(style).error());
    auto binding = property_binding(form);
    if (!binding) return std::unexpected(std::move(binding).error());
    const double rotation = item.angle - footprint_angle_;
    pcb::authoring::TextRequest request;
    request.binding = std::move(*binding);
    request.placement = {.anchor = static_cast<pcb::PcbTextFrameAnchor>(3 * vertical + horizontal),
                         .mirrored = source_.mirror != has_mirror_token(form),
                         .origin = {origin->x, origin->y},
                         .rot_deg = source_.mirror ? -rotation : rotation};
    request.layout = std::move(style->layout);
    request.style = std::move(style->style);
    request.visible = true;
    auto handle =
        pcb::authoring::add_footprint_text(footprint_, std::move(*key), std::move(request));
    if (!handle) return std::unexpected(KicadImportError::authoring(std::move(handle).error()));
    const std::uint64_t count = fragments.size();
    pcb::authoring::TextRealizationRequest input;
    input.gen_key = "kicad.render_cache_text";
    input.fragments = std::move(fragments);
    input.generator_version = "kicad-file-render-cache-v1";
    input.presented_text = cache.text;
    outcome_.occurrence_realizations.push_back({.input = std::move(input), .text = handle->id});
    ++outcome_.texts;
    ++outcome_.realized_texts;
    outcome_.fragments += count;
    return std::optional<std::string>();
  }

  // The property as a text without glyphs.
  ImportStatus plain_property(const kicad::pcb_file::TypedFootprintText& form, bool primary) {
    auto item = property_plotter_text_item(form);
    if (!item) return std::unexpected(std::move(item).error());
    const auto [horizontal, vertical] = text::parse_justify(form.effects.justify);
    auto style = blank(item->face) ? stroke_text::newstroke_text_style(*item)
                                   : text::validate_text_metrics(*item, horizontal, vertical);
    if (!style) return std::unexpected(std::move(style).error());
    auto key = layer_key(form);
    if (!key) return std::unexpected(std::move(key).error());
    auto origin = plotted_position_to_local(item->x, item->y, source_.mirror);
    if (!origin) return std::unexpected(std::move(origin).error());
    auto binding = property_binding(form);
    if (!binding) return std::unexpected(std::move(binding).error());
    const double rotation = item->angle - footprint_angle_;
    pcb::authoring::TextRequest request;
    request.binding = std::move(*binding);
    request.placement = {.anchor = static_cast<pcb::PcbTextFrameAnchor>(3 * vertical + horizontal),
                         .mirrored = source_.mirror != has_mirror_token(form),
                         .origin = {origin->x, origin->y},
                         .rot_deg = source_.mirror ? -rotation : rotation};
    request.layout = std::move(style->layout);
    request.style = std::move(style->style);
    request.visible = primary || !(form.hide || form.effects.hide);
    auto handle =
        pcb::authoring::add_footprint_text(footprint_, std::move(*key), std::move(request));
    if (!handle) return std::unexpected(KicadImportError::authoring(std::move(handle).error()));
    ++outcome_.texts;
    return {};
  }

  static bool has_mirror_token(const kicad::pcb_file::TypedFootprintText& form) {
    return std::find(form.effects.justify.begin(), form.effects.justify.end(), "mirror") !=
           form.effects.justify.end();
  }

  // Path R: the text realization decides its glyphs.
  ImportStatus realized(const kicad::pcb_file::TypedFootprintText& form, std::uint64_t index,
                        pcb::PcbTextBinding binding) {
    auto result = realize_footprint_text(footprint_, form, std::move(binding), source_.board_source,
                                         placement_, source_.mirror, *source_.layers);
    if (!result) return std::unexpected(std::move(result).error());
    ++outcome_.texts;
    if (result->fragments > 0) {
      ++outcome_.realized_texts;
      outcome_.fragments += result->fragments;
    }
    if (result->reason) {
      retain_authored_text_without_realization(outcome_, form, "fp_text", index,
                                               std::move(*result->reason));
    }
    return {};
  }

  // Path A: a field alias in a named font keeps its own render cache per occurrence.
  ImportStatus alias_text(const kicad::pcb_file::TypedFootprintText& form, std::uint64_t index,
                          ClassifiedText classified, bool hidden) {
    auto result =
        realize_footprint_text(footprint_, form, std::move(classified.binding),
                               source_.board_source, placement_, source_.mirror, *source_.layers);
    if (!result) return std::unexpected(std::move(result).error());
    ++outcome_.texts;
    if (hidden) return {};
    const std::optional<std::string>& value = classified.alias == FieldAlias::Designator
                                                  ? source_.footprint->reference
                                                  : source_.footprint->value;
    if (!value) {
      retain_authored_text_without_realization(
          outcome_, form, "fp_text", index,
          KicadImportError::unsupported_mapping("source occurrence value is absent").to_string());
      return {};
    }
    if (value->empty()) return {};
    auto fragments = alias_cache_fragments(form, *value);
    if (!fragments) {
      const KicadImportError& error = fragments.error();
      if (error.kind() != KicadImportError::Kind::UnsupportedMapping &&
          error.kind() != KicadImportError::Kind::InvalidInput &&
          error.kind() != KicadImportError::Kind::SourceRead) {
        return std::unexpected(error);
      }
      retain_authored_text_without_realization(outcome_, form, "fp_text", index, error.to_string());
      return {};
    }
    const std::uint64_t count = fragments->size();
    pcb::authoring::TextRealizationRequest input;
    input.gen_key = "kicad.render_cache_text";
    input.fragments = std::move(*fragments);
    input.generator_version = "kicad-file-render-cache-v1";
    input.presented_text = *value;
    outcome_.occurrence_realizations.push_back(
        {.input = std::move(input), .text = result->text.id});
    ++outcome_.realized_texts;
    outcome_.fragments += count;
    return {};
  }

  // The glyphs of a field alias from the form's own render cache, which must show the resolved
  // value at the text's readable angle.
  ImportResult<std::vector<pcb::authoring::TextFragmentDraft>> alias_cache_fragments(
      const kicad::pcb_file::TypedFootprintText& form, const std::string& value) {
    if (!form.render_cache_span) {
      return std::unexpected(
          KicadImportError::unsupported_mapping("named alias has no existing source cache"));
    }
    auto read = kicad::schematic_source::read_owner_render_cache(
        form.render_cache_span, source_.board_source, kicad::RenderCacheLimits{});
    if (!read) {
      return std::unexpected(
          KicadImportError::unsupported_mapping(read.error().message + " at " + read.error().path));
    }
    if (!*read) {
      return std::unexpected(
          KicadImportError::unsupported_mapping("named alias has no existing source cache"));
    }
    const kicad::RenderCache* cache = &**read;
    const bool unlocked = form.unlocked || form.placement.unlocked;
    const double angle = unlocked ? form.placement.angle : readable_angle(form.placement.angle);
    if (cache->text != value || !(cache->angle == angle) || cache->polygons.empty()) {
      return std::unexpected(KicadImportError::unsupported_mapping(
          "named alias cache does not match the actual source value/angle"));
    }
    auto polygons = localized_polygons(*cache, placement_);
    if (!polygons) return std::unexpected(std::move(polygons).error());
    std::vector<pcb::authoring::TextFragmentDraft> fragments;
    for (const auto& polygon : *polygons) {
      std::vector<pcb::bridged_polygon::SourcePolygon> contours;
      for (const std::vector<geom::KernelPoint>& contour : polygon) {
        auto points = text_cache_points_to_canonical(contour, source_.mirror);
        if (!points) return std::unexpected(std::move(points).error());
        contours.push_back(std::move(*points));
      }
      auto regions = pcb::bridged_polygon::build_bridged_polygons(std::move(contours), false);
      if (!regions) return std::unexpected(KicadImportError::invalid_input(regions.error()));
      for (geom::GeomPlanarRegion& region : *regions) {
        pcb::authoring::TextFragmentDraft fragment;
        fragment.geometry = geom::GeomArea2D(std::move(region));
        fragments.push_back(std::move(fragment));
      }
    }
    return fragments;
  }

  // Path C: the render cache the plotter kept for the text it resolved.
  ImportStatus cached(const kicad::pcb_file::TypedFootprintText& form, std::uint64_t index,
                      const ClassifiedText& classified, const PlottedText& plotted) {
    const text::PlotterTextItem& item = plotted.item;
    if (!item.cache) {
      note_user_text_limitation(outcome_, form, index,
                                "missing or stale source cache; no geometry synthesized");
      return {};
    }
    const text::RetainedRenderCache& cache = *item.cache;
    if (cache.non_board_frame || cache.not_existing_file_cache || cache.polygons.empty()) {
      note_user_text_limitation(outcome_, form, index,
                                "cache is empty, non-local or not existing-file geometry");
      return {};
    }
    if (cache.text != item.text || cache.knockout != form.knockout ||
        item.knockout != form.knockout || plotted.layer != form.layer) {
      return std::unexpected(KicadImportError::invalid_input(
          "footprint user text cache or layer disagrees with source"));
    }
    if (cache.knockout) {
      if (form.layer == "F.Mask" || form.layer == "B.Mask") {
        note_user_text_limitation(outcome_, form, index,
                                  "knockout mask-text admission is not yet qualified");
        return {};
      }
      if (item.thickness <= 0) {
        note_user_text_limitation(
            outcome_, form, index,
            "knockout with implicit pen policy requires additional source semantics");
        return {};
      }
    }
    auto key = layer_key(form);
    if (!key) return std::unexpected(std::move(key).error());
    std::vector<pcb::authoring::TextFragmentDraft> fragments;
    for (std::size_t i = 0; i < cache.polygons.size(); ++i) {
      std::vector<pcb::bridged_polygon::SourcePolygon> contours;
      for (const std::vector<geom::KernelPoint>& contour : cache.polygons[i]) {
        auto points = text_cache_points_to_canonical(contour, source_.mirror);
        if (!points) return std::unexpected(std::move(points).error());
        contours.push_back(std::move(*points));
      }
      auto regions = pcb::bridged_polygon::build_bridged_polygons(std::move(contours), false);
      if (!regions) return std::unexpected(KicadImportError::invalid_input(regions.error()));
      for (geom::GeomPlanarRegion& region : *regions) {
        pcb::authoring::TextFragmentDraft fragment;
        fragment.geometry = geom::GeomArea2D(std::move(region));
        fragment.metadata = text::evidence_object_to_metadata(JsonValue::object(
            {{"kicad_render_cache_polygon_index", JsonValue::unsigned_integer(i)},
             {"kicad_render_cache_knockout", JsonValue::boolean(cache.knockout)}}));
        fragment.composite = cache.knockout ? gfx::GfxComposite::clear : gfx::GfxComposite::set;
        fragments.push_back(std::move(fragment));
      }
    }
    if (fragments.empty()) {
      note_user_text_limitation(outcome_, form, index,
                                "no usable contours; not an authoritative empty result");
      return {};
    }
    auto origin = plotted_position_to_local(item.x, item.y, source_.mirror);
    if (!origin) return std::unexpected(std::move(origin).error());
    const auto [horizontal, vertical] = text::parse_justify(form.effects.justify);
    auto style = text::validate_text_metrics(item, horizontal, vertical);
    if (!style) return std::unexpected(std::move(style).error());
    text::note_cached_multiline_limitation(outcome_.limitations, item);
    const bool mirror_token = std::find(form.effects.justify.begin(), form.effects.justify.end(),
                                        "mirror") != form.effects.justify.end();
    const double rotation = form.placement.angle - footprint_angle_;

    pcb::authoring::TextRequest request;
    request.binding = classified.binding;
    request.placement = {.anchor = static_cast<pcb::PcbTextFrameAnchor>(3 * vertical + horizontal),
                         .mirrored = source_.mirror != mirror_token,
                         .origin = {origin->x, origin->y},
                         .rot_deg = source_.mirror ? -rotation : rotation};
    request.layout = std::move(style->layout);
    request.style = std::move(style->style);
    const bool alias = classified.alias != FieldAlias::None;
    if (!alias) {
      request.metadata =
          text::evidence_object_to_metadata(text_metadata(form.value, item.text, item.thickness));
      request.native_ctx =
          text::evidence_object_to_metadata(text_native_ctx(form, index, form.knockout, false));
    }
    if (alias) {
      // A field alias's cache belongs to one occurrence, not to the shared definition.
      return std::unexpected(KicadImportError::unsupported_mapping(
          "footprint text occurrence realization is not available yet"));
    }
    auto handle =
        pcb::authoring::add_footprint_text(footprint_, std::move(*key), std::move(request));
    if (!handle) return std::unexpected(KicadImportError::authoring(std::move(handle).error()));
    const std::uint64_t count = fragments.size();
    pcb::authoring::TextRealizationRequest realization;
    realization.gen_key = "kicad.render_cache_text";
    realization.fragments = std::move(fragments);
    realization.generator_version = "kicad-file-render-cache-v1";
    realization.presented_text = cache.text;
    realization.metadata = text::evidence_object_to_metadata(
        JsonValue::object({{"raw_text", JsonValue::string(form.value)},
                           {"resolved_text", JsonValue::string(cache.text)},
                           {"render_cache_source", JsonValue::string("existing_file_cache")},
                           {"render_cache_exact", JsonValue::boolean(cache.exact)},
                           {"source_authoritative", JsonValue::boolean(true)}}));
    realization.native_ctx = text::evidence_object_to_metadata(
        JsonValue::object({{"source_cad", JsonValue::string("kicad")},
                           {"kind", JsonValue::string("fp_text_render_cache")},
                           {"uuid", JsonValue::string(form.uuid.value_or(""))},
                           {"footprint_index", JsonValue::unsigned_integer(form.footprint_index)},
                           {"index", JsonValue::unsigned_integer(index)}}));
    auto attached = pcb::authoring::realize_footprint_text(
        footprint_, *handle, std::move(realization), &footprint_text_fingerprint);
    if (!attached) return std::unexpected(KicadImportError::authoring(std::move(attached).error()));
    ++outcome_.texts;
    ++outcome_.realized_texts;
    outcome_.fragments += count;
    return {};
  }

  // Path S: Newstroke from the plotter's resolved text.
  ImportStatus newstroke(const kicad::pcb_file::TypedFootprintText& form, std::uint64_t index,
                         const PlottedText& plotted) {
    const text::PlotterTextItem& item = plotted.item;
    if (plotted.layer != form.layer) {
      return std::unexpected(
          KicadImportError::invalid_input("footprint Newstroke layer disagrees with source"));
    }
    if (form.render_cache_span || item.cache) {
      note_user_text_limitation(outcome_, form, index,
                                "authored cache is present; native Newstroke must not replace "
                                "existing or stale source geometry");
      return {};
    }
    const bool breaks = form.value.find_first_of("\r\n") != std::string::npos ||
                        item.text.find_first_of("\r\n") != std::string::npos;
    const bool named_face = form.effects.font.face && !blank(*form.effects.font.face);
    if (form.knockout || item.knockout || breaks || item.text.find("${") != std::string::npos ||
        named_face) {
      note_user_text_limitation(
          outcome_, form, index,
          "native footprint Newstroke requires single-line resolved non-knockout stroke-font text");
      return {};
    }
    auto added = newstroke_text(form, index, item);
    if (!added && added.error().kind() == KicadImportError::Kind::UnsupportedMapping) {
      note_user_text_limitation(outcome_, form, index, added.error().text());
      return {};
    }
    return added;
  }

  ImportStatus newstroke_text(const kicad::pcb_file::TypedFootprintText& form, std::uint64_t index,
                              const text::PlotterTextItem& plotted) {
    auto stroke = text_source_with_effects(plotted, form.placement.x, form.placement.y,
                                           form.placement.angle - footprint_angle_, form.effects);
    if (!stroke) return std::unexpected(std::move(stroke).error());
    auto drawn = stroke_text::realize_newstroke_fragments(*stroke, source_.mirror);
    if (!drawn) return std::unexpected(std::move(drawn).error());
    auto key = layer_key(form);
    if (!key) return std::unexpected(std::move(key).error());
    auto origin = plotted_position_to_local(stroke->x, stroke->y, source_.mirror);
    if (!origin) return std::unexpected(std::move(origin).error());
    const double rotation = form.placement.angle - footprint_angle_;
    pcb::authoring::TextRequest request;
    if (form.value.find("${") != std::string::npos) {
      request.binding =
          pcb::PcbSourceSpecialBinding{.expression = form.value, .source_system = "kicad"};
    } else {
      request.binding = pcb::PcbUserTextBinding{form.value};
    }
    request.placement = {
        .anchor = static_cast<pcb::PcbTextFrameAnchor>(3 * stroke->v_justify + stroke->h_justify),
        .mirrored = source_.mirror != stroke->mirror,
        .origin = {origin->x, origin->y},
        .rot_deg = source_.mirror ? -rotation : rotation};
    request.layout = std::move(drawn->style.layout);
    request.style = std::move(drawn->style.style);
    request.metadata = text::evidence_object_to_metadata(
        text_metadata(form.value, stroke->text, stroke->thickness));
    request.native_ctx =
        text::evidence_object_to_metadata(text_native_ctx(form, index, form.knockout, true));
    auto handle =
        pcb::authoring::add_footprint_text(footprint_, std::move(*key), std::move(request));
    if (!handle) return std::unexpected(KicadImportError::authoring(std::move(handle).error()));
    const std::uint64_t count = drawn->fragments.size();
    auto attached = pcb::authoring::realize_footprint_text(
        footprint_, *handle,
        stroke_text::newstroke_realization_source(std::move(drawn->fragments), stroke->text),
        &footprint_text_fingerprint);
    if (!attached) return std::unexpected(KicadImportError::authoring(std::move(attached).error()));
    ++outcome_.texts;
    ++outcome_.realized_texts;
    outcome_.fragments += count;
    return {};
  }

  ImportResult<pcb::PcbLayerKey> layer_key(const kicad::pcb_file::TypedFootprintText& form) {
    auto text = graphics::local_graphic_layer_key(form.layer, source_.mirror, *source_.layers);
    if (!text) return std::unexpected(std::move(text).error());
    auto key = pcb::PcbLayerKey::check_pattern(*text);
    if (!key) return std::unexpected(KicadImportError::invalid_input(key.error()));
    return std::move(*key);
  }

  static ImportResult<text::PlotterTextItem> text_source_with_effects(
      const text::PlotterTextItem& item, double x, double y, double angle,
      const kicad::pcb_file::TypedTextEffects& effects) {
    text::PlotterTextItem out = item;
    auto nx = mm_to_nm(x);
    if (!nx) return std::unexpected(std::move(nx).error());
    auto ny = mm_to_nm(y);
    if (!ny) return std::unexpected(std::move(ny).error());
    out.x = *nx;
    out.y = *ny;
    out.angle = angle;
    const auto [horizontal, vertical] = text::parse_justify(effects.justify);
    out.h_justify = horizontal;
    out.v_justify = vertical;
    out.mirror = std::find(effects.justify.begin(), effects.justify.end(), "mirror") !=
                 effects.justify.end();
    auto sx = mm_to_nm(effects.font.width);
    if (!sx) return std::unexpected(std::move(sx).error());
    auto sy = mm_to_nm(effects.font.height);
    if (!sy) return std::unexpected(std::move(sy).error());
    out.size_x = *sx;
    out.size_y = *sy;
    out.thickness = 0;
    if (effects.font.thickness) {
      auto t = mm_to_nm(*effects.font.thickness);
      if (!t) return std::unexpected(std::move(t).error());
      out.thickness = *t;
    }
    out.bold = effects.font.bold;
    out.italic = effects.font.italic;
    out.face = effects.font.face.value_or("");
    return out;
  }

  pcb::authoring::PcbFootprintBuilder& footprint_;
  const FootprintTextSource& source_;
  std::optional<FootprintPlacement> placement_;
  double footprint_angle_ = 0;
  import_hashmap::TextKeyedMap<PlottedText> index_;
  FootprintTextImportOutcome outcome_;
};

}  // namespace

ImportResult<FootprintTextImportOutcome> import_footprint_texts(
    pcb::authoring::PcbFootprintBuilder& footprint, const FootprintTextSource& source) {
  return TextImport(footprint, source).run();
}

}  // namespace kicad_import::footprint_text
