#include "data_models/transforms/importers/kicad/pcb/footprint_text.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/render_cache.hpp"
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
      for (const kicad::RenderCachePoint& p : contour) {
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

ImportResult<AdmittedRealization> admit_cache(const kicad::pcb::TypedFootprintText& form,
                                              std::string_view source,
                                              const std::optional<FootprintPlacement>& placement,
                                              bool mirror, const text::PlotterTextItem& item) {
  const kicad::sexpr::ByteSpan span = *form.render_cache_span;
  if (span.end < span.start || span.end > source.size()) {
    return std::unexpected(
        KicadImportError::source_read("owner render-cache range is outside its source at $"));
  }
  auto cache = kicad::read_render_cache(source.substr(span.start, span.end - span.start),
                                        kicad::RenderCacheLimits{});
  if (!cache) {
    return std::unexpected(
        KicadImportError::source_read(cache.error().message + " at " + cache.error().path));
  }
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
    const kicad::pcb::TypedFootprintText& form, std::string_view source,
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
    pcb::authoring::PcbFootprintBuilder& footprint, const kicad::pcb::TypedFootprintText& form,
    pcb::PcbTextBinding binding, std::string_view source,
    const std::optional<FootprintPlacement>& placement, bool mirror,
    const graphics::LocalLayerMap& layers) {
  const kicad::pcb::TypedFont& font = form.effects.font;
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
                                              const kicad::pcb::TypedFootprintText& text,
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
                               const kicad::pcb::TypedFootprintText& form, std::uint64_t index,
                               std::string_view reason) {
  ++outcome.limitation_count;
  outcome.limitations.push_back("Footprint " + std::to_string(form.footprint_index) +
                                " user text " + std::to_string(index) + ": " + std::string(reason) +
                                ".");
}

}  // namespace kicad_import::footprint_text
