#pragma once

#include <string>
#include <vector>

#include "data_models/model_ops/pcb/authoring/context.hpp"

// A small board under authoring for the authoring tests: `copper` copper layers in a primary
// stackup with a dielectric between each pair, one silkscreen layer outside the stackup, and the
// nets named.
namespace pcb::authoring::testing_board {

struct Board {
  UuidV7Allocator allocator;
  std::vector<UuidV7> copper;  // physical order, top first
  UuidV7 silkscreen{};
  std::vector<UuidV7> nets;
  std::optional<PcbBoardBuilder> builder;

  PcbBoardBuilder& b() { return *builder; }
  PcbStackup& stackup() { return builder->board.construction.stackup_registry->front(); }
};

inline std::string copper_key(std::size_t i, std::size_t count) {
  if (i == 0) return "copper.top";
  if (i + 1 == count) return "copper.bottom";
  return "copper.inner." + std::to_string(i);
}

inline void make_board(Board& board, std::size_t copper_count,
                       const std::vector<std::string>& net_names = {}) {
  PcbBoard pcb;
  pcb.id = board.allocator.next();
  PcbConstruction& c = pcb.construction;
  c.layer_registry.emplace();
  c.layer_pairs.emplace();
  c.materials_registry.emplace();
  c.stackup_registry.emplace(1);
  PcbStackup& stackup = c.stackup_registry->front();
  stackup.id = board.allocator.next();
  stackup.stackup_key = "stackup.main";
  stackup.layers.emplace();
  c.primary_stackup_key = "stackup.main";
  c.profile = PcbNullableProfile(PcbProfile{.id = board.allocator.next()});
  for (std::size_t i = 0; i < copper_count; ++i) {
    PcbLayerDefinition layer{.family = PcbLayerFamily::copper,
                             .id = board.allocator.next(),
                             .layer_key = *PcbLayerKey::check_pattern(copper_key(i, copper_count))};
    board.copper.push_back(layer.id);
    c.layer_registry->push_back(layer);
    if (i > 0) stackup.layers->push_back({.id = board.allocator.next(), .role = "dielectric"});
    stackup.layers->push_back({.id = board.allocator.next(), .layer_ref = layer.id});
  }
  PcbLayerDefinition silk{.family = PcbLayerFamily::silkscreen,
                          .id = board.allocator.next(),
                          .layer_key = *PcbLayerKey::check_pattern("silkscreen.top")};
  board.silkscreen = silk.id;
  c.layer_registry->push_back(silk);
  if (!net_names.empty()) pcb.nets.emplace();
  for (const std::string& name : net_names) {
    pcb.nets->push_back({.id = board.allocator.next(), .name = name});
    board.nets.push_back(pcb.nets->back().id);
  }
  const UuidV7 top = board.copper.front();
  const UuidV7 bottom = board.copper.back();
  board.builder.emplace(std::move(pcb), top, bottom, board.allocator);
}

}  // namespace pcb::authoring::testing_board
