#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kicad {

struct ManufacturingObservationBudgets {
  std::uint64_t max_source_bytes = 67'108'864;
  std::uint64_t max_records = 8'192;
  std::uint64_t max_string_bytes = 4'096;
  std::uint64_t max_commands = 2'000'000;
  std::uint64_t max_json_nodes = 1'000'000;
};

struct ByteRange {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

enum class CopperSide : std::uint8_t { Top = 0, Bot = 1, Inr = 2 };

struct CopperLayerMeaning {
  std::uint32_t layer = 1;
  CopperSide side = CopperSide::Top;
  friend bool operator==(const CopperLayerMeaning&, const CopperLayerMeaning&) = default;
};
struct PolarityMeaning {
  bool negative = false;
  friend bool operator==(const PolarityMeaning&, const PolarityMeaning&) = default;
};
struct DrillSpanMeaning {
  std::string plating;
  std::uint32_t from_layer = 1;
  std::uint32_t to_layer = 1;
  std::string drill_kind;
  std::optional<std::string> label;
  friend bool operator==(const DrillSpanMeaning&, const DrillSpanMeaning&) = default;
};
struct UninterpretedMeaning {
  friend bool operator==(const UninterpretedMeaning&, const UninterpretedMeaning&) = default;
};

using ManufacturingAttributeMeaning =
    std::variant<CopperLayerMeaning, PolarityMeaning, DrillSpanMeaning, UninterpretedMeaning>;

enum class ManufacturingAttributeOrigin : std::uint8_t {
  ParameterBlock = 0,
  AttributeComment = 1,
  JobFile = 2,
};

enum class FileFunctionAgreement : std::uint8_t {
  Identical = 0,
  Equivalent = 1,
  Conflicting = 2,
  NotComparable = 3,
};

struct ManufacturingAttribute {
  std::string key;
  std::string value;
  ManufacturingAttributeMeaning meaning;
  ByteRange span;
  bool authoritative = false;
  ManufacturingAttributeOrigin origin = ManufacturingAttributeOrigin::ParameterBlock;

  // How a job file's FileFunction (this) relates to a Gerber file's own declaration.
  FileFunctionAgreement file_function_agreement(const ManufacturingAttribute& gerber) const;
};

struct ManufacturingAttributeGroup {
  std::vector<ManufacturingAttribute> attributes;
  std::optional<std::string> path;
  ByteRange span;
  bool authoritative = true;
};

struct ManufacturingObservationIssue {
  std::string message;
  ByteRange span;
  friend bool operator==(const ManufacturingObservationIssue&,
                         const ManufacturingObservationIssue&) = default;
};

struct ManufacturingObservationSet {
  std::string source_sha256;
  std::vector<ManufacturingAttributeGroup> groups;
  std::vector<ManufacturingObservationIssue> issues;
  bool from_job_file = false;

  void push_issue(std::string message, ByteRange span);
};

// Reads the FileFunction and FilePolarity declarations of a Gerber job file or of one Gerber
// file. Only refused budgets and an oversized source fail; everything else is an issue.
std::expected<ManufacturingObservationSet, std::string> read_manufacturing_observations(
    std::string_view source, bool from_job_file, const ManufacturingObservationBudgets& budgets);

ManufacturingAttribute new_manufacturing_attribute(std::string_view key, std::string_view value,
                                                   ByteRange span,
                                                   ManufacturingAttributeOrigin origin,
                                                   bool interpretable);

std::optional<DrillSpanMeaning> parse_drill_span_function(
    const std::vector<std::string_view>& words, ManufacturingAttributeOrigin origin);

void read_gerber_job_observations(std::string_view text,
                                  const ManufacturingObservationBudgets& budgets,
                                  ManufacturingObservationSet& set);
void scan_gerber_header_observations(std::string_view text,
                                     const ManufacturingObservationBudgets& budgets,
                                     ManufacturingObservationSet& set);

}  // namespace kicad
