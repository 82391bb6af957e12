#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "data_models/model_ops/pcb/authoring/components.hpp"
#include "data_models/model_ops/pcb/authoring/resources.hpp"
#include "data_models/model_ops/pcb/tests/board_fixture.hpp"

// Embedded files, model assets and model placements on a small board.
namespace pcb::authoring {
namespace {

using testing_board::Board;
using testing_board::make_board;

struct Resources : testing::Test {
  Board board;
  UuidV7 definition{};
  UuidV7 component{};

  void SetUp() override {
    make_board(board, 2);
    definition = board.allocator.next();
    ASSERT_TRUE(register_footprint_definition(board.b(), PcbFootprintDefinition{.id = definition}));
    auto registered =
        register_component(board.b(), ComponentRegistration{.footprint_ref = definition});
    ASSERT_TRUE(registered);
    component = *registered;
  }

  AuthoringHandle file(std::optional<std::string> media_type) {
    return add_board_embedded_file(board.b(), EmbeddedFileRequest{.media_type = media_type});
  }
  std::string asset_of(std::optional<std::string> media_type) {
    auto asset = add_embedded_model_asset(board.b(), file(std::move(media_type)), "m.step");
    return asset ? std::string("ok") : asset.error().to_string();
  }
  AuthoringHandle external() {
    return *add_external_model_asset(board.b(), "  /models/r.wrl ", "r.wrl", PcbModelFormat::wrl);
  }
};

TEST_F(Resources, StepAssetsNeedAModelStepMediaType) {
  const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
      {"model/step", "ok"},
      {" MODEL/Step ; kicad-type=other", "ok"},
      {"model/step; kicad-type=datasheet", "ok"},
      {"application/step", "STEP asset requires a model/step resource"},
      {"model/stepx", "STEP asset requires a model/step resource"},
      {std::nullopt, "STEP asset requires a model/step resource"},
  };
  for (const auto& [media_type, expected] : cases) {
    EXPECT_EQ(asset_of(media_type), expected) << media_type.value_or("(absent)");
  }
}

TEST_F(Resources, EmbeddedAssetsNameTheirFileAndRefuseForeignOrUnknownOnes) {
  const AuthoringHandle step = file("model/step");
  auto asset = add_embedded_model_asset(board.b(), step, std::nullopt);
  ASSERT_TRUE(asset);
  const PcbModelAsset& record = board.b().board.model_3d_assets->back();
  EXPECT_EQ(record.uri, "embed://" + step.id.format_lower_hyphenated());
  EXPECT_EQ(record.model_format, PcbModelFormat::step);
  EXPECT_FALSE(record.name);

  AuthoringHandle foreign = step;
  foreign.owner = board.allocator.next();
  EXPECT_EQ(add_embedded_model_asset(board.b(), foreign, std::nullopt).error().to_string(),
            "resource handle belongs to another board");
  AuthoringHandle unknown = step;
  unknown.id = board.allocator.next();
  EXPECT_EQ(add_embedded_model_asset(board.b(), unknown, std::nullopt).error().to_string(),
            "embedded resource does not resolve on this board");

  // A footprint's own files belong to the definition, not to the board.
  PcbFootprintBuilder footprint(PcbFootprintDefinition{.id = board.allocator.next()},
                                board.allocator);
  const AuthoringHandle local =
      add_footprint_embedded_file(footprint, EmbeddedFileRequest{.name = "font.ttf"});
  EXPECT_EQ(local.owner, footprint.definition.id);
  EXPECT_EQ(footprint.definition.embedded_files->front().name, "font.ttf");
}

TEST_F(Resources, ExternalAssetsKeepTheirUri) {
  EXPECT_EQ(add_external_model_asset(board.b(), " \t", std::nullopt, PcbModelFormat::step)
                .error()
                .to_string(),
            "external model URI must be nonempty");
  external();
  EXPECT_EQ(board.b().board.model_3d_assets->back().uri, "  /models/r.wrl ");
  EXPECT_EQ(board.b().board.model_3d_assets->back().model_format, PcbModelFormat::wrl);
}

TEST_F(Resources, PlacementsAreCheckedBeforeAnythingIsAdded) {
  const AuthoringHandle asset = external();
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    ModelPlacement placement;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"largest exact offset", {.offset_x_nm = 9'007'199'254'740'992}, "ok"},
      {"one past it",
       {.offset_y_nm = 9'007'199'254'740'993},
       "model offset exceeds the exact floating-point integer range"},
      {"negative scale", {.scale_z = -1}, "ok"},
      {"zero scale", {.scale_y = 0}, "zero model scale is not supported"},
      {"rotation not a number", {.rotation_x_deg = kNaN}, "model placement values must be finite"},
      {"opacity not a number", {.opacity = kNaN}, "model placement values must be finite"},
      {"pre-rotation infinite",
       {.pre_rotation_z_deg = std::numeric_limits<double>::infinity()},
       "model placement values must be finite"},
  };
  for (const Case& c : cases) {
    const std::size_t before = board.b().board.models_3d ? board.b().board.models_3d->size() : 0;
    auto placed = add_component_file_model(board.b(), component, asset, c.placement);
    EXPECT_EQ(placed ? std::string("ok") : placed.error().to_string(), c.expected) << c.name;
    const std::size_t after = board.b().board.models_3d ? board.b().board.models_3d->size() : 0;
    EXPECT_EQ(after, before + (placed ? 1u : 0u)) << c.name;
    auto local = add_footprint_model(board.b(), definition, asset, c.placement);
    EXPECT_EQ(local ? std::string("ok") : local.error().to_string(), c.expected) << c.name;
  }
  const PcbComponent& placed = board.b().board.components->front();
  ASSERT_TRUE(placed.model_refs);
  EXPECT_EQ(placed.model_refs->size(), 2u);
  const auto& model = std::get<PcbBoardFileModel>(board.b().board.models_3d->front());
  EXPECT_EQ(model.id, placed.model_refs->front());
  EXPECT_EQ(model.model_asset_ref, asset.id);
  EXPECT_EQ(model.offset_x_nm, 9'007'199'254'740'992);
  EXPECT_EQ(board.b().board.footprints->front().models_3d->size(), 2u);
}

TEST_F(Resources, PlacementsNeedTheirAssetAndOwnerOnThisBoard) {
  const AuthoringHandle asset = external();
  AuthoringHandle foreign = asset;
  foreign.owner = board.allocator.next();
  EXPECT_EQ(add_component_file_model(board.b(), component, foreign, {}).error().to_string(),
            "model asset handle belongs to another board");
  AuthoringHandle unknown = asset;
  unknown.id = board.allocator.next();
  EXPECT_EQ(add_footprint_model(board.b(), definition, unknown, {}).error().to_string(),
            "model asset does not resolve on this board");
  const UuidV7 stranger = board.allocator.next();
  EXPECT_EQ(add_footprint_model(board.b(), stranger, asset, {}).error().to_string(),
            "footprint " + stranger.format_lower_hyphenated() + " is not registered on this board");
  EXPECT_EQ(add_component_file_model(board.b(), stranger, asset, {}).error().to_string(),
            "component " + stranger.format_lower_hyphenated() + " is not registered on this board");
}

}  // namespace
}  // namespace pcb::authoring
