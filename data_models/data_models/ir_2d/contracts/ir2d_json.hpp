#pragma once

#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "data_models/data_models/gfx/contracts/gfx_json.hpp"
#include "data_models/data_models/ir_2d/contracts/ir2d_records.hpp"
#include "data_models/data_models/serialization/fields.hpp"
#include "data_models/model_ops/geom/geom_json.hpp"

// The JSON form of the IR 2D scene records: one field table per record, members in ascending byte
// order with the "type" or "kind" tag at its own place. The entry points are compiled once, in
// ir2d_json_nodes.cpp and ir2d_json_scene.cpp.

namespace ir2d {

// The scene records read an optional member given null as absent. Their checked values are types
// of their own (keys, identities, opacities), so no declared bound is left to the table.
constexpr serialization::FamilyPolicy serial_family_policy(auto) {
  return {.check_scalar_bounds = true, .null_optional_is_absent = true};
}

SERIAL_RECORD(Ir2DInteractionPolicy, SERIAL_FIELD(hit_testable), SERIAL_FIELD(hoverable),
              SERIAL_FIELD(pick_priority), SERIAL_FIELD(selectable))
SERIAL_RECORD(Ir2DObjectLink, SERIAL_FIELD(object_ref), SERIAL_FIELD(object_type),
              SERIAL_FIELD(occurrence_ref), SERIAL_FIELD(role))
SERIAL_RECORD(Ir2DAnchor, SERIAL_FIELD(key), SERIAL_FIELD(object_links), SERIAL_FIELD(point),
              SERIAL_FIELD(role))
SERIAL_RECORD(Ir2DHitArea, SERIAL_FIELD(geometry), SERIAL_TAG(kind, kind_tag))
SERIAL_RECORD(Ir2DHitPath, SERIAL_FIELD(geometry), SERIAL_TAG(kind, kind_tag))
SERIAL_RECORD(Ir2DHitPoint, SERIAL_TAG(kind, kind_tag), SERIAL_FIELD(point))
SERIAL_RECORD(Ir2DRealizationSelector, SERIAL_FIELD(algorithm_key), SERIAL_FIELD(generator_version))

SERIAL_RECORD(Ir2DGroupNode, SERIAL_FIELD(anchors), SERIAL_FIELD(bounds), SERIAL_FIELD(children),
              SERIAL_FIELD(clip), SERIAL_FIELD(default_visible), SERIAL_FIELD(hit_geometry),
              SERIAL_FIELD(interaction), SERIAL_FIELD(key), SERIAL_TAG(kind, kind_tag),
              SERIAL_FIELD(object_links), SERIAL_FIELD(opacity), SERIAL_FIELD(xform))
SERIAL_RECORD(Ir2DAreaNode, SERIAL_FIELD(anchors), SERIAL_FIELD(appearance), SERIAL_FIELD(bounds),
              SERIAL_FIELD(default_visible), SERIAL_FIELD(geometry), SERIAL_FIELD(hit_geometry),
              SERIAL_FIELD(interaction), SERIAL_FIELD(key), SERIAL_TAG(kind, kind_tag),
              SERIAL_FIELD(object_links), SERIAL_FIELD(xform))
SERIAL_RECORD(Ir2DPathNode, SERIAL_FIELD(anchors), SERIAL_FIELD(appearance), SERIAL_FIELD(bounds),
              SERIAL_FIELD(default_visible), SERIAL_FIELD(end_marker), SERIAL_FIELD(geometry),
              SERIAL_FIELD(hit_geometry), SERIAL_FIELD(interaction), SERIAL_FIELD(key),
              SERIAL_TAG(kind, kind_tag), SERIAL_FIELD(object_links), SERIAL_FIELD(start_marker),
              SERIAL_FIELD(xform))
SERIAL_RECORD(Ir2DTextNode, SERIAL_FIELD(anchor), SERIAL_FIELD(anchors), SERIAL_FIELD(bounds),
              SERIAL_FIELD(default_visible), SERIAL_FIELD(hit_geometry),
              SERIAL_FIELD(horizontal_anchor), SERIAL_FIELD(interaction), SERIAL_FIELD(key),
              SERIAL_TAG(kind, kind_tag), SERIAL_FIELD(layout), SERIAL_FIELD(object_links),
              SERIAL_FIELD(realization), SERIAL_FIELD(style), SERIAL_FIELD(text),
              SERIAL_FIELD(vertical_anchor), SERIAL_FIELD(xform))
SERIAL_RECORD(Ir2DCodeMarkNode, SERIAL_FIELD(anchor), SERIAL_FIELD(anchors), SERIAL_FIELD(bounds),
              SERIAL_FIELD(code_mark), SERIAL_FIELD(default_visible), SERIAL_FIELD(hit_geometry),
              SERIAL_FIELD(interaction), SERIAL_FIELD(key), SERIAL_TAG(kind, kind_tag),
              SERIAL_FIELD(object_links), SERIAL_FIELD(payload), SERIAL_FIELD(realization),
              SERIAL_FIELD(xform))
SERIAL_RECORD(Ir2DImageNode, SERIAL_FIELD(anchors), SERIAL_FIELD(asset_key), SERIAL_FIELD(bounds),
              SERIAL_FIELD(default_visible), SERIAL_FIELD(destination), SERIAL_FIELD(hit_geometry),
              SERIAL_FIELD(interaction), SERIAL_FIELD(key), SERIAL_TAG(kind, kind_tag),
              SERIAL_FIELD(object_links), SERIAL_FIELD(opacity), SERIAL_FIELD(xform))
SERIAL_RECORD(Ir2DSceneInstanceNode, SERIAL_FIELD(anchors), SERIAL_FIELD(bounds),
              SERIAL_FIELD(default_visible), SERIAL_FIELD(hit_geometry),
              SERIAL_FIELD(included_layer_keys), SERIAL_FIELD(interaction), SERIAL_FIELD(key),
              SERIAL_TAG(kind, kind_tag), SERIAL_FIELD(object_links), SERIAL_FIELD(scene_key),
              SERIAL_FIELD(source_clip), SERIAL_FIELD(xform))

SERIAL_RECORD(Ir2DPaintLayer, SERIAL_FIELD(default_visible), SERIAL_FIELD(key), SERIAL_FIELD(name),
              SERIAL_FIELD(nodes))
SERIAL_RECORD(Ir2DImageAsset, SERIAL_FIELD(data_base64), SERIAL_FIELD(key), SERIAL_FIELD(mime_type))
SERIAL_RECORD(Ir2DScene, SERIAL_FIELD(bounds), SERIAL_FIELD(images), SERIAL_FIELD(key),
              SERIAL_FIELD(paint_layers), SERIAL_TAG(type, type_tag),
              SERIAL_TAG(version, version_tag))

// The three unions of the scene have no tag of their own: each tries its variants in order and
// takes the first that reads. The node union also refuses, before any trial, a node that holds an
// integer beyond 64 bits within 128 (ir2d_json_nodes.cpp).
base::Result<Ir2DPathGeometry> serial_read_custom(std::type_identity<Ir2DPathGeometry>,
                                                  const base::JsonValue& value);
bool serial_write_custom(serialization::JsonWriter& writer, const Ir2DPathGeometry& value);
base::Result<Ir2DHitGeometry> serial_read_custom(std::type_identity<Ir2DHitGeometry>,
                                                 const base::JsonValue& value);
bool serial_write_custom(serialization::JsonWriter& writer, const Ir2DHitGeometry& value);
base::Result<Ir2DNode> serial_read_custom(std::type_identity<Ir2DNode>,
                                          const base::JsonValue& value);
bool serial_write_custom(serialization::JsonWriter& writer, const Ir2DNode& value);

}  // namespace ir2d

SERIAL_CATALOG_UNION(ir2d, Ir2DPathGeometry, "path", "arc")
SERIAL_CATALOG_UNION(ir2d, Ir2DHitGeometry, "area", "path", "point")
SERIAL_CATALOG_UNION(ir2d, Ir2DNode, "group", "area", "path", "text", "codeMark", "image",
                     "sceneInstance")
