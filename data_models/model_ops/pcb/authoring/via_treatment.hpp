#pragma once

#include <span>
#include <string_view>

#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/model_ops/pcb/authoring/context.hpp"

// Two classifiers of source data that the import and board authoring share: the IPC-4761 type a
// list of via treatment features describes, and whether a layer key names exactly one copper
// layer.
namespace pcb::authoring {

// The IPC-4761 classification of the features, whatever their order; materials, plating and
// source references play no part. Never "unknown".
PcbIpc4761ViaClassification classify_ipc4761_via_treatment(
    std::span<const PcbViaTreatmentFeature> features);

}  // namespace pcb::authoring
