#pragma once

#include <cctype>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A minimal S-expression tree of a board text, built by the fixture tests on their own so that
// their counts do not come from the board reader under test.
namespace kicad_import::test {

struct Node {
  std::string atom;  // for an atom: its text (strings unquoted); for a list: empty
  bool is_string = false;
  std::vector<Node> children;
  bool is_list = false;

  const std::string& head() const {
    static const std::string none;
    return is_list && !children.empty() && !children[0].is_list ? children[0].atom : none;
  }
  const Node* child(std::string_view name) const {
    for (const Node& c : children) {
      if (c.head() == name) return &c;
    }
    return nullptr;
  }
  std::string text_at(std::size_t i) const {
    return i < children.size() && !children[i].is_list ? children[i].atom : std::string();
  }
  double number_at(std::size_t i) const { return std::stod(text_at(i)); }
};

class Parser {
 public:
  explicit Parser(const std::string& text) : text_(text) {}
  Node parse() {
    skip();
    return node();
  }

 private:
  void skip() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  }
  Node node() {
    Node n;
    if (text_[pos_] == '(') {
      n.is_list = true;
      ++pos_;
      for (skip(); text_[pos_] != ')'; skip()) n.children.push_back(node());
      ++pos_;
    } else if (text_[pos_] == '"') {
      n.is_string = true;
      for (++pos_; text_[pos_] != '"'; ++pos_) {
        if (text_[pos_] == '\\') ++pos_;
        n.atom.push_back(text_[pos_]);
      }
      ++pos_;
    } else {
      while (pos_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[pos_])) &&
             text_[pos_] != '(' && text_[pos_] != ')') {
        n.atom.push_back(text_[pos_++]);
      }
    }
    return n;
  }
  const std::string& text_;
  std::size_t pos_ = 0;
};

inline void walk(const Node& node, const std::function<void(const Node&)>& visit) {
  if (!node.is_list) return;
  visit(node);
  for (const Node& c : node.children) walk(c, visit);
}

}  // namespace kicad_import::test
