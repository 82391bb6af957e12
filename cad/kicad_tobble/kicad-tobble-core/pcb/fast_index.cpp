#include "cad/kicad_tobble/kicad-tobble-core/pcb/fast_index.hpp"

#include <array>

#include "cad/kicad_tobble/kicad-tobble-core/sexpr/source_text.hpp"

namespace kicad::pcb {
namespace {

enum : std::uint8_t { kOther = 0, kBlank, kLineFeed, kReturn, kOpen, kClose, kQuote, kStop };

constexpr std::array<std::uint8_t, 256> make_classes() {
  std::array<std::uint8_t, 256> table{};
  table[' '] = kBlank;
  table['\t'] = kBlank;
  table['\v'] = kBlank;
  table['\f'] = kBlank;
  table['\n'] = kLineFeed;
  table['\r'] = kReturn;
  table['('] = kOpen;
  table[')'] = kClose;
  table['"'] = kQuote;
  table['#'] = kStop;
  for (int b = 0x80; b < 0x100; ++b) table[b] = kStop;
  return table;
}

constexpr auto kClasses = make_classes();

bool ends_atom(unsigned char byte) {
  return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r' || byte == '\f' ||
         byte == '(' || byte == ')';
}

bool is_teardrops_number_field(std::string_view name) {
  return name == "max_width" || name == "max_length" || name == "curve_points" ||
         name == "filter_ratio" || name == "best_width_ratio" || name == "best_length_ratio";
}

struct Open {
  SourceLocation start;
  std::string_view head;
  bool head_pending = true;
  bool has_head = false;
  bool teardrops = false;
  std::uint8_t teardrops_state = 0;
  bool footprint = false;
};

class Scanner {
 public:
  Scanner(std::string_view source, const PcbReadLimits& limits)
      : data_(source.data()), size_(source.size()), limits_(limits) {
    stack_.reserve(64);
  }

  std::optional<FastBoardIndex> run() {
    while (at_ < size_) {
      const auto byte = static_cast<unsigned char>(data_[at_]);
      switch (kClasses[byte]) {
        case kBlank:
          ++at_;
          break;
        case kLineFeed:
          ++at_;
          new_line();
          break;
        case kReturn:
          ++at_;
          if (at_ < size_ && data_[at_] == '\n') ++at_;
          new_line();
          break;
        case kOpen:
          if (!open()) return std::nullopt;
          break;
        case kClose:
          if (!close()) return std::nullopt;
          break;
        case kQuote:
          if (!string()) return std::nullopt;
          break;
        case kStop:
          return std::nullopt;
        default:
          if (!atom()) return std::nullopt;
          break;
      }
    }
    if (!stack_.empty() || !root_closed_) return std::nullopt;
    return std::move(index_);
  }

 private:
  SourceLocation here() const { return {at_, line_, at_ - line_start_ - continuation_ + 1}; }

  void new_line() {
    ++line_;
    line_start_ = at_;
    continuation_ = 0;
  }

  void settle_head(Open& form) {
    if (!form.head_pending) return;
    form.head_pending = false;
  }

  bool open() {
    const std::uint64_t depth = stack_.size();
    if (depth > limits_.max_depth) return false;
    if (depth == 0 && root_closed_) return false;
    if (!stack_.empty()) settle_head(stack_.back());
    Open form;
    form.start = here();
    stack_.push_back(form);
    ++at_;
    return true;
  }

  bool atom() {
    if (stack_.empty()) return false;
    const std::size_t begin = at_;
    while (at_ < size_) {
      const auto byte = static_cast<unsigned char>(data_[at_]);
      if (byte >= 0x80) return false;
      if (ends_atom(byte)) break;
      ++at_;
    }
    const std::string_view text(data_ + begin, at_ - begin);
    Open& form = stack_.back();
    if (form.head_pending) {
      if (text.size() > kChildHeadCap) return false;
      form.head_pending = false;
      form.has_head = true;
      form.head = text;
      form.teardrops = text == "teardrops";
      form.footprint = stack_.size() == 2 && (text == "footprint" || text == "module");
      return true;
    }
    track_teardrops(form, text);
    return true;
  }

