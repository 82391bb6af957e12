#include "data_models/data_models/pcb/contracts/json_text.hpp"

#include "base/json_text.hpp"

namespace pcb::json::text {

void append_string(std::string& out, std::string_view value) {
  base::append_json_string(out, value);
}

void append_double(std::string& out, double value) { base::append_json_double(out, value); }

void format_uuid(const Uuid& value, char* out) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::size_t pos = 0;
  for (std::size_t i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out[pos++] = '-';
    out[pos++] = kHex[value.bytes[i] >> 4];
    out[pos++] = kHex[value.bytes[i] & 15];
  }
}

}  // namespace pcb::json::text
