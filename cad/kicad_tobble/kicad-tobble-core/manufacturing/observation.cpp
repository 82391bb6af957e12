#include "cad/kicad_tobble/kicad-tobble-core/manufacturing/observation.hpp"

#include <charconv>

#include "base/sha256.hpp"
#include "base/utf8.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/sexpr/lexer.hpp"

namespace kicad {
namespace {

std::vector<std::string_view> split_commas(std::string_view value) {
  std::vector<std::string_view> words;
  for (;;) {
    const std::size_t comma = value.find(',');
    words.push_back(value.substr(0, comma));
    if (comma == std::string_view::npos) return words;
    value.remove_prefix(comma + 1);
  }
}

// A non-empty run of ASCII digits read as a positive 32-bit number.
std::optional<std::uint32_t> positive_u32(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  for (const char ch : digits) {
    if (ch < '0' || ch > '9') return std::nullopt;
  }
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc{} || end != digits.data() + digits.size() || value == 0) return std::nullopt;
  return value;
}

std::optional<CopperLayerMeaning> copper_rule(const std::vector<std::string_view>& words) {
  if (words[1].size() < 2 || words[1][0] != 'L') return std::nullopt;
  const auto layer = positive_u32(words[1].substr(1));
  if (!layer) return std::nullopt;
  CopperSide side;
  if (words[2] == "Top") {
    side = CopperSide::Top;
  } else if (words[2] == "Bot") {
    side = CopperSide::Bot;
  } else if (words[2] == "Inr") {
    side = CopperSide::Inr;
  } else {
    return std::nullopt;
  }
  return CopperLayerMeaning{*layer, side};
}

ManufacturingAttributeMeaning interpret_file_function(std::string_view value,
                                                      ManufacturingAttributeOrigin origin) {
  const auto words = split_commas(value);
  const auto drill = [&](bool labelled) -> ManufacturingAttributeMeaning {
    std::vector<std::string_view> used(words.begin(), words.begin() + (labelled ? 5 : 4));
    if (auto span = parse_drill_span_function(used, origin)) return *span;
    return UninterpretedMeaning{};
  };
  const auto copper = [&]() -> ManufacturingAttributeMeaning {
    if (auto layer = copper_rule(words)) return *layer;
    return UninterpretedMeaning{};
  };
  if (words.size() == 5 && (words[0] == "Plated" || words[0] == "NonPlated") &&
      (words[4] == "Drill" || words[4] == "Rout" || words[4] == "Mixed")) {
    return drill(true);
  }
  if (words.size() == 4) {
    if (words[0] == "NonPlated" || words[0] == "XPlated" || words[0] == "Plated")
      return drill(false);
    if (words[0] == "Copper" &&
        (words[3] == "Plane" || words[3] == "Mixed" || words[3] == "Signal")) {
      return copper();
    }
  }
  if (words.size() == 3 && words[0] == "Copper") return copper();
  return UninterpretedMeaning{};
}

// The UTF-8 decoder's description of the first bad sequence.
std::string utf8_fault(std::string_view bytes, std::size_t index) {
  const std::string_view rest = bytes.substr(index);
  const auto lead = static_cast<unsigned char>(rest[0]);
  std::size_t expected = 0;
  if (lead >= 0xC2 && lead <= 0xDF) expected = 2;
  if (lead >= 0xE0 && lead <= 0xEF) expected = 3;
  if (lead >= 0xF0 && lead <= 0xF4) expected = 4;
  if (expected != 0 && rest.size() < expected) {
    bool prefix = true;
    for (std::size_t i = 1; i < rest.size(); ++i) {
      prefix = prefix && (static_cast<unsigned char>(rest[i]) & 0xC0) == 0x80;
    }
    if (prefix) return "incomplete utf-8 byte sequence from index " + std::to_string(index);
  }
  std::size_t length = 1;
  while (expected != 0 && length < expected && length < rest.size() &&
         (static_cast<unsigned char>(rest[length]) & 0xC0) == 0x80) {
    ++length;
  }
  return "invalid utf-8 sequence of " + std::to_string(length) + " bytes from index " +
         std::to_string(index);
}

bool budgets_in_range(const ManufacturingObservationBudgets& b) {
  const auto within = [](std::uint64_t value, std::uint64_t ceiling) {
    return value >= 1 && value <= ceiling;
  };
  return within(b.max_source_bytes, 67'108'864) && within(b.max_records, 8'192) &&
         within(b.max_string_bytes, 4'096) && within(b.max_commands, 2'000'000) &&
         within(b.max_json_nodes, 1'000'000);
}

}  // namespace

void ManufacturingObservationSet::push_issue(std::string message, ByteRange span) {
  issues.push_back({std::move(message), span});
}

std::optional<DrillSpanMeaning> parse_drill_span_function(
    const std::vector<std::string_view>& words, ManufacturingAttributeOrigin origin) {
  if (words.size() < 4) return std::nullopt;
  const std::string_view plating = words[0];
  const std::string_view kind = words[3];
  const bool paired =
      (plating == "NonPlated" && kind == "NPTH") ||
      (plating == "Plated" && (kind == "PTH" || kind == "Blind" || kind == "Buried")) ||
      (plating == "XPlated" && kind == "XTH" && origin == ManufacturingAttributeOrigin::JobFile);
  if (!paired) return std::nullopt;
  const auto from = positive_u32(words[1]);
  const auto to = positive_u32(words[2]);
  if (!from || !to || *to < *from) return std::nullopt;
  DrillSpanMeaning out{std::string(plating), *from, *to, std::string(kind), std::nullopt};
  if (words.size() >= 5) out.label = std::string(words[4]);
  return out;
}

ManufacturingAttribute new_manufacturing_attribute(std::string_view key, std::string_view value,
                                                   ByteRange span,
                                                   ManufacturingAttributeOrigin origin,
                                                   bool interpretable) {
  ManufacturingAttribute out;
  out.key = std::string(key);
  out.value = std::string(value);
  out.span = span;
  out.origin = origin;
  out.authoritative = interpretable;
  out.meaning = UninterpretedMeaning{};
  if (!interpretable) return out;
  if (key == "FilePolarity") {
    if (value == "Positive") out.meaning = PolarityMeaning{false};
    if (value == "Negative") out.meaning = PolarityMeaning{true};
  } else if (key == "FileFunction") {
    out.meaning = interpret_file_function(value, origin);
  }
  return out;
}

FileFunctionAgreement ManufacturingAttribute::file_function_agreement(
    const ManufacturingAttribute& gerber) const {
  if (key != "FileFunction" || gerber.key != "FileFunction" || !authoritative ||
      !gerber.authoritative || origin != ManufacturingAttributeOrigin::JobFile ||
      gerber.origin == ManufacturingAttributeOrigin::JobFile) {
    return FileFunctionAgreement::NotComparable;
  }
  if (value == gerber.value) return FileFunctionAgreement::Identical;
  if (value == "Profile" && (gerber.value == "Profile,NP" || gerber.value == "Profile,P")) {
    return FileFunctionAgreement::Equivalent;
  }
  const std::size_t job_comma = value.find(',');
  const std::size_t gerber_comma = gerber.value.find(',');
  if (job_comma == std::string::npos || gerber_comma == std::string::npos) {
    return FileFunctionAgreement::Conflicting;
  }
  const std::string_view job_head = std::string_view(value).substr(0, job_comma);
  const std::string_view job_tail = std::string_view(value).substr(job_comma + 1);
  const std::string_view gerber_head = std::string_view(gerber.value).substr(0, gerber_comma);
  const std::string_view gerber_tail = std::string_view(gerber.value).substr(gerber_comma + 1);
  if (job_tail != gerber_tail || (job_tail != "Top" && job_tail != "Bot")) {
    return FileFunctionAgreement::Conflicting;
  }
  if ((job_head == "SolderMask" && gerber_head == "Soldermask") ||
      (job_head == "SolderPaste" && gerber_head == "Paste")) {
    return FileFunctionAgreement::Equivalent;
  }
  return FileFunctionAgreement::Conflicting;
}

std::expected<ManufacturingObservationSet, std::string> read_manufacturing_observations(
    std::string_view source, bool from_job_file, const ManufacturingObservationBudgets& budgets) {
  if (!budgets_in_range(budgets)) {
    return std::unexpected(
        std::string("Manufacturing observation budgets must be positive and within the hard "
                    "ceilings"));
  }
  if (source.size() > budgets.max_source_bytes) {
    return std::unexpected(std::string("Manufacturing observation source exceeds its byte budget"));
  }
  ManufacturingObservationSet set;
  set.source_sha256 = base::sha256_hex(source);
  set.from_job_file = from_job_file;
  const std::size_t valid = base::utf8_valid_prefix_length(source);
  if (valid != source.size()) {
    set.push_issue("Source is not UTF-8: " + utf8_fault(source, valid), {0, source.size()});
    return set;
  }
  if (from_job_file) {
    read_gerber_job_observations(source, budgets, set);
  } else {
    scan_gerber_header_observations(source, budgets, set);
  }
  for (auto& group : set.groups) {
    for (auto& attribute : group.attributes) {
      attribute.authoritative = attribute.authoritative && group.authoritative;
    }
  }
  return set;
}

}  // namespace kicad
