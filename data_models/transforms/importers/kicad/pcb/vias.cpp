#include "data_models/transforms/importers/kicad/pcb/vias.hpp"

#include <charconv>
#include <set>
#include <unordered_map>
#include <utility>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/header.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/source_error.hpp"
#include "data_models/model_ops/pcb/authoring/via_recipes.hpp"
#include "data_models/transforms/importers/kicad/pcb/units.hpp"
#include "data_models/transforms/importers/kicad/pcb/via_span.hpp"
#include "data_models/transforms/importers/kicad/pcb/via_treatment.hpp"

namespace kicad_import::vias {

namespace {

using pcb::UuidV7;

KicadImportError unsupported(std::string text) {
  return KicadImportError::unsupported_mapping(std::move(text));
}

// The shortest decimal that reads back to the same double, without exponent.
std::string plain_decimal(double value) {
  char buffer[400];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, result.ptr);
}

// The copper layers of the primary stackup in physical order.
ImportResult<std::vector<UuidV7>> physical_copper_order(const pcb::PcbConstruction& construction) {
  const pcb::PcbStackup* primary = nullptr;
  if (construction.stackup_registry) {
    const auto& registry = *construction.stackup_registry;
    if (construction.primary_stackup_key) {
      for (const pcb::PcbStackup& stackup : registry) {
        if (stackup.stackup_key == construction.primary_stackup_key) {
          primary = &stackup;
          break;
        }
      }
    } else if (registry.size() == 1) {
      primary = &registry.front();
    }
  }
  if (!primary)
    return std::unexpected(unsupported("via spans require the resolved primary stackup"));
  std::unordered_map<UuidV7, bool, pcb::authoring::UuidHash> copper;
  if (construction.layer_registry) {
    for (const pcb::PcbLayerDefinition& layer : *construction.layer_registry) {
      copper.emplace(layer.id, pcb::authoring::layer_counts_as_copper(layer));
    }
  }
  std::vector<UuidV7> order;
  if (!primary->layers) return order;
  for (const pcb::PcbStackupLayer& layer : *primary->layers) {
    if (!layer.layer_ref) continue;
    const auto found = copper.find(*layer.layer_ref);
    if (found != copper.end() && found->second) order.push_back(*layer.layer_ref);
  }
  return order;
}

// The value of a tenting side: the via's own when given, else the board default.
bool tent_value(const std::optional<kicad::pcb_file::TypedViaTreatment>& tenting, bool front,
                bool board_default) {
  if (!tenting) return board_default;
  const std::optional<bool>& side = front ? tenting->front : tenting->back;
  return side ? *side : board_default;
}

bool said_yes(const std::optional<kicad::pcb_file::TypedViaTreatment>& form, bool front) {
  return form && (front ? form->front : form->back) == true;
}

}  // namespace

std::optional<std::array<std::uint8_t, 16>> parse_any_uuid(std::string_view text) {
  if (text.starts_with("urn:uuid:")) {
    text.remove_prefix(9);
    if (text.size() != 36) return std::nullopt;
  } else if (text.size() == 38) {
    if (text.front() != '{' || text.back() != '}') return std::nullopt;
    text = text.substr(1, 36);
  }
  const bool hyphenated = text.size() == 36;
  if (!hyphenated && text.size() != 32) return std::nullopt;
  std::array<std::uint8_t, 16> bytes{};
  std::size_t nibble = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (hyphenated && (i == 8 || i == 13 || i == 18 || i == 23)) {
      if (c != '-') return std::nullopt;
      continue;
    }
    int value = -1;
    if (c >= '0' && c <= '9') value = c - '0';
    if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
    if (value < 0) return std::nullopt;
    bytes[nibble / 2] = static_cast<std::uint8_t>(bytes[nibble / 2] * 16 + value);
    ++nibble;
  }
  return bytes;
}

