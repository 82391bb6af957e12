#include "data_models/model_ops/pcb/authoring/via_treatment.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

namespace pcb::authoring {

namespace {

// Kinds in their ranking order, and sides: top < bottom < both < (no side, filling).
enum class Kind : std::uint8_t { capping, covering, filling, plugging, tenting };
enum class Side : std::uint8_t { top, bottom, both, none };

struct Pair {
  Kind kind;
  Side side;
  friend auto operator<=>(const Pair&, const Pair&) = default;
};

Side side_of(PcbSurfaceSide side) {
  switch (side) {
    case PcbSurfaceSide::top:
      return Side::top;
    case PcbSurfaceSide::bottom:
      return Side::bottom;
    case PcbSurfaceSide::both:
      break;
  }
  return Side::both;
}

Pair pair_of(const PcbViaTreatmentFeature& feature) {
  if (const auto* f = std::get_if<PcbViaTenting>(&feature))
    return {Kind::tenting, side_of(f->side)};
  if (const auto* f = std::get_if<PcbViaCovering>(&feature)) {
    return {Kind::covering, side_of(f->side)};
  }
  if (const auto* f = std::get_if<PcbViaPlugging>(&feature)) {
    return {Kind::plugging, side_of(f->side)};
  }
  if (const auto* f = std::get_if<PcbViaCapping>(&feature))
    return {Kind::capping, side_of(f->side)};
  return {Kind::filling, Side::none};
}

using C = PcbIpc4761ViaClassification;

C one_feature(const Pair& p) {
  const bool both = p.side == Side::both;
  switch (p.kind) {
    case Kind::tenting:
      return both ? C::ib : C::ia;
    case Kind::plugging:
      return both ? C::iiib : C::iiia;
    case Kind::filling:
      return C::v;
    case Kind::covering:
    case Kind::capping:
      break;
  }
  return C::custom;
}

// `a` and `b` sorted ascending.
C two_features(const Pair& a, const Pair& b) {
  if (a.kind == Kind::covering && b.kind == Kind::tenting && a.side == b.side) {
    return a.side == Side::both ? C::iib : C::iia;
  }
  if (a.kind == Kind::covering && b.kind == Kind::plugging && a.side == b.side) {
    return a.side == Side::both ? C::ivb : C::iva;
  }
  if (a.kind == Kind::covering && b.kind == Kind::filling) {
    return a.side == Side::both ? C::vib : C::via;
  }
  if (a.kind == Kind::capping && a.side == Side::both && b.kind == Kind::filling) return C::vii;
  return C::custom;
}

}  // namespace

PcbIpc4761ViaClassification classify_ipc4761_via_treatment(
    std::span<const PcbViaTreatmentFeature> features) {
  if (features.empty()) return C::none;
  if (features.size() > 2) return C::custom;
  if (features.size() == 1) return one_feature(pair_of(features[0]));
  std::array<Pair, 2> pairs{pair_of(features[0]), pair_of(features[1])};
  std::sort(pairs.begin(), pairs.end());
  return two_features(pairs[0], pairs[1]);
}

}  // namespace pcb::authoring
