#include "cad/kicad_tobble/kicad-tobble-core/sexpr/projection.hpp"

#include <algorithm>
#include <array>
#include <deque>
#include <utility>

#include "cad/kicad_tobble/kicad-tobble-core/sexpr/decode_string.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/sexpr/lexer.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/sexpr/source_text.hpp"

namespace kicad::sexpr {
namespace {

using lexer::Token;
using lexer::TokenKind;

constexpr SourceLocation kStart{0, 1, 1};

enum class HeadState : std::uint8_t { Pending, Absent, Present };

struct OpenForm {
  std::string_view head;
  SourceLocation start;
  HeadState head_state = HeadState::Pending;
  bool owns_pooled_head = false;
  bool candidate = false;
  bool descend = false;
  bool teardrops = false;
  std::uint8_t teardrops_state = 0;
};

bool is_teardrops_number_field(std::string_view name) {
  return name == "max_width" || name == "max_length" || name == "curve_points" ||
         name == "filter_ratio" || name == "best_width_ratio" || name == "best_length_ratio";
}

std::unexpected<KicadSourceError> projection_error(std::string message, SourceLocation at,
                                                   std::uint8_t kind,
                                                   std::optional<std::string> snippet = {}) {
  return std::unexpected(make_source_error(std::move(message), at, source_stage::kStructure, kind,
                                           std::move(snippet)));
}

class Projector {
 public:
  Projector(std::string_view source, const FormSelector& selector, const ProjectionLimits& limits)
      : source_(source), selector_(selector), limits_(limits) {
    stack_.reserve(64);
    path_.reserve(64);
  }

  std::expected<std::vector<ProjectedForm>, KicadSourceError> run() {
    lexer::Lexer lexer(source_);
    std::array<Token, 256> buffer;
    bool opened_any = false;
    for (;;) {
      const std::size_t count = lexer.fill(buffer.data(), buffer.size());
      for (std::size_t i = 0; i < count; ++i) {
        const Token& token = buffer[i];
        if (token.kind == TokenKind::OpenParen) {
          opened_any = true;
          if (auto opened = open_form(token); !opened) return std::unexpected(opened.error());
        } else if (token.kind == TokenKind::CloseParen) {
          if (auto closed = close_form(token); !closed) return std::unexpected(closed.error());
        } else if (auto taken = take_atom(token); !taken) {
          return std::unexpected(taken.error());
        }
      }
      if (count < buffer.size()) break;
    }
    if (lexer.has_error()) return std::unexpected(lexer.error());
    if (!stack_.empty()) {
      return projection_error("Unbalanced opening parenthesis", stack_.back().start,
                              source_kind::kUnbalancedOpen);
    }
    if (!opened_any) {
      return projection_error("No or empty expression", kStart, source_kind::kNoExpression);
    }
    std::stable_sort(
        selected_.begin(), selected_.end(),
        [](const ProjectedForm& a, const ProjectedForm& b) { return a.span.start < b.span.start; });
    return std::move(selected_);
  }

 private:
  // Whether the children of the innermost form are candidates; its head (if any) is already
  // on the path.
  bool decide_descend(const OpenForm& form, std::uint64_t depth) const {
    if (!form.candidate) return false;
    if (selector_.max_depth && depth >= *selector_.max_depth) return false;
    if (!selector_.paths) return true;
    for (const auto& member : *selector_.paths) {
      if (member.size() <= path_.size()) continue;
      if (std::equal(path_.begin(), path_.end(), member.begin())) return true;
    }
    return false;
  }

  void settle_headless(OpenForm& form, std::uint64_t depth) {
    form.head_state = HeadState::Absent;
    form.descend = decide_descend(form, depth);
  }

  std::expected<void, KicadSourceError> open_form(const Token& token) {
    const std::uint64_t depth = stack_.size();
    if (depth > limits_.max_depth) {
      return projection_error("Projection nesting exceeds max_depth", token.location,
                              source_kind::kLimit);
    }
    bool candidate = true;
    if (!stack_.empty()) {
      OpenForm& parent = stack_.back();
      if (parent.head_state == HeadState::Pending) settle_headless(parent, depth - 1);
      candidate = parent.descend;
    }
    OpenForm form;
    form.start = token.location;
    form.candidate = candidate;
    stack_.push_back(form);
    return {};
  }

