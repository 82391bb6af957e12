#include "data_models/data_models/transforms/contracts/import_contract.hpp"

#include <cstddef>

namespace transforms::import_contract {

namespace {

bool is_lower_or_digit(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Characters of UTF-8 text: every byte that does not continue a sequence starts one.
std::size_t scalar_count(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

base::Result<std::string> check_public_name(std::string_view text) {
  if (scalar_count(text) > 128) return base::fail("longer than 128 characters");
  if (!matches_public_name(text)) {
    return base::fail("doesn't match pattern \"" + std::string(kPublicNamePattern) + "\"");
  }
  return std::string(text);
}

}  // namespace

bool matches_public_name(std::string_view text) {
  if (text.empty() || text[0] < 'a' || text[0] > 'z') return false;
  // After a separator at least one letter or digit must follow before the next separator or
  // the end.
  bool after_separator = false;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (is_lower_or_digit(c)) {
      after_separator = false;
    } else if (c == '.' || c == '_' || c == '-') {
      if (after_separator) return false;
      after_separator = true;
    } else {
      return false;
    }
  }
  return !after_separator;
}

base::Result<std::string> check_public_code(std::string_view text) {
  return check_public_name(text);
}

base::Result<std::string> check_feature_family(std::string_view text) {
  return check_public_name(text);
}

base::Result<std::string> check_source_kind(std::string_view text) {
  return check_public_name(text);
}

base::Result<std::string> check_subject_text(std::string_view text) {
  const std::size_t count = scalar_count(text);
  if (count > 1024) return base::fail("longer than 1024 characters");
  if (count < 1) return base::fail("shorter than 1 characters");
  return std::string(text);
}

}  // namespace transforms::import_contract
