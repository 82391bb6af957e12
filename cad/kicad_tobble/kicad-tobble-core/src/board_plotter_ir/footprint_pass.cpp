#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/footprint_pass.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/header.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/primary/batch.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/primary/primary.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/read_limit_messages.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/render_cache.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/text_cache.hpp"

namespace kicad {
namespace {

KicadSourceError limit(const PlotterLimit& which) { return plot_limit_error(which); }

// The plotter limit behind each limit of a footprint text's render cache, by the path of the
// cache reader's error.
std::string_view plotter_limit_of_cache_path(std::string_view path) {
  if (path == "$") return "max_source_bytes";
  if (path == "$.text") return "max_text_bytes";
  if (path == "$.polygons") return "max_cache_polygons";
  if (path == "$.polygons[*].contours") return "max_cache_contours";
  return "max_input_points";
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  std::uint64_t sum = 0;
  return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<std::uint64_t>::max() : sum;
}

template <class T>
PlotResult<T> reworded(pcb_file::Read<T> read) {
  if (read) return std::move(*read);
  return std::unexpected(reword_read_limit_error(std::move(read).error()));
}

FootprintIdentity identity_of(const pcb_file::TypedFootprint& footprint) {
  return {footprint.reference, footprint.uuid, footprint.library_link};
}

void sort_by_declaration(std::vector<FootprintTextRecord>& records) {
  std::stable_sort(records.begin(), records.end(),
                   [](const FootprintTextRecord& a, const FootprintTextRecord& b) {
                     return a.span.start < b.span.start;
                   });
}

// Points of an installed cache as the footprint texts count them: all contour points plus
// the first contour of each polygon once more.
std::optional<std::uint64_t> footprint_text_points(const TextPlotOp& op) {
  if (!op.cache) return 0;
  std::uint64_t points = 0;
  for (const auto& polygon : op.cache->cache_polygons) {
    for (const auto& contour : polygon) {
      if (__builtin_add_overflow(points, contour.size(), &points)) return std::nullopt;
    }
    if (!polygon.empty() && __builtin_add_overflow(points, polygon.front().size(), &points)) {
      return std::nullopt;
    }
  }
  return points;
}

PlotResult<TextPlotOp> text_op_for(std::string text, const FootprintTextRecord& record) {
  FootprintTextRequest request;
  request.layer = record.layer;
  request.x = record.placement.x;
  request.y = record.placement.y;
  request.angle = record.placement.angle;
  request.effects = record.effects;
  auto attributes = make_footprint_text_attributes(std::move(text), request);
  if (!attributes) return std::unexpected(attributes.error());
  TextPlotOp op;
  op.text = std::move(attributes->text);
  op.color = std::move(attributes->color);
  op.face = std::move(attributes->face);
  op.x_nm = attributes->x_nm;
  op.y_nm = attributes->y_nm;
  op.angle = attributes->angle;
  op.width_nm = attributes->size_b_nm;
  op.height_nm = attributes->size_a_nm;
  op.thickness_nm = attributes->thickness_nm;
  op.italic = attributes->italic != 0;
  op.bold = attributes->bold != 0;
  op.mirror = attributes->mirror != 0;
  op.h_justify = attributes->h_justify;
  op.v_justify = attributes->v_justify;
  return op;
}

}  // namespace

std::string_view footprint_text_source_role(std::string_view name, bool from_property) {
  std::string lower(name);
  for (char& ch : lower) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  if (lower == "value") return "value";
  if (lower == "reference") return "designator";
  return from_property ? "property" : "user";
}

PlotResult<std::vector<CollectedFootprint>> collect_footprint_sources(
    const TypedPcbDocument& document, const BoardPlotterLimits& limits,
    std::vector<KicadSourceError>& issues) {
  std::vector<CollectedFootprint> out;
  if (!family::has(document.selection, family::kFootprints)) return out;
  out.reserve(document.footprints.size());
  for (const auto& entry : document.footprints) {
    auto footprint =
        reworded(pcb_file::read_footprint_form(document.source, entry, document.limits));
    if (!footprint) return std::unexpected(footprint.error());
    out.push_back(CollectedFootprint{std::move(*footprint), {}, {}, {}});
  }
  const std::uint64_t n = out.size();
  std::uint64_t counter = n;
  auto attach = [&](const FootprintTextRecord& record) -> PlotResult<CollectedFootprint*> {
    if (counter >= limits.max_items) return std::unexpected(limit(kItemsLimit));
    if (record.footprint_index >= n) {
      return std::unexpected(
          plot_error("Footprint child refers to an unknown parent", source_kind::kMissingFamilies));
    }
    ++counter;
    return &out[record.footprint_index];
  };
  if (family::has(document.selection, family::kFootprintProperties)) {
    for (const auto& entry : document.footprint_properties) {
      auto record =
          reworded(pcb_file::read_footprint_property_form(document.source, entry, document.limits));
      if (!record) return std::unexpected(record.error());
      auto parent = attach(*record);
      if (!parent) return std::unexpected(parent.error());
      (*parent)->declaration_index.insert_or_assign(
          record->span.start, std::pair{std::string("property"), (*parent)->properties.size()});
      (*parent)->properties.push_back(std::move(*record));
    }
  }
  if (family::has(document.selection, family::kFootprintTexts)) {
    for (const auto& entry : document.footprint_texts) {
      auto record =
          reworded(pcb_file::read_footprint_text_form(document.source, entry, document.limits));
      if (!record) return std::unexpected(record.error());
      auto parent = attach(*record);
      if (!parent) return std::unexpected(parent.error());
      (*parent)->declaration_index.insert_or_assign(
          record->span.start, std::pair{std::string("fp_text"), (*parent)->texts.size()});
      (*parent)->texts.push_back(std::move(*record));
    }
  }
  // The board header is read once for every footprint's primary fields.
  std::int64_t version = 0;
  if (n > 0) {
    auto general = pcb_file::read_pcb_general_settings(document);
    if (!general) return std::unexpected(std::move(general).error());
    version = general->version;
  }
  for (std::uint64_t index = 0; index < n; ++index) {
    CollectedFootprint& collected = out[index];
    auto batch = pcb_file::primary::batch::read_primary_fields(document, index, version,
                                                               collected.footprint);
    if (!batch) return std::unexpected(std::move(batch).error());
    auto effective = [&](const char* name) -> std::optional<std::string> {
      auto it = batch->raw_values.find(name);
      if (it == batch->raw_values.end()) return std::nullopt;
      return it->second;
    };
    collected.footprint.reference = effective("Reference");
    collected.footprint.value = effective("Value");
    std::vector<FootprintTextRecord> primary;
    for (auto& slot : batch->slots) {
      if (!slot.outcome) {
        KicadSourceError problem = slot.outcome.error();
        if (!problem.location && problem.stage == source_stage::kSemantic &&
            problem.kind == source_kind::kInvalidValue) {
          problem.snippet = slot.role;
          issues.push_back(std::move(problem));
          continue;
        }
        return std::unexpected(std::move(problem));
      }
      if (*slot.outcome) primary.push_back(std::move(**slot.outcome));
    }
    std::vector<FootprintTextRecord> kept;
    for (auto& property : collected.properties) {
      auto role = pcb_file::primary::classify_primary_field_name(property.name, batch->version);
      if (!role) return std::unexpected(std::move(role).error());
      if (!*role) kept.push_back(std::move(property));
    }
    collected.properties = std::move(kept);
    std::erase_if(collected.texts, [](const FootprintTextRecord& text) {
      return text.name == "reference" || text.name == "value";
    });
    for (auto& reading : primary) {
      auto it = collected.declaration_index.find(reading.span.start);
      const bool legacy = it != collected.declaration_index.end() && it->second.first == "fp_text";
      if (!legacy) {
        collected.properties.push_back(std::move(reading));
      } else if (reading.placement_complete) {
        reading.name = reading.name == "Reference" ? "reference" : "value";
        collected.texts.push_back(std::move(reading));
      }
    }
    sort_by_declaration(collected.properties);
    sort_by_declaration(collected.texts);
  }
  return out;
}

PlotResult<void> build_footprint_text_geometry(TextPlotOp& op, const FootprintTextRecord& record,
                                               bool knockout, const FootprintPlotContext& context,
                                               const BoardPlotterBudget& budget) {
  const BoardPlotterLimits& limits = context.limits;
  if (record.render_cache_span) {
    const auto span = *record.render_cache_span;
    if (span.end < span.start || span.end > context.source.size()) {
      return std::unexpected(plot_error("footprint render-cache range is outside its source",
                                        source_kind::kMissingFamilies));
    }
    const RenderCacheLimits cache_limits{limits.max_source_bytes, limits.max_text_bytes,
                                         limits.max_cache_polygons, limits.max_cache_contours,
                                         limits.max_input_points};
    auto cache =
        read_render_cache(context.source.substr(span.start, span.end - span.start), cache_limits);
    if (!cache) {
      if (cache.error().kind == RenderCacheErrorKind::LimitExceeded) {
        return std::unexpected(plot_limit_error(cache.error().message,
                                                plotter_limit_of_cache_path(cache.error().path)));
      }
      return {};  // an unreadable cache is ignored, knockout included
    }
    BoardTextCache converted;
    converted.text = std::move(cache->text);
    converted.angle = cache->angle;
    converted.polygons = std::move(cache->polygons);
    bool usable = *converted.text == op.text;
    if (usable && !(op.text.empty() && converted.polygons.empty())) {
      usable = !converted.polygons.empty();
      for (const auto& polygon : converted.polygons) {
        if (polygon.empty()) usable = false;
        for (const auto& contour : polygon) {
          if (contour.size() < 3) usable = false;
        }
      }
    }
    if (usable) {
      std::uint64_t reserve = 0;
      if (__builtin_mul_overflow(static_cast<std::uint64_t>(op.text.size()), 2, &reserve) ||
          __builtin_add_overflow(reserve, budget.text_bytes_used, &reserve) ||
          reserve > budget.max_text_bytes) {
        return std::unexpected(limit(kTextBytesLimit));
      }
      if (budget.points_used > budget.max_points) return std::unexpected(limit(kPointsLimit));
      auto installed = install_footprint_text_cache(
          op, std::move(converted), false, budget.max_points - budget.points_used, knockout, true,
          PlotPlacement{context.x_nm, context.y_nm, context.rotation_deg});
      if (!installed) return installed;
    }
  }
  if (!knockout) return {};
  const double half_thickness = record.effects.font.thickness.value_or(0) * 0.5;
  const double ninth = record.effects.font.width / 9;
  double margin = std::isnan(half_thickness) ? ninth
                  : std::isnan(ninth)        ? half_thickness
                                             : std::max(half_thickness, ninth);
  const double scaled = margin * 1e6;
  if (!std::isfinite(scaled) || std::fabs(scaled) > kPlotSafeInteger) {
    return std::unexpected(plot_error(kCoordinateRangeMessage, source_kind::kInvalidValue));
  }
  if (budget.points_used > budget.max_points) return std::unexpected(limit(kPointsLimit));
  return apply_text_knockout(op, static_cast<std::int64_t>(std::nearbyint(scaled)),
                             budget.max_points - budget.points_used, limits.max_cache_contours);
}

PlotResult<void> emit_footprint_text_item(const FootprintIdentity& footprint,
                                          const FootprintTextSource& source, TextPlotOp op,
                                          BoardPlotterBudget& budget,
                                          std::vector<FootprintPlotItem>& items) {
  FootprintItemMeta meta = build_footprint_item_meta(footprint, source);
  auto points = footprint_text_points(op);
  if (!points) return std::unexpected(limit(kPointsLimit));
  if (budget.operations_used >= budget.max_operations) {
    return std::unexpected(limit(kOperationsLimit));
  }
  std::uint64_t total_points = 0;
  if (__builtin_add_overflow(budget.points_used, *points, &total_points) ||
      total_points > budget.max_points) {
    return std::unexpected(limit(kPointsLimit));
  }
  std::uint64_t bytes = op.text.size();
  if (op.cache) bytes = saturating_add(bytes, op.cache->cache_text.size());
  budget.text_bytes_used = saturating_add(budget.text_bytes_used, bytes);
  if (budget.text_bytes_used > budget.max_text_bytes) {
    return std::unexpected(limit(kTextBytesLimit));
  }
  auto charged = charge_item_metadata(meta, budget);
  if (!charged) return charged;
  items.push_back(FootprintPlotItem{std::move(meta), std::move(op)});
  budget.operations_used = saturating_add(budget.operations_used, 1);
  budget.points_used = saturating_add(budget.points_used, *points);
  return {};
}

PlotResult<void> plot_footprint_fields(const CollectedFootprint& footprint,
                                       const FootprintPlotContext& context,
                                       BoardPlotterBudget& budget,
                                       std::vector<FootprintPlotItem>& items) {
  std::vector<const FootprintTextRecord*> order;
  for (const char* name : {"Reference", "Value"}) {
    auto it = std::find_if(footprint.properties.begin(), footprint.properties.end(),
                           [&](const FootprintTextRecord& p) { return p.name == name; });
    if (it != footprint.properties.end()) order.push_back(&*it);
  }
  for (const auto& property : footprint.properties) {
    if (property.name != "Reference" && property.name != "Value") order.push_back(&property);
  }
  const FootprintIdentity identity = identity_of(footprint.footprint);
  std::uint64_t ordinal = 0;
  for (const FootprintTextRecord* property : order) {
    const std::uint64_t this_ordinal = ordinal++;
    auto declared = footprint.declaration_index.find(property->span.start);
    const std::string kind =
        declared != footprint.declaration_index.end() ? declared->second.first : "property";
    if (property->hide || property->value.empty() || !property->placement_complete) continue;
    std::string text = property->value;
    if (property->render_cache_span || property->effects.font.face) {
      if (budget.text_bytes_used > budget.max_text_bytes) {
        return std::unexpected(limit(kTextBytesLimit));
      }
      auto expanded = expand_text_variables(text, *context.variables, nullptr,
                                            budget.max_text_bytes - budget.text_bytes_used);
      if (!expanded) return std::unexpected(expanded.error());
      text = std::move(*expanded);
    }
    auto op = text_op_for(std::move(text), *property);
    if (!op) return std::unexpected(op.error());
    auto geometry =
        build_footprint_text_geometry(*op, *property, property->knockout, context, budget);
    if (!geometry) return geometry;
    FootprintTextSource source;
    source.source_role = std::string(footprint_text_source_role(property->name, true));
    source.property_name = property->name;
    source.source_form = kind;
    source.item_kind = "footprint-text";
    source.label = property->name;
    source.layer = property->layer;
    source.owner = property->uuid;
    source.ordinal = this_ordinal;
    auto emitted = emit_footprint_text_item(identity, source, std::move(*op), budget, items);
    if (!emitted) return emitted;
  }
  return {};
}

PlotResult<void> plot_footprint_texts(const CollectedFootprint& footprint,
                                      const FootprintPlotContext& context,
                                      BoardPlotterBudget& budget,
                                      std::vector<FootprintPlotItem>& items) {
  const FootprintIdentity identity = identity_of(footprint.footprint);
  for (const auto& text : footprint.texts) {
    auto declared = footprint.declaration_index.find(text.span.start);
    const std::uint64_t index =
        declared != footprint.declaration_index.end() ? declared->second.second : 0;
    if (text.hide) continue;
    std::string selected = text.value;
    auto pick = [&](const char* exact, const char* upper) {
      if (auto value = lookup_text_variable(*context.variables, exact)) {
        selected = std::string(*value);
      } else if (auto fallback = lookup_text_variable(*context.variables, upper)) {
        selected = std::string(*fallback);
      }
    };
    if (text.name == "reference") pick("Reference", "REFERENCE");
    if (text.name == "value") pick("Value", "VALUE");
    if (budget.text_bytes_used > budget.max_text_bytes) {
      return std::unexpected(limit(kTextBytesLimit));
    }
    if (selected == "%R") selected = "${REFERENCE}";
    if (selected == "%V") selected = "${VALUE}";
    auto expanded = expand_text_variables(selected, *context.variables, nullptr,
                                          budget.max_text_bytes - budget.text_bytes_used);
    if (!expanded) return std::unexpected(expanded.error());
    if (expanded->empty()) continue;
    auto op = text_op_for(std::move(*expanded), text);
    if (!op) return std::unexpected(op.error());
    auto geometry = build_footprint_text_geometry(*op, text, text.knockout, context, budget);
    if (!geometry) return geometry;
    FootprintTextSource source;
    source.source_role = std::string(footprint_text_source_role(text.name, false));
    source.text_kind = text.name;
    source.source_form = "fp_text";
    source.item_kind = "footprint-text";
    source.label =
        text.name.empty() ? std::to_string(index) : text.name + ":" + std::to_string(index);
    source.layer = text.layer;
    source.owner = text.uuid;
    source.ordinal = index;
    auto emitted = emit_footprint_text_item(identity, source, std::move(*op), budget, items);
    if (!emitted) return emitted;
  }
  return {};
}

PlotResult<FootprintPlotEntry> plot_footprint(const FootprintPassContext& context,
                                              const CollectedFootprint& collected,
                                              BoardPlotterBudget& budget) {
  const pcb_file::TypedFootprint& footprint = collected.footprint;
  const double angle = footprint.at_angle.value_or(0);
  if (!std::isfinite(angle)) {
    return std::unexpected(plot_error("footprint placement angle", source_kind::kMissingFamilies));
  }
  auto x = mm_to_plot_nm_or(footprint.at_x.value_or(0));
  if (!x) return std::unexpected(x.error());
  auto y = mm_to_plot_nm_or(footprint.at_y.value_or(0));
  if (!y) return std::unexpected(y.error());

  std::uint64_t bytes = 0;
  bool overflow = false;
  auto add = [&](std::uint64_t n) { overflow |= __builtin_add_overflow(bytes, n, &bytes); };
  add(footprint.reference ? footprint.reference->size() : 0);
  add(footprint.value ? footprint.value->size() : 0);
  add(footprint.layer ? footprint.layer->size() : 4);
  add(footprint.library_link.size());
  add(footprint.uuid ? footprint.uuid->size() : 0);
  add(footprint.descr.size());
  add(footprint.tags.size());
  for (const auto& attribute : footprint.attr) add(attribute.size());
  if (overflow) return std::unexpected(limit(kMetadataBytesLimit));
  auto charged = budget.charge_metadata_bytes(bytes);
  if (!charged) return std::unexpected(charged.error());

  std::vector<FootprintPropertyText> properties;
  for (const auto& property : collected.properties) {
    properties.push_back({property.name, property.value});
  }
  const TextVariableMap variables =
      build_footprint_text_variables(properties, footprint.reference, footprint.value);
  FootprintPlotContext plot_context{context.source, &collected,    &variables, *x, *y,
                                    angle,          context.limits};

  FootprintPlotEntry entry;
  auto fields = plot_footprint_fields(collected, plot_context, budget, entry.items);
  if (!fields) return std::unexpected(fields.error());
  auto texts = plot_footprint_texts(collected, plot_context, budget, entry.items);
  if (!texts) return std::unexpected(texts.error());
  entry.uuid = footprint.uuid.value_or(std::string());
  entry.library_link = footprint.library_link;
  entry.reference = footprint.reference.value_or(std::string());
  entry.value = footprint.value.value_or(std::string());
  entry.layer = footprint.layer.value_or(std::string("F.Cu"));
  entry.descr = footprint.descr;
  entry.tags = footprint.tags;
  entry.attributes = footprint.attr;
  entry.x_nm = *x;
  entry.y_nm = *y;
  entry.rotation_deg = angle;
  entry.locked = footprint.locked;
  return entry;
}

PlotResult<std::vector<PlottedItem>> plot_footprints(const FootprintPassContext& context,
                                                     BoardPlotterBudget& budget,
                                                     std::vector<KicadSourceError>& issues) {
  auto collected = collect_footprint_sources(*context.document, context.limits, issues);
  if (!collected) return std::unexpected(collected.error());
  std::vector<PlottedItem> out;
  out.reserve(collected->size());
  for (const auto& footprint : *collected) {
    auto entry = plot_footprint(context, footprint, budget);
    if (!entry) return std::unexpected(entry.error());
    out.push_back(PlottedItem{std::move(*entry)});
  }
  return out;
}

}  // namespace kicad
