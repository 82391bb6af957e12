#include "cad/kicad_tobble/kicad-tobble-core/text_layout/text_linebreak.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kicad {
namespace text_linebreak {
namespace {

std::unexpected<TextLayoutError> fail(std::string path, std::string message, std::uint8_t kind) {
  return std::unexpected(TextLayoutError{std::move(path), std::move(message), kind});
}

TextLayoutError output_error() {
  return TextLayoutError{"$.output", "linebreak output byte limit exceeded", 0};
}

bool is_opener(std::string_view text, std::size_t at) {
  return at + 1 < text.size() && (text[at] == '^' || text[at] == '_' || text[at] == '~') &&
         text[at + 1] == '{';
}

bool ends_with_space(std::string_view text, const Token& token) {
  return token.end > token.start && text[token.end - 1] == ' ';
}

class Breaker {
 public:
  Breaker(const LineLayoutContext& context, const LineBreakLimits& limits, double available)
      : context_(context),
        limits_(limits),
        available_(available),
        text_(context.request.shaping.text) {
    out_.reserve(static_cast<std::size_t>(
        std::min<std::uint64_t>({limits.max_output_bytes, text_.size(), 4096})));
  }

  TextLayoutResult<std::string> run() {
    std::size_t start = 0;
    while (start < text_.size()) {
      const std::size_t feed = text_.find('\n', start);
      const bool ended = feed != std::string_view::npos;
      const std::size_t end = ended ? feed : text_.size();
      if (auto done = paragraph(start, end); !done) return std::unexpected(std::move(done).error());
      if (ended) {
        if (auto written = write_single('\n'); !written) return std::unexpected(written.error());
      }
      start = ended ? feed + 1 : text_.size();
    }
    return std::move(out_);
  }

 private:
  std::expected<void, TextLayoutError> write_single(char ch) {
    if (out_.size() >= limits_.max_output_bytes) return std::unexpected(output_error());
    out_.push_back(ch);
    return {};
  }

  std::expected<void, TextLayoutError> write_text(std::string_view bytes) {
    if (bytes.size() >
        limits_.max_output_bytes - std::min<std::uint64_t>(out_.size(), limits_.max_output_bytes)) {
      return std::unexpected(output_error());
    }
    out_.append(bytes);
    return {};
  }

  TextLayoutResult<double> measure(std::size_t start, std::size_t end) {
    auto line = text_block_layout::layout_line(context_, start, end, markup_nodes_, totals_);
    if (!line) return std::unexpected(std::move(line).error());
    return line->width;
  }

  TextLayoutResult<std::vector<Token>> tokens_of(std::size_t start, std::size_t end) {
    std::vector<Token> tokens;
    std::size_t at = start;
    while (at < end) {
      if (token_count_ >= limits_.max_tokens) {
        return fail("$.tokens", "linebreak token limit exceeded", 0);
      }
      ++token_count_;
      const std::size_t from = at;
      if (is_opener(text_.substr(0, end), at)) {
        at += 2;
        std::uint64_t depth = 1;
        while (at < end && depth > 0) {
          if (is_opener(text_.substr(0, end), at)) {
            ++depth;
            at += 2;
          } else {
            if (text_[at] == '}') --depth;
            ++at;
          }
        }
      } else if (text_[at] == ' ') {
        ++at;
      } else {
        while (at < end && !is_opener(text_.substr(0, end), at)) {
          if (text_[at++] == ' ') break;
        }
      }
      tokens.push_back({from, at});
    }
    return tokens;
  }

  std::expected<void, TextLayoutError> write_group(const WordGroup& group) {
    const bool trailing = ends_with_space(text_, group.back());
    for (std::size_t i = 0; i < group.size(); ++i) {
      const Token& token = group[i];
      const std::size_t end = (trailing && i + 1 == group.size()) ? token.end - 1 : token.end;
      if (auto written = write_text(text_.substr(token.start, end - token.start)); !written) {
        return written;
      }
    }
    pending_ = trailing ? 1 : 0;
    return {};
  }

