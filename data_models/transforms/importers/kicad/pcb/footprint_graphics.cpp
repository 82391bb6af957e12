#include <cstdio>
#include <utility>

#include "data_models/model_ops/geom/semantic/validate_geometry.hpp"
#include "data_models/model_ops/pcb/authoring/board_items.hpp"
#include "data_models/transforms/importers/kicad/pcb/components_stage.hpp"

namespace kicad_import::pad_import {

namespace {

using kicad::pcb::GraphicKind;
using kicad::pcb::KicadPcbGraphic;

bool patterned(const KicadPcbGraphic& graphic) {
  return graphic.stroke_type && *graphic.stroke_type != "default" &&
         *graphic.stroke_type != "solid";
}

std::string debug_point(const std::optional<kicad::pcb::Point2>& point) {
  if (!point) return "None";
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "Some((%.17g, %.17g))", point->x, point->y);
  return buffer;
}

std::string footprint_debug(std::uint64_t index) { return "Some(" + std::to_string(index) + ")"; }

KicadImportError authoring_error(pcb::authoring::BoardAuthoringError error) {
  return KicadImportError::authoring(std::move(error));
}

// A line that its canonical swept path describes fully.
bool plain_line(const KicadPcbGraphic& g, std::span<const graphics::GraphicGeometryItem> pieces) {
  return g.kind == GraphicKind::Line && !g.locked && !patterned(g) && !g.layers && !g.net &&
         !g.radius && !g.solder_mask_margin && pieces.size() == 1 &&
         std::holds_alternative<geom::GeomSweptPath2D>(pieces.front());
}

bool plain_cosmetic(const KicadPcbGraphic& g) {
  if (g.locked || patterned(g) || g.layers || g.net || g.radius || g.solder_mask_margin ||
      g.border || g.text) {
    return false;
  }
  if (g.kind == GraphicKind::Rect || g.kind == GraphicKind::Arc || g.kind == GraphicKind::Circle) {
    return true;
  }
  return g.kind == GraphicKind::Poly && graphics::is_simple_source_polygon(g);
}

}  // namespace

