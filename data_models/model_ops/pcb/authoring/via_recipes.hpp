#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "data_models/model_ops/pcb/authoring/context.hpp"

// The shared recipe of imported vias (padstack, via stack and via span), the vias placed on it
// and their drilled holes. Vias with equal recipe keys share one padstack, one via stack and one
// span.
namespace pcb::authoring {

// "padstack.p" and the smallest N from 1 that no padstack of the list uses as its key.
std::string next_padstack_key(std::span<const PcbBoardPadstack> padstacks);

// What makes two vias share a recipe.
struct ViaRecipeKey {
  UuidV7 start_layer_ref{};
  UuidV7 stop_layer_ref{};
  std::int64_t land_diameter_nm = 0;
  std::int64_t drill_diameter_nm = 0;
  std::int64_t mask_margin_nm = 0;
  PcbViaSpanCategory category = PcbViaSpanCategory::through;
  PcbHoleProcess process = PcbHoleProcess::mechanical;
  bool tenting_top = false;
  bool tenting_bottom = false;
  bool covering_top = false;
  bool covering_bottom = false;
  bool plugging_top = false;
  bool plugging_bottom = false;
  bool filling = false;
  bool capping = false;
  friend bool operator==(const ViaRecipeKey&, const ViaRecipeKey&) = default;
};

struct ViaRecipeKeyHash {
  std::size_t operator()(const ViaRecipeKey& key) const;
};

struct ViaRecipe {
  UuidV7 board_id{};
  UuidV7 via_stack_id{};
  UuidV7 padstack_id{};
  UuidV7 via_span_id{};
};

// The via records of one board under authoring, with the lookups the via import needs kept in
// step as it appends: padstack keys, via stacks, vias and the primary stackup's spans. Nothing
// else may append these lists while it is in use.
class ViaAuthoring {
 public:
  explicit ViaAuthoring(PcbBoardBuilder& board);

  // Authors a new recipe from its key, its surface policies and treatment (the via's outer layers
  // and treatment as the import decided them): checks drill and land, the span, the lands and the
  // policies, finds or adds the span and appends padstack and via stack.
  AuthoringResult<ViaRecipe> create_recipe(const ViaRecipeKey& key,
                                           std::vector<PcbPadstackOuterLayer> outer_layers,
                                           std::optional<PcbViaTreatment> treatment);

  // Appends a board via on the recipe at the position, with its net and native context; the handle
  // names the via and this board.
  AuthoringResult<AuthoringHandle> place_via(const ViaRecipe& recipe, geom::Coordinate2D position,
                                             const std::optional<UuidV7>& net,
                                             std::optional<JsonMap> native_ctx);

  // Attaches the via's round plated hole of `radius_nm` between its span's endpoints.
  AuthoringStatus attach_hole(const AuthoringHandle& via, const UuidV7& start, const UuidV7& stop,
                              geom::Coordinate2D position, std::int64_t radius_nm,
                              PcbHoleProcess process);

 private:
  void sync();

  PcbBoardBuilder* board_;
  std::size_t indexed_padstacks_ = 0;
  std::unordered_map<UuidV7, std::size_t, UuidHash> via_stacks_;
  std::size_t indexed_via_stacks_ = 0;
  std::unordered_map<UuidV7, std::size_t, UuidHash> vias_;
  std::size_t indexed_vias_ = 0;
  // Span identity to (stackup position, span position), per stackup as far as indexed.
  std::unordered_map<UuidV7, std::pair<std::size_t, std::size_t>, UuidHash> spans_;
  std::vector<std::size_t> indexed_spans_;
  std::unordered_set<std::string> padstack_keys_;
  std::uint64_t next_padstack_number_ = 1;
};

}  // namespace pcb::authoring
