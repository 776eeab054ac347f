#pragma once
// The rules of tokenize_kv_line, writing into storage that is reused from line to line: the
// readers walk files of up to hundreds of thousands of lines, and a list of fresh strings per line
// dominated their time.
#include <string>
#include <string_view>
#include <vector>

namespace halvex::vdf {

// Steam's files escape a quote or a backslash inside a quoted text with a backslash (\" and \\);
// the game's own files have no escapes.
inline constexpr bool kEscapes = true;

class TokenScan {
 public:
  // Tokenizes one trimmed line; the views stay valid until the next call.
  const std::vector<std::string_view>& scan(std::string_view line, bool escapes = false) {
    buf_.clear();
    ends_.clear();
    views_.clear();
    if (buf_.capacity() < line.size()) buf_.reserve(line.size());
    bool quoted = false;
    size_t start = 0;  // where the current token begins in buf_
    auto end_token = [&] {
      if (buf_.size() > start) ends_.push_back(buf_.size());
      start = buf_.size();
    };
    for (size_t i = 0; i < line.size(); ++i) {
      char c = line[i];
      if (escapes && quoted && escaped_at(line, i)) {
        buf_.push_back(line[++i]);
      } else if (c == '\t' || c == ' ') {
        if (quoted) buf_.push_back(c);
        else end_token();
      } else if (c == '"') {
        if (!quoted) quoted = true;
        else quoted = false, end_token();
      } else {
        buf_.push_back(c);
      }
    }
    end_token();
    size_t from = 0;
    for (size_t e : ends_) {
      views_.emplace_back(buf_.data() + from, e - from);
      from = e;
    }
    return views_;
  }

  // How many tokens scan() would give, counting no further than limit + 1; copies nothing.
  static size_t count(std::string_view line, size_t limit, bool escapes = false) {
    size_t n = 0;
    bool quoted = false, cur = false;
    for (size_t i = 0; i < line.size(); ++i) {
      char c = line[i];
      if (escapes && quoted && escaped_at(line, i)) {
        cur = true, ++i;
      } else if (c == '\t' || c == ' ') {
        if (quoted) cur = true;
        else if (cur) ++n, cur = false;
      } else if (c == '"') {
        if (!quoted) quoted = true;
        else if (quoted = false; cur) ++n, cur = false;
      } else {
        cur = true;
      }
      if (n > limit) return n;
    }
    return n + (cur ? 1 : 0);
  }

 private:
  // A backslash that escapes the quote or backslash after it.
  static bool escaped_at(std::string_view line, size_t i) {
    return line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\');
  }

  std::string buf_;  // reserved up front, so views into it are never moved
  std::vector<size_t> ends_;
  std::vector<std::string_view> views_;
};

}  // namespace halvex::vdf