ImportStatus import_footprint_graphics(pcb::authoring::PcbFootprintBuilder& footprint,
                                       const OccurrenceContext& context,
                                       const OccurrenceSource& source) {
  const std::string owner = "footprint:" + source.footprint->library_link;
  const std::string fp_debug = footprint_debug(source.footprint_index);
  std::vector<pcb::PcbImportDiagnostic> diagnostics;
  const auto one = [&](const KicadPcbGraphic& g, std::size_t t) -> ImportStatus {
    if (g.layer == "Edge.Cuts" || g.kind == GraphicKind::Text || g.kind == GraphicKind::TextBox) {
      return ImportStatus();
    }
    const std::string kind(graphics::kind_name(g.kind));
    const std::string context_text =
        "footprint " + fp_debug + " graphic " + kind + " (" + debug_optional(g.uuid) + ")";
    if (!g.layer) {
      return std::unexpected(KicadImportError::located(
          context_text, KicadImportError::invalid_input("graphic layer is absent")));
    }
    const std::string& layer = *g.layer;
    const bool copper = layer.size() >= 3 && layer.ends_with(".Cu");
    if (!copper) {
      auto degenerate = graphics::is_degenerate_cosmetic_polygon(g, source.back_side);
      if (!degenerate) return std::unexpected(std::move(degenerate).error());
      if (*degenerate) {
        diagnostics.push_back(
            graphics::degenerate_cosmetic_polygon_diagnostic(g, "kicad.pcb.fp_poly", owner, layer));
        return ImportStatus();
      }
    }
    auto key_text = graphics::local_graphic_layer_key(layer, source.back_side, *context.layer_map);
    if (!key_text) return std::unexpected(std::move(key_text).error());
    const pcb::PcbLayerKey key = *pcb::PcbLayerKey::check_pattern(*key_text);
    auto pieces = graphics::graphic_kind_geometry(g, source.back_side, nullptr, false);
    if (!pieces) {
      if (!copper && g.kind == GraphicKind::Circle &&
          graphics::is_zero_radius_refusal(pieces.error())) {
        diagnostics.push_back(graphics::degenerate_cosmetic_circle_diagnostic(
            g, "kicad.pcb.fp_circle", owner, layer));
        return ImportStatus();
      }
      if (!copper && g.kind == GraphicKind::Poly) {
        auto filled = graphics::graphic_fill_from_source(g);
        if (!filled) return std::unexpected(std::move(filled).error());
        if (*filled && graphics::is_polygon_boundary_refusal(pieces.error())) {
          diagnostics.push_back(
              graphics::invalid_cosmetic_polygon_diagnostic(g, "kicad.pcb.fp_poly", owner, layer));
          return ImportStatus();
        }
      }
      return std::unexpected(KicadImportError::located(
          "local graphic " + std::to_string(t) + " " + kind + ", UUID " + debug_optional(g.uuid) +
              ", start " + debug_point(g.start) + ", end " + debug_point(g.end),
          std::move(pieces).error()));
    }
    bool plain = plain_line(g, *pieces);
    if (!plain && copper) {
      auto simple = graphics::is_plain_simple_copper_polygon(g, *pieces);
      if (!simple) return std::unexpected(std::move(simple).error());
      plain = *simple;
    } else if (!plain) {
      plain = plain_cosmetic(g);
    }
    graphics::GraphicSourceMaps evidence;
    if (!plain) {
      auto maps = graphics::import_graphic(g, *pieces, t, source.footprint_index,
                                           graphics::GraphicOwner::Footprint, source.back_side);
      if (!maps) return std::unexpected(std::move(maps).error());
      evidence = std::move(*maps);
    }
    pcb::PcbFootprintDefinition& definition = footprint.definition;
    for (graphics::GraphicGeometryItem& piece : *pieces) {
      if (copper) {
        auto* area = std::get_if<geom::GeomArea2D>(&piece);
        if (!area) {
          return std::unexpected(KicadImportError::unsupported_mapping(
              "footprint " + fp_debug + " copper graphic " + kind + " " + debug_optional(g.uuid) +
              ": only filled local copper areas are qualified"));
        }
        if (!pcb::authoring::is_copper_layer_key(key.text())) {
          return std::unexpected(authoring_error(pcb::authoring::BoardAuthoringError::refused(
              "footprint copper region requires a copper layer key")));
        }
        auto region = pcb::authoring::check_copper_area(std::move(*area));
        if (!region) return std::unexpected(authoring_error(std::move(region).error()));
        if (!definition.features) definition.features.emplace();
        definition.features->push_back(
            pcb::PcbLocalCopperRegion{.id = context.allocator->next(),
                                      .layer_key = key,
                                      .metadata = evidence.metadata,
                                      .native_ctx = evidence.native_ctx,
                                      .passthrough = evidence.passthrough,
                                      .region = std::move(*region)});
      } else if (auto* area = std::get_if<geom::GeomArea2D>(&piece)) {
        auto id = pcb::authoring::add_footprint_graphic_area(footprint, key, std::move(*area),
                                                             evidence.metadata, evidence.native_ctx,
                                                             evidence.passthrough);
        if (!id) return std::unexpected(authoring_error(std::move(id).error()));
      } else if (auto* path = std::get_if<geom::GeomSweptPath2D>(&piece)) {
        auto checked = pcb::authoring::validate_graphic_swept_path(
            std::move(*path), key.text().starts_with("copper."));
        if (!checked) return std::unexpected(authoring_error(std::move(checked).error()));
        if (!definition.graphics) definition.graphics.emplace();
        definition.graphics->push_back(
            pcb::PcbLocalGraphicSweptPath{.geom = std::move(*checked),
                                          .id = context.allocator->next(),
                                          .layer_key = key,
                                          .metadata = evidence.metadata,
                                          .native_ctx = evidence.native_ctx,
                                          .passthrough = evidence.passthrough});
      } else {
        const graphics::ArcPiece& arc = std::get<graphics::ArcPiece>(piece);
        const auto refuse = [](std::string_view text) {
          return std::unexpected(
              authoring_error(pcb::authoring::BoardAuthoringError::refused(text)));
        };
        if (arc.width_nm < 0) return refuse("graphic arc stroke width must not be negative");
        if (arc.width_nm == 0 && key.text().starts_with("copper.")) {
          return refuse("graphic arc stroke width must be positive on copper layers");
        }
        if (!geom::semantic::validate_geometry(geom::GeomValue(arc.arc))) {
          return refuse("invalid graphic arc");
        }
        if (!definition.graphics) definition.graphics.emplace();
        definition.graphics->push_back(
            pcb::PcbLocalGraphicArc{.geom = arc.arc,
                                    .id = context.allocator->next(),
                                    .layer_key = key,
                                    .line_width_nm = arc.width_nm,
                                    .metadata = evidence.metadata,
                                    .native_ctx = evidence.native_ctx,
                                    .passthrough = evidence.passthrough});
      }
      ++*context.graphics_counter;
    }
    return ImportStatus();
  };
  for (std::size_t t = 0; t < source.graphics.size(); ++t) {
    const KicadPcbGraphic& g = source.graphics[t];
    if (!g.layers || g.kind == GraphicKind::Text || g.kind == GraphicKind::TextBox) {
      TARN_TRY_STATUS(one(g, t));
      continue;
    }
    auto copies = graphics::graphic_per_listed_layer(g, [&](std::string_view name) {
      return graphics::local_graphic_layer_key(name, source.back_side, *context.layer_map)
          .has_value();
    });
    if (!copies) {
      return std::unexpected(KicadImportError::located(
          "footprint " + fp_debug + " graphic " + std::string(graphics::kind_name(g.kind)) + " (" +
              debug_optional(g.uuid) + ")",
          std::move(copies).error()));
    }
    diagnostics.push_back(graphics::layer_list_split_diagnostic(g, true, owner));
    for (const KicadPcbGraphic& copy : *copies) TARN_TRY_STATUS(one(copy, t));
  }
  for (pcb::PcbImportDiagnostic& diagnostic : diagnostics) {
    context.diagnostics->push_back(std::move(diagnostic));
  }
  return {};
}

}  // namespace kicad_import::pad_import