  std::expected<void, TextLayoutError> paragraph(std::size_t start, std::size_t end) {
    auto tokens = tokens_of(start, end);
    if (!tokens) return std::unexpected(std::move(tokens).error());
    std::vector<WordGroup> groups;
    for (const Token& token : *tokens) {
      if (groups.empty() || ends_with_space(text_, groups.back().back())) {
        groups.push_back({token});
      } else {
        groups.back().push_back(token);
      }
    }
    double space_width = 0;
    if (const auto space = find_first_space(groups, text_)) {
      auto width = measure(space->start, space->end);
      if (!width) return std::unexpected(std::move(width).error());
      space_width = *width;
    }
    pending_ = 0;
    double line_width = 0;
    bool suppress = false;
    for (const WordGroup& group : groups) {
      double group_width = 0;
      for (const Token& token : group) {
        const std::size_t end_at = (token.end - token.start >= 2 && ends_with_space(text_, token))
                                       ? token.end - 1
                                       : token.end;
        auto width = measure(token.start, end_at);
        if (!width) return std::unexpected(std::move(width).error());
        group_width += *width;
      }
      const bool lone_space =
          group.size() == 1 && group[0].end - group[0].start == 1 && text_[group[0].start] == ' ';
      const bool fits =
          pending_ == 0 ||
          static_cast<double>(pending_) * space_width + line_width + group_width <= available_;
      if (fits && lone_space) {
        if (pending_ == std::numeric_limits<std::uint64_t>::max()) {
          return std::unexpected(pending_space_overflow());
        }
        ++pending_;
        continue;
      }
      if (fits) {
        double base = line_width;
        if (!suppress) {
          for (std::uint64_t i = 0; i < pending_; ++i) {
            if (auto written = write_single(' '); !written) return written;
          }
          base = static_cast<double>(pending_) * space_width + line_width;
        }
        if (auto written = write_group(group); !written) return written;
        line_width = group_width + base;
        suppress = false;
        continue;
      }
      if (auto written = write_single('\n'); !written) return written;
      line_width = 0;
      if (lone_space) {
        pending_ = 1;
        suppress = true;
        continue;
      }
      if (auto written = write_group(group); !written) return written;
      line_width = group_width;
      suppress = false;
    }
    return {};
  }

  const LineLayoutContext& context_;
  const LineBreakLimits& limits_;
  double available_;
  std::string_view text_;
  std::string out_;
  std::uint64_t token_count_ = 0;
  std::uint64_t markup_nodes_ = 0;
  TextLayoutAggregates totals_;
  std::uint64_t pending_ = 0;
};

}  // namespace

std::optional<ByteSpanU> find_first_space(const std::vector<WordGroup>& groups,
                                          std::string_view text) {
  for (const auto& group : groups) {
    for (const auto& token : group) {
      const std::size_t at = text.substr(token.start, token.end - token.start).find(' ');
      if (at != std::string_view::npos) return ByteSpanU{token.start + at, token.start + at + 1};
    }
  }
  return std::nullopt;
}

TextLayoutResult<std::string> finish_output(std::string text, std::uint64_t max_output_bytes) {
  if (text.size() > max_output_bytes) return std::unexpected(output_error());
  return text;
}

TextLayoutError pending_space_overflow() {
  return TextLayoutError{"$.tokens", "pending space count overflowed", 0};
}

TextLayoutResult<std::string> break_lines(text::font_outline::FontBytes font,
                                          const TextBlockRequest& request, double column_width,
                                          const LineBreakLimits& limits) {
  if (auto valid = text_block_layout::validate_block_request(
          request, limits.block.outline.shaping.max_text_bytes);
      !valid) {
    return std::unexpected(std::move(valid).error());
  }
  if (!std::isfinite(column_width)) return fail("$.column_width", "column width must be finite", 1);
  const std::string& text = request.shaping.text;
  if (column_width <= 0 || text.find(' ') == std::string::npos) {
    return finish_output(text, limits.max_output_bytes);
  }
  auto faces =
      text::cad_text_realization::layout_styled_runs(font, request.shaping, limits.block.outline);
  if (!faces) return std::unexpected(text_layout_error_from(faces.error()));
  auto metadata = text_block_layout::count_run_metadata_bytes(request.shaping);
  if (!metadata) return std::unexpected(std::move(metadata).error());
  const LineLayoutContext context{limits.block, *metadata, *faces, request};
  auto wrapped = Breaker(context, limits, column_width - request.stroke_width).run();
  if (!wrapped) return wrapped;
  return finish_output(std::move(*wrapped), limits.max_output_bytes);
}

}  // namespace text_linebreak
}  // namespace kicad
