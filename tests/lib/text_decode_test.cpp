// Bytes of real files made text for reading: marks, UTF-16 and stray bytes.
#include <gtest/gtest.h>

#include "common/test_support.h"
#include "lib/text.h"

namespace halvex::text {
namespace {

using test::kFFFD;
using test::utf16le;

TEST(DecodeForReading, Table) {
  // Each case gives raw bytes, the expected UTF-8 text, and whether anything had to be replaced;
  // dropping a byte-order mark does not count as lossy.
  struct Case {
    const char* name;
    std::string bytes, text;
    bool lossy;
  } cases[] = {
      {"plain UTF-8", "a \xC3\xA9", "a \xC3\xA9", false},
      {"byte-order mark dropped",
       "\xEF\xBB\xBF"
       "a",
       "a", false},
      {"Latin-1 byte replaced, the rest kept", "Jos\xE9 1", "Jos" + kFFFD + " 1", true},
      {"truncated sequence at the end", "a\xE2\x82", "a" + kFFFD + kFFFD, true},
      {"UTF-16 LE", utf16le("k \"v\"\r\n"), "k \"v\"\r\n", false},
      {"UTF-16 BE", std::string("\xFE\xFF\0k\0 \0\xE9", 8), "k \xC3\xA9", false},
      {"UTF-16 surrogate pair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "\xF0\x9F\x98\x80", false},
      {"UTF-16 lone surrogate", std::string("\xFF\xFE\x3D\xD8\x41\x00", 6), kFFFD + "A", true},
  };
  // A truncated sequence yields one replacement per stray byte, so the two bytes after "a" become
  // two replacements.
  for (const auto& c : cases) {
    auto d = decode_for_reading(c.bytes);
    EXPECT_EQ(d.text, c.text) << c.name;
    EXPECT_EQ(d.lossy, c.lossy) << c.name;
    // Even lossy results must be valid UTF-8, including the lone UTF-16 surrogate turned into a
    // replacement.
    EXPECT_TRUE(valid_utf8(d.text)) << c.name;
  }
}

}  // namespace
}  // namespace halvex::text