  static void track_teardrops(Open& form, std::string_view text) {
    if (!form.teardrops) return;
    if (form.teardrops_state == 0) {
      if (is_teardrops_number_field(text)) form.teardrops_state = 1;
    } else {
      form.teardrops_state = 2;
    }
  }

  bool string() {
    if (stack_.empty()) return false;
    Open& form = stack_.back();
    if (form.head_pending) return false;  // a quoted head would need decoding
    const std::size_t begin = at_;
    ++at_;
    for (;;) {
      if (at_ >= size_) return false;
      const auto byte = static_cast<unsigned char>(data_[at_]);
      if (byte == '"') {
        ++at_;
        break;
      }
      if (byte >= 0x80) {
        continuation_ += (byte & 0xC0) == 0x80;
        ++at_;
        continue;
      }
      if (byte == '\\') {
        ++at_;
        if (at_ >= size_) return false;
        const auto escaped = static_cast<unsigned char>(data_[at_]);
        if (escaped != '\n' && escaped != '\r') {
          continuation_ += (escaped & 0xC0) == 0x80;
          ++at_;
          continue;
        }
      }
      if (data_[at_] == '\n' || data_[at_] == '\r') {
        if (data_[at_] == '\r' && at_ + 1 < size_ && data_[at_ + 1] == '\n') ++at_;
        ++at_;
        new_line();
        continue;
      }
      ++at_;
    }
    track_teardrops(form, std::string_view(data_ + begin, at_ - begin));
    return true;
  }

  bool close() {
    if (stack_.empty()) return false;
    Open& form = stack_.back();
    if (form.head_pending) form.head_pending = false;
    if (form.teardrops && form.teardrops_state == 2) {
      form.teardrops_state = 0;
      ++at_;
      return true;
    }
    const SourceLocation close_at = here();
    const std::size_t depth = stack_.size() - 1;
    ++at_;
    if (depth <= 2) {
      ProjectedForm projected;
      projected.depth = depth;
      projected.span = {form.start.offset, close_at.offset + 1};
      projected.start = form.start;
      projected.end = {close_at.offset + 1, close_at.line, close_at.column + 1};
      if (form.has_head) projected.head = std::string(form.head);
      if (!record(std::move(projected), form)) return false;
    }
    stack_.pop_back();
    return true;
  }

  bool record(ProjectedForm&& projected, const Open& form) {
    const std::size_t depth = projected.depth;
    if (depth == 0) {
      if (!form.has_head || form.head != "kicad_pcb") return false;
      projected.path = {std::string(form.head)};
      index_.root = std::move(projected);
      root_closed_ = true;
      return true;
    }
    if (depth == 1) {
      if (index_.top_level.size() >= limits_.max_top_level_forms) return false;
      projected.path = {std::string(stack_.front().head)};
      if (form.has_head) projected.path.push_back(*projected.head);
      if (form.footprint) {
        index_.footprint_children.push_back(std::move(children_));
        children_.clear();
      }
      index_.top_level.push_back(std::move(projected));
      return true;
    }
    const Open& parent = stack_[stack_.size() - 2];
    if (!parent.footprint) return true;
    if (children_.size() >= limits_.max_footprint_items) return false;
    projected.depth = 1;
    projected.path = {std::string(parent.head), projected.head.value_or(std::string())};
    children_.push_back(std::move(projected));
    return true;
  }

  const char* data_;
  std::size_t size_;
  const PcbReadLimits& limits_;
  std::size_t at_ = 0;
  std::uint64_t line_ = 1;
  std::size_t line_start_ = 0;
  std::size_t continuation_ = 0;
  bool root_closed_ = false;
  std::vector<Open> stack_;
  Forms children_;
  FastBoardIndex index_;
};

}  // namespace

std::optional<FastBoardIndex> fast_index_board(std::string_view source,
                                               const PcbReadLimits& limits) {
  if (source.size() > limits.max_source_bytes) return std::nullopt;
  if (!sexpr::check_source_utf8(source)) return std::nullopt;
  return Scanner(source, limits).run();
}

}  // namespace kicad::pcb
