#include "data_models/model_ops/pcb/authoring/uuid_text.hpp"

namespace pcb::uuid_v7 {

namespace {

bool is_hex(char ch) {
  return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

bool well_formed(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (ch != '-') return false;
    } else if (i == 14) {
      if (ch != '7') return false;
    } else if (i == 19) {
      if (ch != '8' && ch != '9' && ch != 'a' && ch != 'b' && ch != 'A' && ch != 'B') return false;
    } else if (!is_hex(ch)) {
      return false;
    }
  }
  return true;
}

}  // namespace

base::Status parse_checked(std::string_view text, std::string_view name) {
  if (well_formed(text)) return base::ok();
  return base::fail(std::string(name) + " identity must be a UUIDv7");
}

std::expected<base::UuidV7, InvalidUuidV7> from_bytes(const std::array<std::uint8_t, 16>& bytes) {
  base::UuidV7 id{bytes};
  if (!base::has_uuid_v7_layout(id)) return std::unexpected(InvalidUuidV7{});
  return id;
}

}  // namespace pcb::uuid_v7
