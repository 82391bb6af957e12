#include "src/tests/board_json_samples.hpp"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json_parse.hpp"
#include "base/json_write.hpp"
#include "data_models/data_models/pcb/contracts/board_io.hpp"
#include "data_models/data_models/pcb/contracts/contract_catalog.hpp"

namespace tarn::testing {

namespace {

using base::JsonValue;

// Values that satisfy the patterns of the catalog's checked strings.
const std::map<std::string, std::string, std::less<>> kPatternSamples = {
    {"PcbLayerKey", "copper.top"},
    {"PcbPadstackLayerKey", "copper.inner.all"},
    {"PcbRealizationInputFingerprint",
     "sha256:aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
    {"PcbResourceHash", "sha256:bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"},
    {"GfxArgbColor", "#FF102030"},
};

std::string_view short_name(std::string_view name) { return name.substr(name.rfind('.') + 1); }

// The unions tagged by a member of their variants' objects, and that member.
const std::map<std::string, std::string, std::less<>> kTaggedUnions = {
    {"PcbBoardFeature", "kind"},
    {"PcbLocalFeature", "kind"},
    {"PcbBoardGraphic", "kind"},
    {"PcbLocalGraphic", "kind"},
    {"PcbBoardPadstackCut", "kind"},
    {"PcbLocalPadstackCut", "kind"},
    {"PcbViaTreatmentFeature", "kind"},
    {"PcbHoleProfile", "kind"},
    {"PcbTextBinding", "kind"},
    {"PcbCodeMarkBinding", "kind"},
    {"PcbPadstackLayer", "kind"},
    {"PcbBoardKeepoutScope", "kind"},
    {"PcbLocalKeepoutScope", "kind"},
    {"PcbBoardRealizationFragment", "type"},
    {"PcbLocalRealizationFragment", "type"},
    {"PcbBoardModel", "type"},
    {"PcbLocalModel", "type"},
    {"PcbReferenceGeometry", "type"},
};

// Free-form values hold numbers that every reader keeps as written, inside unions and outside:
// integers at the ends of 64 bits, a fraction ending in zero and an exponent form that are not a
// double's shortest text, and doubles in their shortest text.
JsonValue free_form_sample() {
  // An array, so that forms which reorder the members of objects leave the value as it is.
  JsonValue value = JsonValue::array();
  for (const char* number :
       {"18446744073709551615", "-9223372036854775808", "1.50", "1e16", "1e400", "1e+16", "0.1"}) {
    value.push_back(JsonValue::number_text(number));
  }
  value.push_back(JsonValue::string("sample"));
  value.push_back(JsonValue(nullptr));
  return value;
}

class Generator {
 public:
  Generator(const JsonValue& catalog, bool maximal, std::size_t variant, bool positional = false,
            bool union_arrays = false)
      : maximal_(maximal), variant_(variant), positional_(positional), union_arrays_(union_arrays) {
    for (const JsonValue& declaration : catalog.find("declarations")->as_array()) {
      declarations_.emplace(declaration.find("name")->as_string(), &declaration);
    }
  }

  JsonValue declaration_value(std::string_view name) {
    const JsonValue& declaration = *declarations_.at(std::string(name));
    const std::string& kind = declaration.find("kind")->as_string();
    if (kind == "scalar") return scalar(declaration);
    if (kind == "union") {
      if (short_name(name) == "JsonValue") return free_form_sample();
      const JsonArray& variants = declaration.find("variants")->as_array();
      // A union's variant is written as an object: its positional form is not a record's.
      ++in_union_;
      const JsonValue& type = *variants[variant_ % variants.size()].find("type");
      JsonValue value = type_value(type);
      --in_union_;
      const auto tagged = kTaggedUnions.find(short_name(name));
      if (union_arrays_ && tagged != kTaggedUnions.end()) {
        return union_array(std::move(value), tagged->second, type.find("target")->as_string());
      }
      return value;
    }
    stack_.push_back(std::string(name));
    // Open maps ("record" models) have no positional form.
    const JsonValue* model_kind = declaration.find("model_kind");
    const bool as_record =
        in_union_ == 0 && (model_kind == nullptr || model_kind->as_string() == "object");
    std::vector<std::pair<std::string, JsonValue>> members;
    bool left_out = false;
    for (const JsonValue& property : declaration.find("properties")->as_array()) {
      const JsonValue& type = *property.find("type");
      // The members of a record are records of their own, whatever holds the record.
      const int in_union = std::exchange(in_union_, 0);
      if (property.find("optional")->as_bool() && (!maximal_ || leaves_out(type))) {
        in_union_ = in_union;
        left_out = true;
        continue;
      }
      members.emplace_back(property.find("name")->as_string(), type_value(type));
      in_union_ = in_union;
    }
    stack_.pop_back();
    // The positional form holds every member, in ascending byte order of the names.
    if (positional_ && as_record && !left_out) {
      std::sort(members.begin(), members.end(),
                [](const auto& a, const auto& b) { return a.first < b.first; });
      JsonValue elements = JsonValue::array();
      for (auto& member : members) elements.push_back(std::move(member.second));
      return elements;
    }
    JsonValue object = JsonValue::object();
    for (auto& member : members) object.append_member(member.first, std::move(member.second));
    return object;
  }

 private:
  using JsonArray = base::JsonArray;

  // A tagged union's variant as an array: the tag, then the other members in ascending byte
  // order of their names. Only a variant that holds all its members has this form.
  JsonValue union_array(JsonValue object, const std::string& tag, const std::string& record) {
    const JsonValue& declaration = *declarations_.at(record);
    const std::size_t members = declaration.find("properties")->as_array().size();
    if (!object.is_object() || object.as_object().size() != members) return object;
    std::vector<std::pair<std::string, JsonValue>> sorted(object.as_object().begin(),
                                                          object.as_object().end());
    std::sort(sorted.begin(), sorted.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    JsonValue elements = JsonValue::array();
    elements.push_back(*object.find(tag));
    for (auto& member : sorted) {
      if (member.first != tag) elements.push_back(std::move(member.second));
    }
    return elements;
  }

  JsonValue type_value(const JsonValue& type) {
    const std::string& kind = type.find("kind")->as_string();
    if (kind == "literal") return *type.find("value");
    if (kind == "primitive") return primitive(type.find("name")->as_string());
    if (kind == "reference") return declaration_value(type.find("target")->as_string());
    if (kind == "tuple") {
      JsonValue elements = JsonValue::array();
      for (const JsonValue& element : type.find("elements")->as_array()) {
        elements.push_back(type_value(element));
      }
      return elements;
    }
    if (kind == "array") {
      JsonValue elements = JsonValue::array();
      const JsonValue& element = *type.find("element");
      if (maximal_ && !leaves_out(element)) elements.push_back(type_value(element));
      return elements;
    }
    // An open map ("record").
    JsonValue map = JsonValue::object();
    if (maximal_) map.append_member("key", type_value(*type.find("value")));
    return map;
  }

  JsonValue scalar(const JsonValue& declaration) {
    const std::string_view name = short_name(declaration.find("name")->as_string());
    if (name == "UuidV7") {
      char text[40];
      std::snprintf(text, sizeof text, "018f0000-0000-7000-8000-%012zx", ++uuids_);
      return JsonValue::string(text);
    }
    if (const auto found = kPatternSamples.find(name); found != kPatternSamples.end()) {
      return JsonValue::string(found->second);
    }
    const JsonValue& constraints = *declaration.find("constraints");
    const JsonValue& base = *declaration.find("base");
    const bool constrained = !constraints.as_object().empty();
    if (base.find("kind")->as_string() == "reference" && !constrained) {
      return declaration_value(base.find("target")->as_string());
    }
    if (constrained) {
      // Every constrained number admits 1 (or 1.5) unless it may be negative, as a sweep may.
      const JsonValue* minimum = constraints.find("min_value");
      if (minimum != nullptr && minimum->number_text().starts_with('-')) {
        return JsonValue::number_text("90.0");
      }
      const bool integer = base.find("kind")->as_string() == "primitive" &&
                           base.find("name")->as_string() == "int64";
      return JsonValue::number_text(integer ? "1" : "1.5");
    }
    return primitive(base.find("name")->as_string());
  }

  static JsonValue primitive(std::string_view name) {
    if (name == "string") return JsonValue::string("text");
    if (name == "int64") return JsonValue::number_text("-7");
    if (name == "float64") return JsonValue::number_text("2.5");
    if (name == "boolean") return JsonValue::boolean(true);
    return JsonValue::number_text("3");
  }

  // Whether a value of `type` is left out: it would recurse into a record being generated.
  bool leaves_out(const JsonValue& type) {
    const JsonValue* inner = &type;
    while (inner->find("element") || (inner->find("value") && inner->find("value")->is_object())) {
      inner = inner->find("element") ? inner->find("element") : inner->find("value");
    }
    if (inner->find("kind")->as_string() != "reference") return false;
    const std::string& target = inner->find("target")->as_string();
    return std::find(stack_.begin(), stack_.end(), target) != stack_.end();
  }

  bool maximal_;
  std::size_t variant_;
  bool positional_;
  bool union_arrays_;
  int in_union_ = 0;
  std::size_t uuids_ = 0;
  std::map<std::string, const JsonValue*> declarations_;
  std::vector<std::string> stack_;
};

const JsonValue& catalog() {
  static const JsonValue value = base::parse_json(pcb::contract_catalog_text(), {}).value();
  return value;
}

}  // namespace

base::Result<std::string> sample_board_json(bool maximal, std::size_t variant) {
  Generator generator(catalog(), maximal, variant);
  auto board = pcb::deserialize_board_from_value(
      generator.declaration_value("Zelvane.Pcb.Contracts.PcbBoard"));
  if (!board) return base::fail("generated board does not read back: " + board.error());
  std::string bytes;
  TARN_TRY_STATUS(pcb::write_pcb_board_json(*board, bytes));
  return bytes;
}

base::Result<std::string> sample_board_positional_json(std::size_t variant) {
  Generator generator(catalog(), true, variant, true);
  return base::json_compact_text(generator.declaration_value("Zelvane.Pcb.Contracts.PcbBoard"));
}

base::Result<std::string> sample_board_union_array_json(std::size_t variant) {
  Generator generator(catalog(), true, variant, false, true);
  return base::json_compact_text(generator.declaration_value("Zelvane.Pcb.Contracts.PcbBoard"));
}

std::size_t sample_variant_count() {
  std::size_t count = 1;
  for (const JsonValue& declaration : catalog().find("declarations")->as_array()) {
    if (const JsonValue* variants = declaration.find("variants")) {
      count = std::max(count, variants->as_array().size());
    }
  }
  return count;
}

}  // namespace tarn::testing
