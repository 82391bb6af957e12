#include "data_models/model_ops/pcb/bridged_polygon.hpp"

namespace pcb::bridged_polygon {

bool is_immediate_hole(std::size_t candidate, std::size_t outer,
                       std::span<const std::int32_t> depths,
                       std::span<const std::vector<bool>> containment) {
  if (depths[candidate] != depths[outer] + 1) return false;
  return containment[outer][candidate];
}

}  // namespace pcb::bridged_polygon
