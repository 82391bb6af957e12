#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_models/model_ops/pcb/authoring/via_treatment.hpp"

namespace pcb::authoring {
namespace {

using C = PcbIpc4761ViaClassification;
using S = PcbSurfaceSide;

PcbViaTreatmentFeature tent(S side) { return PcbViaTenting{.side = side}; }
PcbViaTreatmentFeature cover(S side) { return PcbViaCovering{.side = side}; }
PcbViaTreatmentFeature plug(S side) { return PcbViaPlugging{.side = side}; }
PcbViaTreatmentFeature cap(S side) { return PcbViaCapping{.side = side}; }
PcbViaTreatmentFeature fill() { return PcbViaFilling{}; }

TEST(ViaTreatmentClassification, FeaturesNameTheirTypeInAnyOrder) {
  struct Case {
    std::vector<PcbViaTreatmentFeature> features;
    C expected;
  };
  const std::vector<Case> cases = {
      {{}, C::none},
      {{tent(S::top)}, C::ia},
      {{tent(S::bottom)}, C::ia},
      {{tent(S::both)}, C::ib},
      {{tent(S::top), tent(S::bottom)}, C::custom},
      {{plug(S::bottom)}, C::iiia},
      {{plug(S::both)}, C::iiib},
      {{fill()}, C::v},
      {{cover(S::top)}, C::custom},
      {{cap(S::both)}, C::custom},
      {{tent(S::top), cover(S::top)}, C::iia},
      {{cover(S::top), tent(S::top)}, C::iia},
      {{cover(S::both), tent(S::both)}, C::iib},
      {{cover(S::top), tent(S::bottom)}, C::custom},
      {{plug(S::bottom), cover(S::bottom)}, C::iva},
      {{cover(S::both), plug(S::both)}, C::ivb},
      {{fill(), cover(S::bottom)}, C::via},
      {{cover(S::both), fill()}, C::vib},
      {{fill(), cap(S::both)}, C::vii},
      {{fill(), cap(S::top)}, C::custom},
      {{tent(S::top), plug(S::top)}, C::custom},
      {{fill(), fill()}, C::custom},
      {{plug(S::both), cover(S::both), fill()}, C::custom},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(classify_ipc4761_via_treatment(cases[i].features), cases[i].expected);
  }
}

TEST(ConcreteCopperLayerKey, OnlyOneNamedCopperLayer) {
  for (const std::string key : {"copper.top", "copper.bottom", "copper.inner.1", "copper.inner.12",
                                "copper.inner.18446744073709551615"}) {
    EXPECT_TRUE(is_copper_layer_key(key)) << key;
  }
  for (const std::string key :
       {"copper.all", "copper.inner.all", "copper.inner.", "copper.inner.0", "copper.inner.012",
        "copper.inner.+3", "copper.inner.-3", "copper.inner.18446744073709551616", "Copper.top",
        "copper.inner.1x", "silkscreen.top"}) {
    EXPECT_FALSE(is_copper_layer_key(key)) << key;
  }
}

}  // namespace
}  // namespace pcb::authoring
