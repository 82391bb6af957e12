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

  Read<SexprNode> read_value(std::uint64_t depth) {
    auto next = peek();
    if (!next) return std::unexpected(std::move(next).error());
    if (!*next) {
      return structure_error("Unbalanced opening parenthesis", here(),
                             source_kind::kUnbalancedOpen);
    }
    const Token token = **next;
    if (token.kind == TokenKind::OpenParen) return read_list(depth + 1);
    lookahead_.reset();
    if (token.kind == TokenKind::CloseParen) {
      return structure_error("Unbalanced closing parenthesis", token.location,
                             source_kind::kUnbalancedClose);
    }
    return atom_node(token);
  }

  Read<SexprNode> read_list(std::uint64_t depth) {
    auto open = expect_token(TokenKind::OpenParen, "Expected opening parenthesis");
    if (!open) return std::unexpected(std::move(open).error());
    const SourceLocation at = *open;
    if (depth > limits_.max_depth) {
      return structure_error("S-expression nesting exceeds max_depth", at, source_kind::kLimit);
    }
    if (auto counted = count_node(at); !counted) return std::unexpected(std::move(counted).error());

    auto next = peek();
    if (!next) return std::unexpected(std::move(next).error());
    if (!*next) {
      return structure_error("Unbalanced opening parenthesis", here(),
                             source_kind::kUnbalancedOpen);
    }
    if ((*next)->kind == TokenKind::CloseParen) {
      lookahead_.reset();
      return make_list({});
    }
    const bool teardrops =
        (*next)->kind == TokenKind::Symbol && (*next)->text == std::string_view("teardrops");
    std::vector<SexprNode> items;
    auto first = read_value(depth);
    if (!first) return std::unexpected(std::move(first).error());
    items.push_back(std::move(*first));
    if (teardrops) return read_teardrops_block(depth, at, std::move(items));

    for (;;) {
      auto following = peek();
      if (!following) return std::unexpected(std::move(following).error());
      if (!*following) {
        return structure_error("Unbalanced opening parenthesis", at, source_kind::kUnbalancedOpen);
      }
      if ((*following)->kind == TokenKind::CloseParen) {
        lookahead_.reset();
        return make_list(std::move(items));
      }
      auto value = read_value(depth);
      if (!value) return std::unexpected(std::move(value).error());
      items.push_back(std::move(*value));
    }
  }

  Read<SexprNode> read_teardrops_block(std::uint64_t depth, SourceLocation at,
                                       std::vector<SexprNode> items) {
    for (;;) {
      auto next = take();
      if (!next) return std::unexpected(std::move(next).error());
      if (!*next) {
        return structure_error("Unbalanced opening parenthesis", at, source_kind::kUnbalancedOpen);
      }
      const Token token = **next;
      if (token.kind == TokenKind::CloseParen) return make_list(std::move(items));
      if (token.kind != TokenKind::OpenParen) {
        if (!is_teardrops_field(token)) {
          return structure_error("Unexpected teardrops token", token.location,
                                 source_kind::kInvalidValue, std::string(token.text));
        }
        if (auto counted = count_node(token.location); !counted) {
          return std::unexpected(std::move(counted).error());
        }
        auto field = read_teardrops_field(depth, token, /*bare=*/true);
        if (!field) return std::unexpected(std::move(field).error());
        items.push_back(std::move(*field));
        continue;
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
        auto field = read_teardrops_field(depth, **head, /*bare=*/false);
        if (!field) return std::unexpected(std::move(field).error());
        items.push_back(std::move(*field));
        continue;
      }
      auto first = atom_node(**head);
      if (!first) return std::unexpected(std::move(first).error());
      std::vector<SexprNode> sub;
      sub.push_back(std::move(*first));
      for (;;) {
        auto following = peek();
        if (!following) return std::unexpected(std::move(following).error());
        if (!*following) {
          return structure_error("Unbalanced opening parenthesis", sub_at,
                                 source_kind::kUnbalancedOpen);
        }
        if ((*following)->kind == TokenKind::CloseParen) {
          lookahead_.reset();
          break;
        }
        auto value = read_value(depth);
        if (!value) return std::unexpected(std::move(value).error());
        sub.push_back(std::move(*value));
      }
      items.push_back(make_list(std::move(sub)));
    }
  }

  Read<SexprNode> read_teardrops_field(std::uint64_t depth, const Token& name, bool bare) {
    if (auto counted = count_node(name.location); !counted) {
      return std::unexpected(std::move(counted).error());
    }
    std::vector<SexprNode> field;
    field.push_back(SexprNode{SexprSymbol{std::string(name.text)}});
    if (is_teardrops_flag_field(name.text)) {
      if (bare) return make_list(std::move(field));
      auto next = peek();
      if (!next) return std::unexpected(std::move(next).error());
      if (!*next) {
        return structure_error("Expected yes/no for teardrops field", name.location,
                               source_kind::kInvalidValue);
      }
      const Token value = **next;
      lookahead_.reset();
      if (value.kind == TokenKind::CloseParen) return make_list(std::move(field));
      if (value.kind != TokenKind::Symbol || !is_yes_no(value.text)) {
        return structure_error("Expected yes/no for teardrops field", value.location,
                               source_kind::kInvalidValue, std::string(value.text));
      }
      auto node = atom_node(value);
      if (!node) return std::unexpected(std::move(node).error());
      field.push_back(std::move(*node));
    } else {
      auto next = peek();
      if (!next) return std::unexpected(std::move(next).error());
      if (!*next) {
        return structure_error("Missing value for teardrops field", name.location,
                               source_kind::kInvalidValue);
      }
      auto value = read_value(depth);
      if (!value) return std::unexpected(std::move(value).error());
      field.push_back(std::move(*value));
    }
    auto close = expect_token(TokenKind::CloseParen, "Expected closing parenthesis");
    if (!close) return std::unexpected(std::move(close).error());
    return make_list(std::move(field));
  }

 private:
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
