// Gerber file headers: FileFunction and FilePolarity attributes, interpreted only before the
// first command that ends the header.
#include <optional>

#include "cad/kicad_tobble/kicad-tobble-core/manufacturing/observation.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/unicode_space.hpp"

namespace kicad {
namespace {

// Only the start is looked at: the scan calls this on the whole rest of the file before every
// command, so trimming the far end as well would cost the length of any trailing white space
// each time.
std::string_view trim_start(std::string_view text) { return trim_unicode_whitespace_start(text); }

std::string_view trim_end(std::string_view text) {
  const std::string_view trimmed = trim_unicode_whitespace(text);
  if (trimmed.empty()) return trimmed;
  return text.substr(0, static_cast<std::size_t>(trimmed.data() - text.data()) + trimmed.size());
}

class GerberHeaderScan {
 public:
  GerberHeaderScan(std::string_view text, const ManufacturingObservationBudgets& budgets,
                   ManufacturingObservationSet& set)
      : text_(text), budgets_(budgets), set_(set) {
    group_.span = {0, text.size()};
  }

  void run() {
    while (position_ < text_.size()) {
      const std::string_view rest = trim_start(text_.substr(position_));
      if (rest.empty()) break;
      position_ = static_cast<std::size_t>(rest.data() - text_.data());
      const bool keep_going = text_[position_] == '%' ? read_block() : read_word();
      if (!keep_going) break;
    }
    set_.groups.push_back(std::move(group_));
  }

  void push_issue(std::string message, ByteRange span) {
    group_.authoritative = false;
    if (set_.issues.size() < budgets_.max_records) set_.push_issue(std::move(message), span);
  }

  void record_attribute(std::string_view command, ByteRange span,
                        ManufacturingAttributeOrigin origin) {
    if (command.size() <= 2 || !command.starts_with("TF.")) return;
    const std::string_view rest = command.substr(3);
    const std::size_t comma = rest.find(',');
    if (comma == std::string_view::npos) {
      if (rest == "FileFunction" || rest == "FilePolarity") {
        push_issue("Manufacturing attribute has no value", span);
      }
      return;
    }
    const std::string_view key = rest.substr(0, comma);
    if (key != "FileFunction" && key != "FilePolarity") return;
    const std::string_view value = rest.substr(comma + 1);
    if (value.size() > budgets_.max_string_bytes ||
        group_.attributes.size() >= budgets_.max_records) {
      push_issue("Manufacturing attribute exceeds its count/string budget", span);
      return;
    }
    for (const auto& earlier : group_.attributes) {
      if (earlier.key == key) {
        push_issue("Duplicate manufacturing attribute retained without first/last-wins authority",
                   span);
        break;
      }
    }
    ManufacturingAttribute attribute =
        new_manufacturing_attribute(key, value, span, origin, in_header_);
    if (!in_header_) push_issue("Manufacturing attribute is outside the declared header", span);
    group_.attributes.push_back(std::move(attribute));
  }

 private:
  // Counts one command; false when the budget is exhausted (the scan then ends).
  bool count_command(ByteRange span) {
    ++commands_;
    if (commands_ > budgets_.max_commands) {
      push_issue("Gerber command count exceeds its observation budget", span);
      return false;
    }
    return true;
  }

  bool read_block() {
    const std::size_t open = position_;
    const std::size_t close = text_.find('%', open + 1);
    if (close == std::string_view::npos) {
      push_issue("Unclosed Gerber parameter block", {open, text_.size()});
      return false;
    }
    const ByteRange block{open, close + 1};
    const std::string_view content = text_.substr(open + 1, close - open - 1);
    position_ = close + 1;
    if (trim_start(content).starts_with("AM")) return count_command(block);
    if (!trim_end(content).ends_with('*')) {
      push_issue("Gerber parameter block has no complete command terminator", block);
      return true;
    }
    const std::string_view command = trim_unicode_whitespace(content);
    if (command.substr(0, command.size() - 1).find('*') != std::string_view::npos) {
      in_header_ = false;
      push_issue("Mixed parameter commands are outside the qualified singleton attribute context",
                 block);
      return read_pieces(content, open + 1);
    }
    if (command.size() >= 4 && command.starts_with("TF.")) return read_pieces(content, open + 1);
    const bool keeps_header =
        command.size() >= 3 &&
        (command.starts_with("FS") || command.starts_with("MO") || command.starts_with("AD"));
    if (!keeps_header) in_header_ = false;
    return count_command(block);
  }

  bool read_pieces(std::string_view content, std::size_t content_start) {
    std::size_t start = 0;
    while (start < content.size()) {
      const std::size_t star = content.find('*', start);
      const std::size_t end = star == std::string_view::npos ? content.size() : star + 1;
      const ByteRange span{content_start + start, content_start + end};
      if (!count_command(span)) return false;
      std::string_view piece = content.substr(start, end - start);
      while (piece.ends_with('*')) piece.remove_suffix(1);
      record_attribute(trim_unicode_whitespace(piece), span,
                       ManufacturingAttributeOrigin::ParameterBlock);
      start = end;
    }
    return true;
  }

  bool read_word() {
    const std::size_t star = text_.find('*', position_);
    if (star == std::string_view::npos) {
      push_issue("Unclosed Gerber command", {position_, text_.size()});
      return false;
    }
    const ByteRange span{position_, star + 1};
    const std::string_view command =
        trim_unicode_whitespace(text_.substr(position_, star - position_));
    position_ = star + 1;
    if (!count_command(span)) return false;
    if (command.size() >= 8 && command.starts_with("G04 #@! ")) {
      record_attribute(command.substr(8), span, ManufacturingAttributeOrigin::AttributeComment);
      return true;
    }
    if (command.starts_with("G04")) return true;
    if (in_header_ && !ends_header_as_expected(command)) {
      push_issue("Unsupported standard header command; later declarations remain raw-only", span);
    }
    in_header_ = false;
    return true;
  }

  static bool ends_header_as_expected(std::string_view command) {
    if (command.empty()) return false;
    const char first = command.front();
    if (first == 'X' || first == 'Y' || first == 'D' || first == 'I' || first == 'J') return true;
    for (const std::string_view prefix : {"G01", "G02", "G03", "G1", "G2", "G3", "G36", "G37",
                                          "G70", "G71", "G74", "G75", "G90", "G91", "M02"}) {
      if (command.starts_with(prefix)) return true;
    }
    return false;
  }

  std::string_view text_;
  const ManufacturingObservationBudgets& budgets_;
  ManufacturingObservationSet& set_;
  ManufacturingAttributeGroup group_;
  std::size_t position_ = 0;
  std::uint64_t commands_ = 0;
  bool in_header_ = true;
};

}  // namespace

void scan_gerber_header_observations(std::string_view text,
                                     const ManufacturingObservationBudgets& budgets,
                                     ManufacturingObservationSet& set) {
  GerberHeaderScan(text, budgets, set).run();
}

}  // namespace kicad
