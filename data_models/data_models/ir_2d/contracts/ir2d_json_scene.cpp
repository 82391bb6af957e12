// The entry points of the scene root, its paint layers and its image assets.
#include "data_models/data_models/ir_2d/contracts/ir2d_json_define.hpp"

namespace ir2d {

IR2D_DEFINE_RECORD(Ir2DPaintLayer)
IR2D_DEFINE_RECORD(Ir2DImageAsset)
IR2D_DEFINE_RECORD(Ir2DScene)

}  // namespace ir2d
