#include "data_models/transforms/importers/pcb_support/import_support.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/sha256.hpp"

namespace pcb {
namespace {

TEST(RecordDigest, MembersAreHashedInKeyOrder) {
  const base::JsonValue label = base::JsonValue::object(
      {{"declaration", base::JsonValue::string("PcbLocalPad")},
       {"payload", base::JsonValue::object({{"b", base::JsonValue::integer(2)},
                                            {"a", base::JsonValue::number_text("1.50")}})},
       {"outgoing", base::JsonValue::array()},
       {"incoming", base::JsonValue::array()}});
  const std::string digest = import_digest::record_sha256_hex(label);
  EXPECT_EQ(digest, base::sha256_hex(R"({"declaration":"PcbLocalPad","incoming":[],)"
                                     R"("outgoing":[],"payload":{"a":1.50,"b":2}})"));
  EXPECT_EQ(digest.size(), 64u);
  EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST(AreaDigest, ValidatesInOrderThenHashesTheList) {
  EXPECT_EQ(import_digest::area_list_sha256_hex({}).value(), base::sha256_hex("[]"));
  const geom::GeomArea2D good = geom::GeomDisk2D{.center = {}, .radius = 5};
  const geom::GeomArea2D zero = geom::GeomDisk2D{.center = {}, .radius = 0};
  const geom::GeomArea2D flat = geom::GeomRectangle2D{.center = {}, .height = 0, .width = 3};
  const auto refused = import_digest::area_list_sha256_hex({&good, &zero, &flat});
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("radius"), std::string::npos) << refused.error();
  const auto one = import_digest::area_list_sha256_hex({&good});
  const auto two = import_digest::area_list_sha256_hex({&good, &good});
  ASSERT_TRUE(one && two);
  EXPECT_NE(*one, *two);
}

TEST(CatalogIndex, LaterDeclarationsWinAndOthersAreSkipped) {
  const std::vector<base::JsonValue> declarations = {
      base::JsonValue::object(
          {{"name", base::JsonValue::string("A")}, {"v", base::JsonValue::integer(1)}}),
      base::JsonValue::integer(7),
      base::JsonValue::object({{"name", base::JsonValue::integer(3)}}),
      base::JsonValue::object({{"other", base::JsonValue::string("x")}}),
      base::JsonValue::object(
          {{"name", base::JsonValue::string("A")}, {"v", base::JsonValue::integer(2)}}),
  };
  contract_catalog::DeclarationIndex index;
  contract_catalog::index_declarations_by_name(index, declarations);
  ASSERT_EQ(index.size(), 1u);
  EXPECT_EQ(index.at("A")->find("v")->number_text(), "2");
}

TEST(StraightRing, OneLineSegmentPerPoint) {
  const geom::GeomRing2D five =
      geom_ring::straight_ring_from_points({{0, 0}, {1, 0}, {2, 1}, {1, 2}, {0, 1}});
  EXPECT_EQ(five.segs.size(), 5u);
  for (const auto& segment : five.segs) {
    EXPECT_TRUE(std::holds_alternative<geom::GeomPathSegmentLine>(segment));
  }
  EXPECT_TRUE(geom_ring::straight_ring_from_points({}).segs.empty());
}

}  // namespace
}  // namespace pcb
