#include "data_models/data_models/pcb/contracts/key_strings.hpp"

#include <regex>

namespace pcb::key_detail {

namespace {

constexpr std::string_view kLayerKey =
    R"(^(copper\.(top|bottom|inner\.[1-9][0-9]*)|(soldermask|solderpaste|silkscreen|adhesive)\.(top|bottom)|(fabrication|assembly)\.(top|bottom)|(documentation|mechanical)\.[a-z0-9_]+(\.[a-z0-9_]+)*(\.(top|bottom))?|drill(\.[a-z0-9_]+(\.[a-z0-9_]+)*)?|board_outline|other\.[a-z0-9_]+(\.[a-z0-9_]+)*)$)";
constexpr std::string_view kPadstackLayerKey =
    R"(^(copper\.(top|bottom|all|inner\.(all|[1-9][0-9]*))|(soldermask|solderpaste|silkscreen|adhesive)\.(top|bottom)|(fabrication|assembly)\.(top|bottom)|(documentation|mechanical)\.[a-z0-9_]+(\.[a-z0-9_]+)*(\.(top|bottom))?|drill(\.[a-z0-9_]+(\.[a-z0-9_]+)*)?|board_outline|other\.[a-z0-9_]+(\.[a-z0-9_]+)*)$)";
constexpr std::string_view kDottedKey = R"(^[a-z][a-z0-9_]*(?:\.(?:[a-z][a-z0-9_]*|[0-9]+))*$)";
constexpr std::string_view kSha256 = R"(^sha256:[0-9a-f]{64}$)";

// Each pattern is compiled once per process, on first use; the function-local statics give the
// once-guard, and matching on a compiled pattern only reads it.
const std::regex& compiled(Shape shape) {
  switch (shape) {
    case Shape::layer_key: {
      static const std::regex re(kLayerKey.begin(), kLayerKey.end(), std::regex::ECMAScript);
      return re;
    }
    case Shape::padstack_layer_key: {
      static const std::regex re(kPadstackLayerKey.begin(), kPadstackLayerKey.end(),
                                 std::regex::ECMAScript);
      return re;
    }
    case Shape::dotted_key: {
      static const std::regex re(kDottedKey.begin(), kDottedKey.end(), std::regex::ECMAScript);
      return re;
    }
    case Shape::sha256:
      break;
  }
  static const std::regex re(kSha256.begin(), kSha256.end(), std::regex::ECMAScript);
  return re;
}

}  // namespace

std::string_view pattern(Shape shape) {
  switch (shape) {
    case Shape::layer_key:
      return kLayerKey;
    case Shape::padstack_layer_key:
      return kPadstackLayerKey;
    case Shape::dotted_key:
      return kDottedKey;
    case Shape::sha256:
      break;
  }
  return kSha256;
}

bool matches(Shape shape, std::string_view text) {
  return std::regex_search(text.begin(), text.end(), compiled(shape));
}

std::string mismatch_message(Shape shape) {
  std::string message = "doesn't match pattern \"";
  message.append(pattern(shape));
  message.push_back('"');
  return message;
}

}  // namespace pcb::key_detail