  std::expected<void, KicadSourceError> take_atom(const Token& token) {
    if (stack_.empty()) {
      return projection_error("Missing initial opening parenthesis", token.location,
                              source_kind::kMissingOpen, std::string(token.text));
    }
    OpenForm& form = stack_.back();
    if (form.head_state == HeadState::Pending) {
      if (token.text.size() > limits_.max_head_bytes) {
        return projection_error("Projection form head exceeds max_head_bytes", token.location,
                                source_kind::kLimit);
      }
      if (token.kind == TokenKind::QuotedString) {
        pooled_heads_.push_back(*decode_string_token(token.text));
        form.head = pooled_heads_.back();
        form.owns_pooled_head = true;
      } else {
        form.head = token.text;
      }
      form.head_state = HeadState::Present;
      form.teardrops = form.head == "teardrops";
      path_.push_back(form.head);
      form.descend = decide_descend(form, stack_.size() - 1);
      return {};
    }
    if (form.teardrops) {
      if (form.teardrops_state == 0) {
        if (is_teardrops_number_field(token.text)) form.teardrops_state = 1;
      } else {
        form.teardrops_state = 2;
      }
    }
    return {};
  }

  bool selects(const OpenForm& form, std::uint64_t depth) const {
    if (!form.candidate) return false;
    const bool has_head = form.head_state == HeadState::Present;
    if (selector_.heads && (!has_head || !selector_.heads->contains(form.head))) return false;
    if (selector_.min_depth && depth < *selector_.min_depth) return false;
    if (selector_.max_depth && depth > *selector_.max_depth) return false;
    if (selector_.paths) {
      bool found = false;
      for (const auto& member : *selector_.paths) {
        if (member.size() == path_.size() &&
            std::equal(path_.begin(), path_.end(), member.begin())) {
          found = true;
          break;
        }
      }
      if (!found) return false;
    }
    return true;
  }

  std::expected<void, KicadSourceError> close_form(const Token& token) {
    if (stack_.empty()) {
      return projection_error("Unbalanced closing parenthesis", token.location,
                              source_kind::kUnbalancedClose);
    }
    OpenForm& form = stack_.back();
    if (form.teardrops && form.teardrops_state == 2) {
      form.teardrops_state = 0;
      return {};
    }
    const std::uint64_t depth = stack_.size() - 1;
    if (selects(form, depth)) {
      ProjectedForm projected;
      projected.path.assign(path_.begin(), path_.end());
      if (form.head_state == HeadState::Present) projected.head = std::string(form.head);
      projected.depth = depth;
      projected.span = {form.start.offset, token.location.offset + 1};
      projected.start = form.start;
      projected.end = {token.location.offset + 1, token.location.line, token.location.column + 1};
      selected_.push_back(std::move(projected));
      if (selected_.size() > limits_.max_selected_forms) {
        return projection_error("Projection selection exceeds max_selected_forms", token.location,
                                source_kind::kLimit);
      }
    }
    if (form.head_state == HeadState::Present) path_.pop_back();
    if (form.owns_pooled_head) pooled_heads_.pop_back();
    stack_.pop_back();
    return {};
  }

  std::string_view source_;
  const FormSelector& selector_;
  const ProjectionLimits& limits_;
  std::vector<OpenForm> stack_;
  std::vector<std::string_view> path_;
  // Decoded quoted heads of open forms; a deque keeps views into earlier entries valid.
  std::deque<std::string> pooled_heads_;
  std::vector<ProjectedForm> selected_;
};

}  // namespace

std::expected<std::vector<ProjectedForm>, KicadSourceError> project_forms(
    std::string_view source, const FormSelector& selector, const ProjectionLimits& limits) {
  if (selector.min_depth && selector.max_depth && *selector.max_depth < *selector.min_depth) {
    return projection_error("Selector min_depth cannot exceed max_depth", kStart,
                            source_kind::kInvalidSelector);
  }
  if (source.size() > limits.max_source_bytes) {
    return projection_error("Projection source exceeds max_source_bytes", kStart,
                            source_kind::kLimit);
  }
  if (auto utf8 = check_source_utf8(source); !utf8) return std::unexpected(std::move(utf8).error());
  return Projector(source, selector, limits).run();
}

}  // namespace kicad::sexpr

namespace kicad {

std::expected<std::string_view, KicadSourceError> check_form_span(const sexpr::ProjectedForm& form,
                                                                  std::string_view source) {
  const auto is_boundary = [&](std::uint64_t at) {
    return at == source.size() || (static_cast<unsigned char>(source[at]) & 0xC0) != 0x80;
  };
  if (form.span.start <= form.span.end && form.span.end <= source.size() &&
      is_boundary(form.span.start) && is_boundary(form.span.end)) {
    return source.substr(form.span.start, form.span.end - form.span.start);
  }
  return std::unexpected(make_source_error("Form span is not a valid range for this source",
                                           form.start, source_stage::kStructure,
                                           source_kind::kSpanMismatch));
}

}  // namespace kicad