ImportResult<ViaImport> import_vias(pcb::authoring::PcbBoardBuilder& board,
                                    const pad_import::SourceFacts& facts,
                                    const import_hashmap::TextKeyedMap<UuidV7>& layers,
                                    const pad_import::AffectedLayerMap& affected,
                                    const NetMaps& nets) {
  auto setup = kicad::pcb_file::read_board_setup(facts.document);
  if (!setup) return std::unexpected(KicadImportError::from_source_error(std::move(setup).error()));
  const bool tent_front_default = *setup && (*setup)->tenting_front;
  const bool tent_back_default = *setup && (*setup)->tenting_back;
  auto mask_margin = mm_to_nm(facts.general.pad_to_mask_clearance);
  if (!mask_margin) return std::unexpected(std::move(mask_margin).error());

  ViaImport result;
  std::set<std::array<std::uint8_t, 16>> qualified;
  for (const kicad::pcb_file::TypedVia& via : facts.vias) {
    if (!via.uuid) continue;
    const auto parsed = parse_any_uuid(*via.uuid);
    if (!parsed) continue;
    if (!qualified.insert(*parsed).second) {
      return std::unexpected(
          KicadImportError::invalid_input("duplicate qualified source via UUID"));
    }
  }
  if (!qualified.empty()) {
    result.limitations.emplace_back(
        "Qualified source via UUIDs remain acquisition addresses in the original source and "
        "operation diagnostics; canonical via identities and emitted source identities are "
        "generated independently.");
  }
  auto order = physical_copper_order(board.board.construction);
  if (!order) return std::unexpected(std::move(order).error());

  pcb::authoring::ViaAuthoring authoring(board);
  std::unordered_map<pcb::authoring::ViaRecipeKey, pcb::authoring::ViaRecipe,
                     pcb::authoring::ViaRecipeKeyHash>
      recipes;
  for (std::size_t i = 0; i < facts.vias.size(); ++i) {
    const kicad::pcb_file::TypedVia& via = facts.vias[i];
    if (via.padstack) {
      return std::unexpected(
          unsupported("per-layer source via-stack mapping is not implemented yet"));
    }
    if (via.layers.size() != 2) {
      return std::unexpected(unsupported("via requires two source span endpoints"));
    }
    const UuidV7* start = import_hashmap::get_by_string(layers, via.layers[0]);
    if (!start) return std::unexpected(unsupported("via span start layer absent"));
    const UuidV7* stop = import_hashmap::get_by_string(layers, via.layers[1]);
    if (!stop) return std::unexpected(unsupported("via span stop layer absent"));
    auto category = via_span_category(via.via_type, *order, *start, *stop);
    if (!category) return std::unexpected(std::move(category).error());
    const pcb::PcbHoleProcess process = via.via_type == "micro" ? pcb::PcbHoleProcess::unspecified
                                                                : pcb::PcbHoleProcess::mechanical;
    if (via.backdrill || via.tertiary_drill || via.front_post_machining ||
        via.back_post_machining) {
      return std::unexpected(unsupported("advanced-machining vias"));
    }
    if (via.free) {
      result.limitations.push_back("via " + debug_optional(via.uuid) + " at (" +
                                   plain_decimal(via.at.x) + ", " + plain_decimal(via.at.y) +
                                   ") mm: geometry and current net mapped; KiCad free-via editor "
                                   "net-update policy is not represented in PCB A0");
    }
    const SurfaceReach reach{*start == order->front() || *stop == order->front(),
                             *start == order->back() || *stop == order->back()};
    auto land = mm_to_nm(via.size);
    if (!land) return std::unexpected(std::move(land).error());
    auto drill = mm_to_nm(via.drill);
    if (!drill) return std::unexpected(std::move(drill).error());

    ViaTreatmentFlags flags;
    flags.tenting_top = reach.top && tent_value(via.tenting, true, tent_front_default);
    flags.tenting_bottom = reach.bottom && tent_value(via.tenting, false, tent_back_default);
    flags.covering_top = reach.top && said_yes(via.covering, true);
    flags.covering_bottom = reach.bottom && said_yes(via.covering, false);
    flags.plugging_top = reach.top && said_yes(via.plugging, true);
    flags.plugging_bottom = reach.bottom && said_yes(via.plugging, false);
    flags.filling = via.filling == true;
    flags.capping = reach.top && reach.bottom && via.capping == true;
    flags.mask_margin_nm = *mask_margin;
    if (auto diagnostic = non_surface_treatment_diagnostic(via, i, reach)) {
      result.diagnostics.push_back(std::move(*diagnostic));
    }

    const pcb::authoring::ViaRecipeKey key{.start_layer_ref = *start,
                                           .stop_layer_ref = *stop,
                                           .land_diameter_nm = *land,
                                           .drill_diameter_nm = *drill,
                                           .mask_margin_nm = flags.mask_margin_nm,
                                           .category = *category,
                                           .process = process,
                                           .tenting_top = flags.tenting_top,
                                           .tenting_bottom = flags.tenting_bottom,
                                           .covering_top = flags.covering_top,
                                           .covering_bottom = flags.covering_bottom,
                                           .plugging_top = flags.plugging_top,
                                           .plugging_bottom = flags.plugging_bottom,
                                           .filling = flags.filling,
                                           .capping = flags.capping};
    auto found = recipes.find(key);
    if (found == recipes.end()) {
      ViaSurfaceTreatment surface = via_surface_treatment(flags, reach);
      auto recipe = authoring.create_recipe(key, std::move(surface.outer_layers),
                                            std::move(surface.treatment));
      if (!recipe) return std::unexpected(KicadImportError::authoring(std::move(recipe).error()));
      found = recipes.emplace(key, *recipe).first;
    }

    auto position = mm_point_to_nm(via.at);
    if (!position) return std::unexpected(std::move(position).error());
    pcb::JsonMap native_ctx{{"source_cad", base::JsonValue::string("kicad")}};
    if (via.uuid && !parse_any_uuid(*via.uuid)) {
      native_ctx.emplace("uuid", base::JsonValue::string(*via.uuid));
      result.limitations.push_back(
          "Via source identity " + kicad::quote_snippet(*via.uuid) +
          " is not a qualified UUID; its existing source archive and source-export validation "
          "remain unchanged. No legacy timestamp or source-version interpretation was inferred.");
    }
    if (via.via_type) native_ctx.emplace("via_type", base::JsonValue::string(*via.via_type));
    if (via.remove_unused_layers == false) {
      native_ctx.emplace("remove_unused_layers", base::JsonValue::boolean(false));
    }
    if (via.start_end_only == false) {
      native_ctx.emplace("start_end_only", base::JsonValue::boolean(false));
    }
    auto net = resolve_item_net(via.net, nets);
    if (!net) return std::unexpected(std::move(net).error());
    const geom::Coordinate2D at{position->x, position->y};
    auto placed = authoring.place_via(found->second, at, *net, std::move(native_ctx));
    if (!placed) return std::unexpected(KicadImportError::authoring(std::move(placed).error()));

    if (via.uuid) {
      if (const auto names = affected.find(*via.uuid); names != affected.end()) {
        std::vector<UuidV7> refs;
        refs.reserve(names->second.size());
        for (const std::string& name : names->second) {
          const UuidV7* ref = import_hashmap::get_by_string(layers, name);
          if (!ref) {
            return std::unexpected(KicadImportError::invalid_input("resolved via copper layer " +
                                                                   kicad::quote_snippet(name) +
                                                                   " is absent from construction"));
          }
          refs.push_back(*ref);
        }
        result.land_presence_requests.push_back({.kind = pcb::authoring::LandPresenceKind::Via,
                                                 .layer_refs = std::move(refs),
                                                 .member_ref = placed->id});
      }
    }
    auto radius = mm_to_nm(via.drill / 2.0);
    if (!radius) return std::unexpected(std::move(radius).error());
    auto hole = authoring.attach_hole(*placed, *start, *stop, at, *radius, process);
    if (!hole) return std::unexpected(KicadImportError::authoring(std::move(hole).error()));
    result.receipts.push_back({.source_uuid = via.uuid,
                               .source_index = static_cast<std::int64_t>(i),
                               .source_start = static_cast<std::int64_t>(via.span.start),
                               .source_end = static_cast<std::int64_t>(via.span.end),
                               .member_ref = placed->id});
    ++result.count;
  }
  return result;
}

}  // namespace kicad_import::vias
