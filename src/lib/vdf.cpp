/*
 * Reads Valve's quoted key/value text line by line: walk trims each line, classify sorts it, and
 * tokenize_kv_line splits the lines that carry tokens. walk keeps a stack of block names and the
 * one-token line waiting to name the next block, and reports only two-token lines.
 */
#include "lib/vdf.h"

#include "lib/text.h"

namespace halvex::vdf {

LineKind classify(std::string_view t) {
  if (t.empty()) return LineKind::Empty;
  if (t == "{") return LineKind::Open;
  if (t == "}") return LineKind::Close;
  if (t.size() >= 2 && t[0] == '/' && t[1] == '/') return LineKind::Comment;
  return LineKind::Tokens;
}

std::vector<std::string> tokenize_kv_line(std::string_view line) {
  std::vector<std::string> out;
  std::string cur;
  bool quoted = false;
  // Only ASCII bytes are special, so scanning bytes gives the same tokens as scanning characters.
  for (char c : line) {
    if (c == '\t' || c == ' ') {
      if (quoted) {
        cur.push_back(c);
      } else if (!cur.empty()) {
        out.push_back(std::move(cur));
        cur.clear();
      }
    } else if (c == '"') {
      if (!quoted) {
        quoted = true;
      } else {
        quoted = false;
        if (!cur.empty()) {
          out.push_back(std::move(cur));
          cur.clear();
        }
      }
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) out.push_back(std::move(cur));
  return out;
}

void walk(std::string_view text, const PairVisitor& pair) {
  std::vector<std::string> path;
  std::string pending;  // a one-token line waiting for its "{"
  for (auto raw : text::split_lines(text)) {
    auto line = text::trim(raw);
    switch (classify(line)) {
      case LineKind::Empty:
      case LineKind::Comment: break;
      case LineKind::Open:
        path.push_back(std::move(pending));
        pending.clear();
        break;
      case LineKind::Close:
        if (!path.empty()) path.pop_back();
        pending.clear();
        break;
      case LineKind::Tokens: {
        auto tokens = tokenize_kv_line(line);
        // A later one-token line replaces the pending name, and lines of zero or three or more
        // tokens are dropped. Example: "Root", then "{", then "k" "v" calls pair with path {Root}.
        if (tokens.size() == 1) pending = std::move(tokens[0]);
        else if (tokens.size() == 2) pair(path, tokens[0], tokens[1]);
        break;
      }
    }
  }
}

}  // namespace halvex::vdf
