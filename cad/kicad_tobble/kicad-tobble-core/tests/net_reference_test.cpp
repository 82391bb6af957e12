#include "cad/kicad_tobble/kicad-tobble-core/net_reference.hpp"

#include <gtest/gtest.h>

namespace kicad {
namespace {

TEST(NetReference, CompletesCodeOrNameFromTheTable) {
  PcbNetTable table;
  table.code_to_name = {{0, ""}, {3, "GND"}, {5, "GND"}, {-2, "NEG"}};
  table.name_to_code = {{"", 0}, {"GND", 5}, {"NEG", -2}};
  struct Case {
    TypedNetRef in;
    TypedNetRef out;
  };
  const Case cases[] = {
      {{5, std::nullopt}, {5, "GND"}},
      {{5, ""}, {5, "GND"}},
      {{0, std::nullopt}, {0, std::nullopt}},
      {{0, ""}, {0, ""}},
      {{7, std::nullopt}, {7, std::nullopt}},
      {{std::nullopt, "GND"}, {5, "GND"}},
      {{std::nullopt, ""}, {0, ""}},
      {{std::nullopt, "gnd"}, {std::nullopt, "gnd"}},
      {{3, "VCC"}, {3, "VCC"}},
      {{std::nullopt, std::nullopt}, {std::nullopt, std::nullopt}},
      {{-2, std::nullopt}, {-2, "NEG"}},
  };
  for (const auto& c : cases) EXPECT_EQ(resolve_pcb_net_ref(c.in, table), c.out);
}

}  // namespace
}  // namespace kicad
