/*
 * Tests the line-level pieces of a key-value config reader: splitting a line into quoted or bare
 * tokens, splitting text into lines, trimming, sorting a line into empty, brace, comment or
 * tokens, and ASCII-only case-insensitive comparison.
 */
#include <gtest/gtest.h>

#include "lib/text.h"
#include "lib/vdf.h"

namespace halvex::vdf {
using text::iequals;
using text::split_lines;
using text::trim;

namespace {

using Tokens = std::vector<std::string>;

TEST(Tokenizer, Cases) {
  struct Case {
    const char* line;
    Tokens tokens;
  };
  // Quotes delimit tokens but are dropped, and an empty quoted string yields no token. Backslashes
  // stay as written, text touching a quote joins it, an unterminated quote runs to the end, and //
  // is an ordinary token at this level.
  const Case cases[] = {
      {"\"key\"\t\t\"value\"", {"key", "value"}},
      {"\"key\"  \"value\"", {"key", "value"}},
      {"\"label\"\t\"\"", {"label"}},
      {"bind \"MOUSE1\" \"+attack\"", {"bind", "MOUSE1", "+attack"}},
      {"\"path\"\t\t\"C:\\\\Program Files (x86)\\\\Steam\"", {"path", "C:\\\\Program Files (x86)\\\\Steam"}},
      {"\"a b\"  c", {"a b", "c"}},
      {"abc\"def\"", {"abcdef"}},
      {"\"unterminated", {"unterminated"}},
      {"/", {"/"}},
      {"sensitivity 1.25 // comment", {"sensitivity", "1.25", "//", "comment"}},
      {"\"\"", {}},
      {"\"Привет мир\" x", {"Привет мир", "x"}},
  };
  for (const auto& c : cases) EXPECT_EQ(tokenize_kv_line(c.line), c.tokens) << c.line;
}

TEST(Lines, SplitTrimAndClassify) {
  EXPECT_EQ(split_lines("a\r\nb\n\nc"), (std::vector<std::string_view>{"a", "b", "", "c"}));
  // A trailing newline adds no empty last line, while the blank line between b and c is kept.
  EXPECT_EQ(split_lines("a\n"), (std::vector<std::string_view>{"a"}));
  EXPECT_TRUE(split_lines("").empty());
  EXPECT_EQ(trim(" \t x y \r"), "x y");
  EXPECT_EQ(trim("\xC2\xA0\xE3\x80\x80{\xE2\x80\x83"), "{");  // NBSP, ideographic and em spaces
  EXPECT_EQ(classify(""), LineKind::Empty);
  EXPECT_EQ(classify("{"), LineKind::Open);
  EXPECT_EQ(classify("}"), LineKind::Close);
  EXPECT_EQ(classify("//"), LineKind::Comment);
  EXPECT_EQ(classify("// x"), LineKind::Comment);
  EXPECT_EQ(classify("/"), LineKind::Tokens);
  // Only a lone brace counts as Open; braces sharing a line with anything else are tokens.
  EXPECT_EQ(classify("{ }"), LineKind::Tokens);
}

TEST(Iequals, AsciiOnly) {
  EXPECT_TRUE(iequals("PATH", "path"));
  EXPECT_FALSE(iequals("path", "paths"));
  EXPECT_FALSE(iequals("ПУТЬ", "путь"));  // no case folding beyond ASCII
  EXPECT_TRUE(iequals("Ä", "Ä"));
}

}  // namespace
}  // namespace halvex::vdf
