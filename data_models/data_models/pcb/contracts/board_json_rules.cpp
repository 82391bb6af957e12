// The JSON entry points of rules, rule scopes and rule constraints.
#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/data_models/serialization/record_codec.hpp"

namespace pcb {

SERIAL_DEFINE(PcbRuleConstraint)
SERIAL_DEFINE(PcbRuleScope)
SERIAL_DEFINE(PcbRule)

}  // namespace pcb
