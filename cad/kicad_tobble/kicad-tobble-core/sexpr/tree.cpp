#include "cad/kicad_tobble/kicad-tobble-core/sexpr/tree.hpp"

#include <array>
#include <charconv>
#include <cstdio>
#include <optional>
#include <utility>

#include "cad/kicad_tobble/kicad-tobble-core/sexpr/decode_string.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/sexpr/lexer.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/sexpr/number_text.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/sexpr/source_text.hpp"

namespace kicad::sexpr {
namespace {

using lexer::Token;
using lexer::TokenKind;
template <class T>
using Read = std::expected<T, KicadSourceError>;

constexpr SourceLocation kStart{0, 1, 1};

std::unexpected<KicadSourceError> structure_error(std::string message, SourceLocation at,
                                                  std::uint8_t kind,
                                                  std::optional<std::string> snippet = {}) {
  return std::unexpected(make_source_error(std::move(message), at, source_stage::kStructure, kind,
                                           std::move(snippet)));
}

bool is_teardrops_flag_field(std::string_view name) {
  return name == "enabled" || name == "curved_edges" || name == "allow_two_segments" ||
         name == "prefer_zone_connections";
}

bool is_teardrops_number_field(std::string_view name) {
  return name == "max_width" || name == "max_length" || name == "curve_points" ||
         name == "filter_ratio" || name == "best_width_ratio" || name == "best_length_ratio";
}

bool is_teardrops_field(const Token& token) {
  return token.kind == TokenKind::Symbol &&
         (is_teardrops_flag_field(token.text) || is_teardrops_number_field(token.text));
}

bool is_yes_no(std::string_view text) {
  std::string lower(text);
  for (char& ch : lower) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return lower == "yes" || lower == "no" || lower == "true" || lower == "false";
}

SexprNode make_list(std::vector<SexprNode> items) { return SexprNode{SexprList{std::move(items)}}; }

class TreeReader {
 public:
  TreeReader(std::string_view source, const SexprLimits& limits)
      : limits_(limits), lexer_(source) {}

  // The next token without taking it; no value at end of input.
  Read<std::optional<Token>> peek() {
    if (!lookahead_) {
      Token token;
      switch (lexer_.advance(token)) {
        case lexer::Step::Token:
          lookahead_ = token;
          break;
        case lexer::Step::End:
          return std::nullopt;
        case lexer::Step::Error:
          return std::unexpected(lexer_.error());
      }
    }
    return lookahead_;
  }

  Read<std::optional<Token>> take() {
    auto next = peek();
    if (next) lookahead_.reset();
    return next;
  }

  SourceLocation here() const { return lexer_.location(); }

  Read<void> count_node(const SourceLocation& at) {
    if (nodes_ != std::numeric_limits<std::uint64_t>::max()) ++nodes_;
    if (nodes_ > limits_.max_nodes) {
      return structure_error("S-expression tree exceeds max_nodes", at, source_kind::kLimit);
    }
    return {};
  }

  Read<SourceLocation> expect_token(TokenKind kind, const char* message) {
    auto next = take();
    if (!next) return std::unexpected(std::move(next).error());
    if (!*next) return structure_error(message, here(), source_kind::kUnbalancedOpen);
    if ((*next)->kind != kind) {
      return structure_error(message, (*next)->location, source_kind::kInvalidValue,
                             std::string((*next)->text));
    }
    return (*next)->location;
  }

  Read<SexprNode> atom_node(const Token& token) {
    if (auto counted = count_node(token.location); !counted) {
      return std::unexpected(std::move(counted).error());
    }
    switch (token.kind) {
      case TokenKind::Symbol:
        return SexprNode{SexprSymbol{std::string(token.text)}};
      case TokenKind::QuotedString: {
        auto decoded = decode_string_token(token.text, limits_.max_decoded_string_bytes);
        if (!decoded) {
          return structure_error("Decoded string exceeds max_decoded_string_bytes", token.location,
                                 source_kind::kLimit);
        }
        return SexprNode{SexprString{std::move(*decoded)}};
      }
      case TokenKind::Integer: {
        const auto value = parse_integer_text(token.text);
        if (!value) {
          return structure_error("Integer token is outside the initial i64 representation",
                                 token.location, source_kind::kIntegerRange,
                                 std::string(token.text));
        }
        return SexprNode{*value};
      }
      case TokenKind::Float: {
        const auto value = parse_float_text(token.text);
        if (!value) {
          return structure_error("Invalid floating-point token", token.location,
                                 source_kind::kInvalidValue, std::string(token.text));
        }
        return SexprNode{*value};
      }
      case TokenKind::OpenParen:
      case TokenKind::CloseParen:
        break;
    }
    return structure_error("Expected value token", token.location, source_kind::kInvalidValue);
  }

