#pragma once

#include "cad/kicad_tobble/kicad-tobble-core/pcb/document.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/scalars.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

// The board setup form: origins, via treatment defaults, the stackup and the tenting
// declaration.
namespace kicad::pcb_file::setup {

struct TypedStackupLayerProperties {
  std::optional<double> thickness;
  bool thickness_locked = false;
  std::string material;
  std::optional<double> epsilon_r;
  std::optional<double> loss_tangent;
  std::string color;
  sexpr::ByteSpan range;
  friend bool operator==(const TypedStackupLayerProperties&,
                         const TypedStackupLayerProperties&) = default;
};

struct TypedStackupLayer {
  std::string name;
  std::string type;
  TypedStackupLayerProperties properties;
  std::vector<TypedStackupLayerProperties> sublayers;
};

struct TypedStackup {
  std::vector<TypedStackupLayer> layers;
  std::string copper_finish;
  bool dielectric_constraints = false;
  std::string edge_connector = "none";
  bool edge_plating = false;
  sexpr::ByteSpan span;
};

struct TypedPcbSetup {
  std::optional<TypedStackup> stackup;
  geom::FloatPoint2D aux_axis_origin;
  geom::FloatPoint2D grid_origin;
  sexpr::ByteSpan span;
  bool has_aux_axis_origin = false;
  bool has_grid_origin = false;
  bool allow_soldermask_bridges_in_footprints = false;
  bool tenting_front = false;
  bool tenting_back = false;
  bool covering_front = false;
  bool covering_back = false;
  bool plugging_front = false;
  bool plugging_back = false;
  bool capping = false;
  bool filling = false;
};

Read<TypedPcbSetup> read_setup(std::string_view source, const ProjectedForm& setup,
                               const PcbReadLimits& limits);
// One side of a treatment: a bare side word, or a (side [flag]) child.
Read<bool> read_side_flag(std::string_view source, const Forms& setup_children,
                          std::string_view treatment, std::string_view side,
                          const PcbReadLimits& limits);
Read<TypedStackup> read_stackup(std::string_view source, const ProjectedForm& stackup,
                                const PcbReadLimits& limits);
// The properties written inside [range.start, range.end] of a stackup layer.
Read<TypedStackupLayerProperties> read_stackup_layer(std::string_view source,
                                                     const Forms& layer_children,
                                                     sexpr::ByteSpan range);

enum class PcbTentingSide : std::uint8_t { No = 0, Yes = 1, Unspecified = 2 };

struct PcbSetupTenting {
  sexpr::ByteSpan span;
  PcbTentingSide front = PcbTentingSide::Unspecified;
  PcbTentingSide back = PcbTentingSide::Unspecified;
  friend bool operator==(const PcbSetupTenting&, const PcbSetupTenting&) = default;
};

// The board-wide via tenting in either spelling (bare side words or yes/no/none leaves),
// refusing duplicate or mixed declarations of one side.
Read<std::optional<PcbSetupTenting>> read_setup_tenting(const TypedPcbDocument& document);

}  // namespace kicad::pcb_file::setup
