#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/plotter_read_limits.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>

namespace kicad {
namespace {

constexpr std::size_t kReadLimitCount = 61;
static_assert(sizeof(PcbReadLimits) == kReadLimitCount * sizeof(std::uint64_t));
static_assert(std::is_trivially_copyable_v<PcbReadLimits>);

}  // namespace

PcbReadLimits derive_plotter_read_limits(const BoardPlotterLimits& limits) {
  // Positions count from 1 in the read limits' fixed order.
  std::array<std::uint64_t, kReadLimitCount + 1> v{};
  auto set = [&](std::initializer_list<int> positions, std::uint64_t value) {
    for (int p : positions) v[static_cast<std::size_t>(p)] = value;
  };
  set({1}, limits.max_source_bytes);
  set({2}, 536'870'912);
  set({3}, limits.max_depth);
  set({4, 5, 14, 15, 21, 22, 23, 26, 27, 57, 60, 61}, limits.max_nodes);
  set({6}, 16'384);
  set({7}, 512);
  set({8, 32, 34, 36}, 4'096);
  set({9}, 1'024);
  set({10, 33, 35}, 256);
  set({11, 13, 17, 18, 19, 20, 38, 40, 41, 42, 46, 47, 49, 56, 59}, limits.max_items);
  set({12, 54, 55, 58}, 100'000);
  set({16, 25}, std::min<std::uint64_t>(limits.max_nodes, 256));
  set({24, 29, 30, 44, 48}, limits.max_input_points);
  set({28, 43}, limits.max_input_polygons);
  set({31, 37}, 32);
  set({39, 45, 50, 51}, 1'000'000);
  set({52, 53}, 4'000'000);
  PcbReadLimits out;
  std::memcpy(static_cast<void*>(&out), v.data() + 1, sizeof out);
  return out;
}

}  // namespace kicad
