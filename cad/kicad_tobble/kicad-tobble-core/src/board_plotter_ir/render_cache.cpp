#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/render_cache.hpp"

#include <cmath>
#include <optional>

#include "base/utf8.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/sexpr/decode_string.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/sexpr/lexer.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/sexpr/number_text.hpp"

namespace kicad {
namespace {

using lexer::Token;
using lexer::TokenKind;

template <class T>
using CacheRead = std::expected<T, RenderCacheError>;

std::unexpected<RenderCacheError> fail(
    std::string_view path, std::string_view message,
    RenderCacheErrorKind kind = RenderCacheErrorKind::Malformed) {
  return std::unexpected(RenderCacheError{std::string(path), std::string(message), kind});
}

bool is_number(const Token& token) {
  return token.kind == TokenKind::Integer || token.kind == TokenKind::Float;
}

class CacheReader {
 public:
  CacheReader(std::string_view source, const RenderCacheLimits& limits)
      : lexer_(source), limits_(limits) {}

  CacheRead<RenderCache> read() {
    RenderCache cache;
    auto open = next("expected render-cache opening parenthesis");
    if (!open) return std::unexpected(open.error());
    if (open->kind != TokenKind::OpenParen) {
      return fail("$", "expected render-cache opening parenthesis");
    }
    if (auto head = expect_head("render_cache"); !head) return std::unexpected(head.error());

    auto text = next("expected render-cache text");
    if (!text) return std::unexpected(text.error());
    if (text->kind == TokenKind::Symbol) {
      if (text->text.size() > limits_.max_text_bytes) {
        return fail("$.text", "render-cache text limit exceeded",
                    RenderCacheErrorKind::LimitExceeded);
      }
      cache.text = std::string(text->text);
    } else if (text->kind == TokenKind::QuotedString) {
      auto decoded = sexpr::decode_string_token(text->text, limits_.max_text_bytes);
      if (!decoded) {
        return fail("$.text", "render-cache text limit exceeded",
                    RenderCacheErrorKind::LimitExceeded);
      }
      cache.text = std::move(*decoded);
    } else {
      return fail("$.text", "expected render-cache text scalar");
    }

    auto angle_token = next("expected render-cache angle");
    if (!angle_token) return std::unexpected(angle_token.error());
    auto angle = read_numeric_scalar(*angle_token, "$.angle");
    if (!angle) return std::unexpected(angle.error());
    cache.angle = *angle;

    while (true) {
      auto token = next("expected polygon or render-cache closing parenthesis");
      if (!token) return std::unexpected(token.error());
      if (token->kind == TokenKind::CloseParen) break;
      if (token->kind != TokenKind::OpenParen)
        return fail("$.polygons", "expected render-cache polygon");
      if (auto head = expect_head("polygon"); !head) return std::unexpected(head.error());
      if (cache.polygons.size() >= limits_.max_polygons) {
        return fail("$.polygons", "render-cache polygon limit exceeded",
                    RenderCacheErrorKind::LimitExceeded);
      }
      auto polygon = read_polygon();
      if (!polygon) return std::unexpected(polygon.error());
      cache.polygons.push_back(std::move(*polygon));
    }

    Token trailing;
    if (lexer_.advance(trailing) != lexer::Step::End) {
      return fail("$", "unexpected trailing render-cache tokens");
    }
    return cache;
  }

 private:
  CacheRead<Token> next(std::string_view expectation) {
    Token token;
    switch (lexer_.advance(token)) {
      case lexer::Step::Token:
        return token;
      case lexer::Step::End:
        return fail("$", expectation);
      case lexer::Step::Error:
        break;
    }
    return fail("$", "invalid render-cache token");
  }

  CacheRead<void> expect_head(std::string_view head) {
    auto token = next("expected S-expression head");
    if (!token) return std::unexpected(token.error());
    if (token->kind != TokenKind::Symbol || token->text != head) {
      return fail("$", "unexpected render-cache S-expression head");
    }
    return {};
  }

  static CacheRead<double> read_numeric_scalar(const Token& token, std::string_view path) {
    if (!is_number(token)) return fail(path, "expected finite numeric scalar");
    auto value = sexpr::parse_float_text(token.text);
    if (!value) return fail(path, "invalid numeric scalar");
    if (!std::isfinite(*value)) {
      return fail(path, "numeric scalar must be finite", RenderCacheErrorKind::InvalidValue);
    }
    return *value;
  }

  CacheRead<RenderCachePolygon> read_polygon() {
    RenderCachePolygon polygon;
    while (true) {
      auto token = next("expected points or polygon closing parenthesis");
      if (!token) return std::unexpected(token.error());
      if (token->kind == TokenKind::CloseParen) return polygon;
      if (token->kind != TokenKind::OpenParen)
        return fail("$.polygons[*]", "expected points contour");
      if (auto head = expect_head("pts"); !head) return std::unexpected(head.error());
      if (++contours_ > limits_.max_contours || contours_ == 0) {
        return fail("$.polygons[*].contours", "render-cache contour limit exceeded",
                    RenderCacheErrorKind::LimitExceeded);
      }
      auto contour = read_contour();
      if (!contour) return std::unexpected(contour.error());
      polygon.push_back(std::move(*contour));
    }
  }

  CacheRead<RenderCacheContour> read_contour() {
    RenderCacheContour contour;
    while (true) {
      auto token = next("expected point or points closing parenthesis");
      if (!token) return std::unexpected(token.error());
      if (token->kind == TokenKind::CloseParen) return contour;
      if (token->kind != TokenKind::OpenParen) return fail("$.points", "expected xy point");
      if (auto head = expect_head("xy"); !head) return std::unexpected(head.error());
      if (++points_ > limits_.max_points || points_ == 0) {
        return fail("$.polygons[*].contours[*].points", "render-cache point limit exceeded",
                    RenderCacheErrorKind::LimitExceeded);
      }
      auto x_token = next("expected point x coordinate");
      if (!x_token) return std::unexpected(x_token.error());
      auto y_token = next("expected point y coordinate");
      if (!y_token) return std::unexpected(y_token.error());
      auto x = read_numeric_scalar(*x_token, "$.point.x");
      if (!x) return std::unexpected(x.error());
      auto y = read_numeric_scalar(*y_token, "$.point.y");
      if (!y) return std::unexpected(y.error());
      auto close = next("expected point closing parenthesis");
      if (!close) return std::unexpected(close.error());
      if (close->kind != TokenKind::CloseParen)
        return fail("$", "expected point closing parenthesis");
      contour.push_back({*x, *y});
    }
  }

  lexer::Lexer lexer_;
  RenderCacheLimits limits_;
  std::uint64_t contours_ = 0;
  std::uint64_t points_ = 0;
};

}  // namespace

std::expected<RenderCache, RenderCacheError> read_render_cache(std::string_view source,
                                                               const RenderCacheLimits& limits) {
  if (source.size() > limits.max_source_bytes) {
    return fail("$", "render-cache source limit exceeded", RenderCacheErrorKind::LimitExceeded);
  }
  if (!base::is_valid_utf8(source)) return fail("$", "render-cache source must be UTF-8");
  return CacheReader(source, limits).read();
}

}  // namespace kicad
