#pragma once

// Small records and identities shared by the board contract's tests.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"

namespace pcb::test_records {

// A list made by moving its elements in. A braced list would copy each element, and make every test
// unit compile the copy of each record it holds.
template <class T, class... More>
std::vector<T> list_of(T first, More... more) {
  std::vector<T> list;
  list.reserve(1 + sizeof...(More));
  list.push_back(std::move(first));
  (list.push_back(std::move(more)), ...);
  return list;
}

inline UuidV7 uuid(std::uint8_t n) {
  UuidV7 id;
  id.bytes = {0x01, 0x8f, 0x00, 0x00, 0x00, 0x00, 0x70, 0x00, 0x80, 0, 0, 0, 0, 0, 0, n};
  return id;
}
// The text form of uuid(n).
inline std::string id_text(std::uint8_t n) {
  static constexpr char kHex[] = "0123456789abcdef";
  return std::string("\"018f0000-0000-7000-8000-0000000000") + kHex[n >> 4] + kHex[n & 15] + "\"";
}

template <class K>
K key(std::string_view text) {
  return K::check_pattern(text).value();
}

inline geom::GeomRectangle2D rect() { return {.center = {0, 0}, .height = 20, .width = 10}; }
inline constexpr const char* kRect =
    R"({"center":{"x":0,"y":0},"height":20,"type":"geom.rect2d","width":10})";

inline geom::GeomSweptPath2D sweep() {
  return {.path = {.points = {{0, 0}, {5, 0}}, .segs = {geom::GeomPathSegmentLine{}}}, .width = 2};
}
inline constexpr const char* kSweep =
    R"({"cap":"round","join":"round","path":{"points":[[0,0],[5,0]],"segs":[{"kind":"line"}],"type":"geom.path2d"},"type":"geom.sweep2d","width":2})";

// A small board holding a text with escapes, a number held as its text, negative zero, a layer,
// a net, a component and a copper path.
inline PcbBoard sample_board() {
  PcbBoard board{.id = uuid(1)};
  board.provenance = PcbBoardProvenance{.source_tool = "tab\there \x1f"};
  board.nets = list_of<PcbNet>(PcbNet{.id = uuid(2), .name = "GND"});
  board.construction.layer_registry = list_of<PcbLayerDefinition>(PcbLayerDefinition{
      .id = uuid(3), .layer_key = PcbLayerKey::check_pattern("copper.top").value()});
  PcbComponent component{.id = uuid(4), .placement_side = PcbLayerSide::top, .rotation = -0.0};
  component.metadata = JsonMap{{"value", JsonValue::number_text("1.50")}};
  board.components = list_of<PcbComponent>(std::move(component));
  board.features = list_of<PcbBoardFeature>(PcbBoardCopperPath{
      .geom = {.path = {.points = {{0, 0}, {1000000, -5}}, .segs = {geom::GeomPathSegmentLine{}}},
               .width = 150000},
      .id = uuid(5),
      .layer_ref = uuid(3),
      .net_ref = uuid(2)});
  return board;
}

// The smallest board text with `members` in front of its required members.
inline std::string board(std::string_view members) {
  constexpr std::string_view kRequired =
      R"("construction":{"type":"pcb.construction","version":"a0"},"id":"018f0000-0000-7000-8000-000000000001","type":"pcb.board","version":"a0")";
  std::string text = "{";
  if (!members.empty()) {
    text.append(members);
    text.push_back(',');
  }
  text.append(kRequired);
  text.push_back('}');
  return text;
}

}  // namespace pcb::test_records