  // Reads the list whose "(" is in the lookahead, at `depth`. Nesting is followed with an
  // explicit stack of open lists, so a huge `max_depth` cannot exhaust the call stack.
  Read<SexprNode> read_list(std::uint64_t depth) {
    std::vector<Frame> stack;
    if (auto opened = open_list(depth, stack); !opened) {
      return std::unexpected(std::move(opened).error());
    }
    for (;;) {
      auto step = advance(stack);
      if (!step) return std::unexpected(std::move(step).error());
      if (!*step) continue;
      // A finished value goes to the list below it; with none left it is the result.
      if (stack.empty()) return std::move(**step);
      stack.back().items.push_back(std::move(**step));
    }
  }

 private:
  // One list being read. `List` is an ordinary list (a teardrops sub-form is one, read at the
  // block's depth); `Teardrops` a list headed by the symbol "teardrops"; `Field` a teardrops
  // number field waiting for its value and then its ")".
  enum class FrameKind : std::uint8_t { List, Teardrops, Field };
  struct Frame {
    FrameKind kind = FrameKind::List;
    SourceLocation at;
    std::uint64_t depth = 0;
    std::vector<SexprNode> items;
  };
  using Step = Read<std::optional<SexprNode>>;

  static Step finished(SexprNode node) { return std::optional<SexprNode>(std::move(node)); }
  static Step pending() { return std::optional<SexprNode>(); }

  // Takes the "(" of a list at `depth`, checks depth and node limits and opens its frame.
  Read<void> open_list(std::uint64_t depth, std::vector<Frame>& stack) {
    auto open = expect_token(TokenKind::OpenParen, "Expected opening parenthesis");
    if (!open) return std::unexpected(std::move(open).error());
    const SourceLocation at = *open;
    if (depth > limits_.max_depth) {
      return structure_error("S-expression nesting exceeds max_depth", at, source_kind::kLimit);
    }
    if (auto counted = count_node(at); !counted) return std::unexpected(std::move(counted).error());
    stack.push_back(Frame{FrameKind::List, at, depth, {}});
    return {};
  }

  // One step of the top frame: either a finished value (the frame's list closed, or an atom
  // read), or nothing when a frame was opened or changed.
  Step advance(std::vector<Frame>& stack) {
    switch (stack.back().kind) {
      case FrameKind::List:
        return advance_list(stack);
      case FrameKind::Teardrops:
        return advance_teardrops(stack);
      case FrameKind::Field:
        return advance_field(stack);
    }
    return pending();
  }

  static Step close_frame(std::vector<Frame>& stack) {
    SexprNode node = make_list(std::move(stack.back().items));
    stack.pop_back();
    return finished(std::move(node));
  }

  // One element of a list at `depth`: a nested list is opened, an atom is returned.
  Step read_value(std::uint64_t depth, std::vector<Frame>& stack) {
    auto next = peek();
    if (!next) return std::unexpected(std::move(next).error());
    if (!*next) {
      return structure_error("Unbalanced opening parenthesis", here(),
                             source_kind::kUnbalancedOpen);
    }
    const Token token = **next;
    if (token.kind == TokenKind::OpenParen) {
      if (auto opened = open_list(depth + 1, stack); !opened) {
        return std::unexpected(std::move(opened).error());
      }
      return pending();
    }
    lookahead_.reset();
    if (token.kind == TokenKind::CloseParen) {
      return structure_error("Unbalanced closing parenthesis", token.location,
                             source_kind::kUnbalancedClose);
    }
    auto node = atom_node(token);
    if (!node) return std::unexpected(std::move(node).error());
    return finished(std::move(*node));
  }

