// The font stacks the desktop window hands the page: read from the style sheet, trimmed of families
// that end on the generic fallback anyway, and written back as CSS.
#include <gtest/gtest.h>

#include <map>

#include "app/font_stack.h"

namespace halvex::font_stack {
namespace {

using Stack = std::vector<std::string>;

TEST(FontStack, ReadsTheDeclarationAsTheBuildWritesIt) {
  struct Case {
    const char* css;
    Stack expected;
  };
  const Case cases[] = {
      {":root{--font-sans: \"Inter\", \"Segoe UI\", Arial, sans-serif;--x:1}",
       {"Inter", "Segoe UI", "Arial", "sans-serif"}},
      {":root{--font-sans:Inter,Segoe UI,sans-serif}", {"Inter", "Segoe UI", "sans-serif"}},  // minified
      {":root{--font-sans:'A\\'s',  serif !important;}", {"A's", "serif"}},
      // A use of the property is not its declaration.
      {"body{font-family:var(--font-sans)}:root{--font-sans:X,monospace}", {"X", "monospace"}},
      {"body{font-family:var(--font-sans)}", {}},
      {":root{--font-sans-wide:X,serif}", {}},
      {":root{--font-sans:\"unterminated, serif}", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(declared(c.css, "--font-sans"), c.expected) << c.css;
}

TEST(FontStack, DropsOnlyFamiliesThatEndOnTheGenericFallback) {
  // Inter and Segoe UI are absent (they match the default font), Arial is an alias of another
  // installed font, DejaVu Sans is the default font itself.
  const std::map<std::string, std::string, std::less<>> match{
      {"Inter", "DejaVuSans.ttf#0"},       {"Segoe UI", "DejaVuSans.ttf#0"},   {"Arial", "LiberationSans.ttf#0"},
      {"DejaVu Sans", "DejaVuSans.ttf#0"}, {"sans-serif", "DejaVuSans.ttf#0"}, {"Broken", ""}};
  auto lookup = [&](std::string_view f) {
    auto it = match.find(f);
    return it == match.end() ? std::string() : it->second;
  };
  EXPECT_EQ(trim({"Inter", "Segoe UI", "Arial", "DejaVu Sans", "Broken", "sans-serif"}, lookup),
            (Stack{"Arial", "Broken", "sans-serif"}));
  // Without a generic family at the end nothing says what absent families fall back to.
  EXPECT_EQ(trim({"Inter", "Segoe UI"}, lookup), (Stack{"Inter", "Segoe UI"}));
  // An unknown fallback leaves the stack alone.
  EXPECT_EQ(trim({"Inter", "Broken-generic", "monospace"}, [](std::string_view) { return std::string(); }),
            (Stack{"Inter", "Broken-generic", "monospace"}));
}

TEST(FontStack, WritesFamiliesQuotedAndGenericsBare) {
  EXPECT_EQ(css_value({"Segoe UI", "A\"b\\c", "Sans-Serif"}), "\"Segoe UI\", \"A\\\"b\\\\c\", Sans-Serif");
  // What is written reads back the same.
  Stack stack{"Noto Sans", "It's", "monospace"};
  EXPECT_EQ(declared(":root{--font-mono: " + css_value(stack) + " !important; }", "--font-mono"), stack);
}

}  // namespace
}  // namespace halvex::font_stack
