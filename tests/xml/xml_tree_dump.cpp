/*
 * Renders parsed trees and token streams as short strings that tests compare against expected
 * text. Dump writes each node's head (its name, its attributes in brackets, its text in single
 * quotes) and wraps a node's children in parentheses, separated by spaces. For example, a Data
 * element holding a and b gives root(Data(a'1' b[x="2"])). Escape makes CR, LF, TAB and backslash
 * visible. TokenStrings tokenizes the input up to its first NUL and rewrites each token's raw
 * bytes by where the token came from.
 */
#include "xml_tree_dump.h"

#include <memory>
#include <utility>
#include <vector>

#include "base/ascii_text.h"
#include "xml/xml_content.h"
#include "xml/xml_tokenizer.h"

namespace quendra::testing {

// Backslash is doubled so that text holding a real backslash-n ("\\\\n") can be told apart from an
// LF ("\\n").
std::string Escape(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += c;
    }
  }
  return out;
}

namespace {

void DumpHead(const TtolXMLNode& node, std::string& out) {
  out += Escape(node.Name());
  if (!node.Attributes().empty()) {
    out += '[';
    bool first = true;
    for (const TtolXMLAttribute& a : node.Attributes()) {
      if (!first) out += ' ';
      first = false;
      out += Escape(a.Name()) + "=\"" + Escape(a.Value()) + '"';
    }
    out += ']';
  }
  // Empty text writes nothing, so a node with empty text dumps the same as one with no text.
  if (!node.Text().empty()) out += "'" + Escape(node.Text()) + "'";
}

}  // namespace

// Iterative, so that deeply nested trees can be dumped too.
std::string Dump(const TtolXMLNode& root) {
  std::string out;
  // Each entry: a node whose head is written, and its next child to write.
  struct Open {
    XmlChildren children;
    XmlChildren::iterator next;
  };
  // The root's head is written before the loop. Each loop turn either writes one child and pushes
  // it, or closes the top entry.
  std::vector<Open> stack{{root.Children(), root.Children().begin()}};
  DumpHead(root, out);
  while (!stack.empty()) {
    Open& open = stack.back();
    if (open.next == open.children.end()) {
      // A node without children adds no parentheses. For root→Data→a, this yields "root", "(Data",
      // "(a", pop a, ")" for Data, ")" for root, giving root(Data(a)).
      if (!open.children.empty()) out += ')';
      stack.pop_back();
      continue;
    }
    // '(' goes before the first child and a single space before each later one.
    out += open.next == open.children.begin() ? '(' : ' ';
    const TtolXMLNode* child = *open.next++;
    DumpHead(*child, out);
    // Every child is pushed, even a leaf; the next turn pops a leaf without writing anything.
    stack.push_back({child->Children(), child->Children().begin()});
  }
  return out;
}

std::vector<std::string> TokenStrings(std::string_view input) {
  // find returns npos when there is no NUL, and substr then keeps the whole input.
  input = input.substr(0, input.find('\0'));
  XmlTokenizer tokenizer;
  tokenizer.Reset(input);
  std::vector<std::string> tokens;
  XmlToken token;
  while (tokenizer.Next(token)) {
    // Twice the raw size covers KeepLines turning each lone line break into CR LF.
    std::string scratch(2 * token.raw.size(), '\0');
    std::string_view content;
    // No source is decoded here. Markup is trimmed and then folded. Character data is folded
    // untrimmed. Processing instructions keep their lines without escapes. Comments and CDATA keep
    // their lines and rewrite escapes.
    switch (token.source) {
      case XmlTextSource::markup:
        content = xml_content::FoldSpaces(TrimBlanks(token.raw), false, scratch.data());
        break;
      case XmlTextSource::character_data:
        content = xml_content::FoldSpaces(token.raw, false, scratch.data());
        break;
      case XmlTextSource::processing_instruction:
        content = xml_content::KeepLines(token.raw, false, false, scratch.data());
        break;
      case XmlTextSource::comment:
      case XmlTextSource::cdata_section:
        content = xml_content::KeepLines(token.raw, true, false, scratch.data());
        break;
    }
    tokens.push_back(std::string(TokenPrefix(token.kind)) + std::string(content));
  }
  return tokens;
}

}  // namespace quendra::testing