  Step advance_list(std::vector<Frame>& stack) {
    Frame& frame = stack.back();
    auto next = peek();
    if (!next) return std::unexpected(std::move(next).error());
    if (!*next) {
      // Cut off before its first element: at the end of the source; later: at its "(".
      const SourceLocation at = frame.items.empty() ? here() : frame.at;
      return structure_error("Unbalanced opening parenthesis", at, source_kind::kUnbalancedOpen);
    }
    if ((*next)->kind == TokenKind::CloseParen) {
      lookahead_.reset();
      return close_frame(stack);
    }
    if (frame.items.empty() && (*next)->kind == TokenKind::Symbol &&
        (*next)->text == std::string_view("teardrops")) {
      const Token head = **next;
      lookahead_.reset();
      auto node = atom_node(head);
      if (!node) return std::unexpected(std::move(node).error());
      frame.items.push_back(std::move(*node));
      frame.kind = FrameKind::Teardrops;
      return pending();
    }
    return read_value(frame.depth, stack);
  }

  Step advance_teardrops(std::vector<Frame>& stack) {
    const SourceLocation at = stack.back().at;
    const std::uint64_t depth = stack.back().depth;
    auto next = take();
    if (!next) return std::unexpected(std::move(next).error());
    if (!*next) {
      return structure_error("Unbalanced opening parenthesis", at, source_kind::kUnbalancedOpen);
    }
    const Token token = **next;
    if (token.kind == TokenKind::CloseParen) return close_frame(stack);
    if (token.kind != TokenKind::OpenParen) {
      if (!is_teardrops_field(token)) {
        return structure_error("Unexpected teardrops token", token.location,
                               source_kind::kInvalidValue, std::string(token.text));
      }
      if (auto counted = count_node(token.location); !counted) {
        return std::unexpected(std::move(counted).error());
      }
      return read_teardrops_field(depth, token, /*bare=*/true, stack);
    }
    const SourceLocation sub_at = token.location;
    if (auto counted = count_node(sub_at); !counted) {
      return std::unexpected(std::move(counted).error());
    }
    auto head = take();
    if (!head) return std::unexpected(std::move(head).error());
    if (!*head) {
      return structure_error("Unexpected end of teardrops block", sub_at,
                             source_kind::kUnbalancedOpen);
    }
    if (is_teardrops_field(**head)) {
      return read_teardrops_field(depth, **head, /*bare=*/false, stack);
    }
    auto first = atom_node(**head);
    if (!first) return std::unexpected(std::move(first).error());
    // A sub-form reads on like an ordinary list, its elements at the block's own depth.
    Frame sub{FrameKind::List, sub_at, depth, {}};
    sub.items.push_back(std::move(*first));
    stack.push_back(std::move(sub));
    return pending();
  }

  // A teardrops field whose name is taken: a yes/no field is finished here; a number field
  // opens a frame that reads its one value and then its ")".
  Step read_teardrops_field(std::uint64_t depth, const Token& name, bool bare,
                            std::vector<Frame>& stack) {
    if (auto counted = count_node(name.location); !counted) {
      return std::unexpected(std::move(counted).error());
    }
    std::vector<SexprNode> field;
    field.push_back(SexprNode{SexprSymbol{std::string(name.text)}});
    if (!is_teardrops_flag_field(name.text)) {
      auto next = peek();
      if (!next) return std::unexpected(std::move(next).error());
      if (!*next) {
        return structure_error("Missing value for teardrops field", name.location,
                               source_kind::kInvalidValue);
      }
      stack.push_back(Frame{FrameKind::Field, name.location, depth, std::move(field)});
      return pending();
    }
    if (bare) return finished(make_list(std::move(field)));
    auto next = peek();
    if (!next) return std::unexpected(std::move(next).error());
    if (!*next) {
      return structure_error("Expected yes/no for teardrops field", name.location,
                             source_kind::kInvalidValue);
    }
    const Token value = **next;
    lookahead_.reset();
    if (value.kind == TokenKind::CloseParen) return finished(make_list(std::move(field)));
    if (value.kind != TokenKind::Symbol || !is_yes_no(value.text)) {
      return structure_error("Expected yes/no for teardrops field", value.location,
                             source_kind::kInvalidValue, std::string(value.text));
    }
    auto node = atom_node(value);
    if (!node) return std::unexpected(std::move(node).error());
    field.push_back(std::move(*node));
    auto close = expect_token(TokenKind::CloseParen, "Expected closing parenthesis");
    if (!close) return std::unexpected(std::move(close).error());
    return finished(make_list(std::move(field)));
  }

