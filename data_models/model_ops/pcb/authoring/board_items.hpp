#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/model_ops/pcb/authoring/board_text_realization.hpp"
#include "data_models/model_ops/pcb/authoring/context.hpp"
#include "data_models/model_ops/pcb/authoring/validators.hpp"

// The board's routed copper (paths, arcs, regions), its graphic areas and free texts, and the
// texts of footprint definitions with their realizations. Each operation checks its request first
// and only then draws the new record's identity, so a refusal changes nothing.
namespace pcb::authoring {

// The area unchanged when the kernel accepts it; else "invalid copper area" or "invalid graphic
// area".
AuthoringResult<geom::GeomArea2D> check_copper_area(geom::GeomArea2D area);
AuthoringResult<geom::GeomArea2D> check_graphic_area(geom::GeomArea2D area);

struct CopperPathRequest {
  UuidV7 layer{};
  std::optional<UuidV7> net{};
  geom::GeomPath2D path{};
  std::int64_t width_nm = 0;
  std::optional<PcbPrimitiveMaskPastePolicy> mask_paste_policy{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
};

struct CopperArcRequest {
  UuidV7 layer{};
  std::optional<UuidV7> net{};
  geom::GeomArc2D arc{};
  std::int64_t width_nm = 0;
  std::optional<PcbPrimitiveMaskPastePolicy> mask_paste_policy{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
};

struct CopperRegionRequest {
  UuidV7 layer{};
  std::optional<UuidV7> net{};
  geom::GeomArea2D area{};
  std::optional<PcbPrimitiveMaskPastePolicy> mask_paste_policy{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
};

struct GraphicAreaRequest {
  UuidV7 layer{};
  geom::GeomArea2D area{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
};

AuthoringResult<UuidV7> add_copper_path(PcbBoardBuilder& board, CopperPathRequest request);
AuthoringResult<UuidV7> add_copper_arc(PcbBoardBuilder& board, CopperArcRequest request);
AuthoringResult<UuidV7> add_copper_region(PcbBoardBuilder& board, CopperRegionRequest request);
AuthoringResult<UuidV7> add_board_graphic_area(PcbBoardBuilder& board, GraphicAreaRequest request);

struct TextRequest {
  PcbTextBinding binding{};
  PcbPlacement2D placement{};
  GfxTextLayout layout{};
  GfxTextStyle style{};
  std::optional<bool> visible{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
};

// A free board text on a registered layer; the handle is (text, board).
AuthoringResult<AuthoringHandle> bind_board_text(PcbBoardBuilder& board, const UuidV7& layer,
                                                 TextRequest request);

// A text of a footprint definition; its layer key is taken as given. The handle is (text,
// definition).
AuthoringResult<AuthoringHandle> add_footprint_text(PcbFootprintBuilder& footprint,
                                                    PcbLayerKey layer_key, TextRequest request);

// The fingerprint of a footprint text's semantic realization input ("sha256:" and 64 digits),
// given the text, the realization input and the digest of the text's embedded font. The import
// supplies it; it does not fail.
using FootprintTextFingerprint = std::function<std::string(
    const PcbLocalText&, const TextRealizationRequest&, const std::optional<std::string>&)>;

// The digest of the embedded font a style names ("embed://" and a file identity), looked up in
// both lists: nothing for another font or no match, the hash after "sha256:" for one match, and
// "embedded font URI must resolve exactly once in its board/footprint scope" for more.
AuthoringResult<std::optional<std::string>> resolve_embedded_font_uri(
    const GfxTextStyle& style, std::span<const PcbEmbeddedFile> board_files,
    std::span<const PcbEmbeddedFile> footprint_files);

// Adds the realization of a footprint text: one realization per generator, fragments copper on a
// copper key and graphic elsewhere, the input fingerprint only with a presented text.
AuthoringResult<UuidV7> realize_footprint_text(PcbFootprintBuilder& footprint,
                                               const AuthoringHandle& text,
                                               TextRealizationRequest input,
                                               const FootprintTextFingerprint& fingerprint);

}  // namespace pcb::authoring
