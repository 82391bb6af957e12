// The JSON entry points of text and code marks with their bindings.
#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/data_models/serialization/record_codec.hpp"

namespace pcb {

SERIAL_DEFINE(PcbCommentBinding)
SERIAL_DEFINE(PcbDesignatorBinding)
SERIAL_DEFINE(PcbLocalFieldBinding)
SERIAL_DEFINE(PcbLocalParameterBinding)
SERIAL_DEFINE(PcbUserTextBinding)
SERIAL_DEFINE(PcbValueBinding)
SERIAL_DEFINE(PcbLocalText)
SERIAL_DEFINE(PcbBoardText)
SERIAL_DEFINE(PcbComponentParameterBinding)
SERIAL_DEFINE(PcbDesignParameterBinding)
SERIAL_DEFINE(PcbLiteralCodeBinding)
SERIAL_DEFINE(PcbSourceSpecialBinding)
SERIAL_DEFINE(PcbLocalCodeMark)
SERIAL_DEFINE(PcbBoardCodeMark)

SERIAL_DEFINE_UNION(PcbTextBinding)
SERIAL_DEFINE_UNION(PcbCodeMarkBinding)

}  // namespace pcb