  Step advance_field(std::vector<Frame>& stack) {
    Frame& frame = stack.back();
    if (frame.items.size() < 2) return read_value(frame.depth, stack);
    auto close = expect_token(TokenKind::CloseParen, "Expected closing parenthesis");
    if (!close) return std::unexpected(std::move(close).error());
    return close_frame(stack);
  }

  const SexprLimits& limits_;
  lexer::Lexer lexer_;
  std::optional<Token> lookahead_;
  std::uint64_t nodes_ = 0;
};

void append_text(std::string& out, const SexprNode& node) {
  if (const auto* list = node.list()) {
    out.push_back('(');
    bool first = true;
    for (const auto& item : list->items) {
      if (!first) out.push_back(' ');
      first = false;
      append_text(out, item);
    }
    out.push_back(')');
  } else if (const auto* symbol = node.symbol()) {
    out += symbol->text;
  } else if (const auto* string = node.string()) {
    out += quote_snippet(string->text);
  } else if (const auto* integer = node.integer()) {
    out += std::to_string(*integer);
  } else if (const auto* floating = node.floating()) {
    std::array<char, 32> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), *floating);
    out.append(buffer.data(), ec == std::errc{} ? end : buffer.data());
  }
}

}  // namespace

SexprList::SexprList(std::vector<SexprNode> children) : items(std::move(children)) {}

SexprList::~SexprList() {
  if (items.empty()) return;
  std::vector<std::vector<SexprNode>> pending;
  pending.push_back(std::move(items));
  while (!pending.empty()) {
    std::vector<SexprNode> level = std::move(pending.back());
    pending.pop_back();
    for (SexprNode& node : level) {
      auto* list = std::get_if<SexprList>(&node.value);
      if (list && !list->items.empty()) pending.push_back(std::move(list->items));
    }
    // Every list left in `level` is empty now, so dropping it goes no deeper.
  }
}

std::expected<SexprNode, KicadSourceError> read_tree(std::string_view source,
                                                     const SexprLimits& limits) {
  if (source.size() > limits.max_source_bytes) {
    return std::unexpected(make_source_error("S-expression source exceeds max_source_bytes", kStart,
                                             source_stage::kLexer, source_kind::kLimit));
  }
  if (auto utf8 = check_source_utf8(source); !utf8) return std::unexpected(std::move(utf8).error());

  TreeReader reader(source, limits);
  auto first = reader.peek();
  if (!first) return std::unexpected(std::move(first).error());
  if (!*first) return structure_error("No or empty expression", kStart, source_kind::kNoExpression);
  if ((*first)->kind != TokenKind::OpenParen) {
    return structure_error("Missing initial opening parenthesis", (*first)->location,
                           source_kind::kMissingOpen, std::string((*first)->text));
  }
  auto root = reader.read_list(0);
  if (!root) return root;
  auto after = reader.take();
  if (!after) return std::unexpected(std::move(after).error());
  if (!*after) return root;
  if ((*after)->kind == TokenKind::CloseParen) {
    return structure_error("Unbalanced closing parenthesis", (*after)->location,
                           source_kind::kUnbalancedClose);
  }
  return structure_error("Leftover garbage after end of expression", (*after)->location,
                         source_kind::kLeftoverGarbage, std::string((*after)->text));
}

std::string to_text(const SexprNode& node) {
  std::string out;
  append_text(out, node);
  return out;
}

}  // namespace kicad::sexpr
