#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include "data_models/model_ops/geom/geom_types.hpp"

#include "cad/kicad_tobble/kicad-tobble-core/pcb/padstack_shape.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_iter.hpp"
#include "data_models/transforms/importers/kicad/pcb/pads.hpp"
#include "data_models/transforms/importers/kicad/pcb/units.hpp"

// A pad's solder mask and paste openings per board surface, from its layer membership and the
// margins that fall back from the pad to its footprint and to the board setup.
namespace kicad_import::pads {

namespace {

bool contains(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool contains(std::span<const std::string> names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

ImportStatus check_surface_names(const std::vector<std::string>& normalized) {
  for (const std::string& name : normalized) {
    if (name.size() < 5) continue;
    const bool mask = name.ends_with(".mask");
    const bool paste = name.ends_with(".paste");
    const bool allowed = (mask && (name == "f.mask" || name == "b.mask" || name == "*.mask")) ||
                         (paste && (name == "f.paste" || name == "b.paste" || name == "*.paste"));
    if ((mask || paste) && !allowed) {
      return std::unexpected(
          KicadImportError::unsupported_mapping("pad surface layer selector " + name));
    }
  }
  return {};
}

}  // namespace

ImportResult<std::vector<pcb::PcbPadstackOuterLayer>> pad_outer_layers(
    const kicad::pcb_file::TypedPad& pad, const kicad::pcb_file::TypedFootprint& footprint,
    const std::optional<BoardPasteSetup>& setup, bool mirrored) {
  if (pad.layers.empty() && !(pad.has_layers && pad.kind == "np_thru_hole" && pad.drill)) {
    return std::unexpected(
        KicadImportError::invalid_input("pad surface policy requires source layer membership"));
  }
  std::vector<std::string> normalized;
  import_iter::lowercase_trimmed_names(pad.layers, normalized);
  TARN_TRY_STATUS(check_surface_names(normalized));

  const std::optional<double> mask_margin =
      pad.solder_mask_margin ? pad.solder_mask_margin : footprint.solder_mask_margin;
  std::optional<double> paste_margin_mm =
      pad.solder_paste_margin ? pad.solder_paste_margin : footprint.solder_paste_margin;
  if (!paste_margin_mm && setup) paste_margin_mm = setup->pad_to_paste_clearance;
  std::optional<std::int64_t> paste_margin;
  if (paste_margin_mm) {
    auto converted = mm_to_nm(*paste_margin_mm);
    if (!converted) return std::unexpected(std::move(converted).error());
    paste_margin = *converted;
  }
  std::optional<double> paste_ratio = pad.solder_paste_margin_ratio
                                          ? pad.solder_paste_margin_ratio
                                          : footprint.solder_paste_margin_ratio;
  if (!paste_ratio && setup) paste_ratio = setup->pad_to_paste_clearance_ratio;
  if (paste_ratio && !std::isfinite(*paste_ratio)) {
    return std::unexpected(KicadImportError::invalid_input("nonfinite pad paste margin ratio"));
  }

  std::vector<pcb::PcbPadstackOuterLayer> layers;
  for (const pcb::PcbSurfaceSide side : {pcb::PcbSurfaceSide::top, pcb::PcbSurfaceSide::bottom}) {
    // The top surface takes the source front, the bottom the back; a back-side footprint swaps.
    const bool source_front = (side == pcb::PcbSurfaceSide::top) != mirrored;
    geom::FloatPoint2D size = pad.size;
    if (pad.custom.padstack) {
      auto row = kicad::pcb_file::read_padstack_mode_rows(pad, source_front ? "F.Cu" : "B.Cu");
      if (!row) {
        return std::unexpected(KicadImportError::unsupported_mapping("pad surface geometry: " +
                                                                     row.error().to_string()));
      }
      size = row->size;
    }
    std::optional<std::int64_t> margin;
    if (mask_margin) {
      double m = *mask_margin;
      if (!std::isfinite(m) || !std::isfinite(size.x) || !std::isfinite(size.y)) {
        return std::unexpected(
            KicadImportError::invalid_input("nonfinite pad mask margin or size"));
      }
      const double s = std::min(std::fabs(size.x), std::fabs(size.y));
      if (s > 0) m = std::max(m, -0.5 * s);
      auto converted = mm_to_nm(m);
      if (!converted) return std::unexpected(std::move(converted).error());
      margin = *converted;
    }
    const bool mask =
        contains(normalized, "*.mask") || contains(normalized, source_front ? "f.mask" : "b.mask");
    const bool paste = contains(normalized, "*.paste") ||
                       contains(normalized, source_front ? "f.paste" : "b.paste");
    pcb::PcbPadstackOuterLayer layer;
    layer.side = side;
    if (!mask) {
      layer.mask_mode = pcb::PcbSurfaceMode::tented;
    } else {
      layer.mask_mode = margin ? pcb::PcbSurfaceMode::manual : pcb::PcbSurfaceMode::rules;
      layer.mask_margin_nm = margin;
    }
    layer.paste_mode = paste ? pcb::PcbSurfaceMode::opening : pcb::PcbSurfaceMode::tented;
    if (paste) {
      layer.solder_paste_margin_nm = paste_margin;
      layer.solder_paste_margin_ratio = paste_ratio;
    }
    layers.push_back(std::move(layer));
  }
  return layers;
}

ImportResult<bool> source_layers_implied(const kicad::pcb_file::TypedPad& pad,
                                         const PadstackDraft& draft, bool mirrored,
                                         const BoardCopperLayerTable& table) {
  if (pad.custom.padstack) return false;
  const std::span<const std::string> names = pad.layers;
  if (contains(names, "*.Paste")) return false;
  for (const std::string& name : names) {
    static constexpr std::string_view kImplied[] = {
        "F.Cu", "B.Cu", "*.Cu", "F&B.Cu", "F.Mask", "B.Mask", "*.Mask", "F.Paste", "B.Paste"};
    if (std::find(std::begin(kImplied), std::end(kImplied), name) != std::end(kImplied)) continue;
    if (name.starts_with("In") && name.ends_with(".Cu") &&
        import_hashmap::get_by_str(table, name)) {
      continue;
    }
    return false;
  }
  auto selectors = pad_copper_selectors(names, mirrored, table);
  if (!selectors) return std::unexpected(std::move(selectors).error());
  std::vector<std::string> selector_set = *selectors;
  std::sort(selector_set.begin(), selector_set.end());
  std::vector<std::string> land_keys;
  for (const pcb::PcbPadstackLayer& layer : draft.layers) {
    const std::string& key =
        std::visit([](const auto& entry) -> const std::string& { return entry.layer_key.text(); },
                   layer.as_variant());
    if (key.starts_with("copper.")) land_keys.push_back(key);
  }
  std::sort(land_keys.begin(), land_keys.end());
  land_keys.erase(std::unique(land_keys.begin(), land_keys.end()), land_keys.end());
  if (selector_set != land_keys || selector_set.size() >= 2) return false;

  const pcb::PcbPadstackOuterLayer* top = nullptr;
  const pcb::PcbPadstackOuterLayer* bottom = nullptr;
  for (const pcb::PcbPadstackOuterLayer& layer : draft.outer_layers) {
    if (layer.side == pcb::PcbSurfaceSide::top && !top) top = &layer;
    if (layer.side == pcb::PcbSurfaceSide::bottom && !bottom) bottom = &layer;
  }
  if (!top || !bottom) return false;
  const auto open = [](const std::optional<pcb::PcbSurfaceMode>& mode) {
    return mode != pcb::PcbSurfaceMode::tented;
  };
  if (names.empty())
    return !open(top->mask_mode) && !open(top->paste_mode) && !open(bottom->mask_mode) &&
           !open(bottom->paste_mode);
  const auto surface_matches = [&](const pcb::PcbPadstackOuterLayer& layer, bool front) {
    const bool mask = contains(names, "*.Mask") || contains(names, front ? "F.Mask" : "B.Mask");
    const bool paste = contains(names, front ? "F.Paste" : "B.Paste");
    return open(layer.mask_mode) == mask && open(layer.paste_mode) == paste;
  };
  return surface_matches(*top, !mirrored) && surface_matches(*bottom, mirrored);
}

}  // namespace kicad_import::pads
