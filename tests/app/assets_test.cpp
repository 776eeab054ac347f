// Which stored form of an interface file a request gets, and when its validator matches.
#include <gtest/gtest.h>

#include "app/assets.h"

namespace halvex::assets {
namespace {

// A one-byte buffer stands behind every stored form here, because these tests depend only on
// whether a form's size is zero, never on its bytes.
const unsigned char kBytes[] = {'x'};
constexpr Bytes kSome{kBytes, 1};
// kNone marks a form that is not stored. The seventh field holds the Brotli form, so kGzipOnly
// answers "br" with the plain file.
constexpr Bytes kNone{nullptr, 0};
const Entry kAllForms{"/a.js", "text/javascript", "0123456789abcdef", true, kSome, kSome, kSome};
const Entry kGzipOnly{"/b.js", "text/javascript", "0123456789abcdef", false, kSome, kSome, kNone};
const Entry kPlainOnly{"/c.png", "image/png", "0123456789abcdef", false, kSome, kNone, kNone};

// Higher quality wins ("br;q=0.5, gzip;q=0.8" picks gzip). At equal quality Brotli is preferred.
// Names ignore case and spaces. "*" stands for any coding not named, and "x-gzip" counts as gzip.
// q=0 excludes a coding, and "deflate" is never stored.
TEST(Assets, ChoosesTheStoredFormByAcceptEncoding) {
  struct Case {
    // A reference is enough here, because the entries are namespace-scope constants that outlive
    // the array.
    const Entry& entry;
    const char* accept;
    Coding expected;
  };
  const Case cases[] = {
      {kAllForms, "", Coding::Identity},  // no header: only the file itself is sure to be understood
      {kAllForms, "gzip", Coding::Gzip},
      {kAllForms, "br", Coding::Brotli},
      {kAllForms, "gzip, deflate, br, zstd", Coding::Brotli},
      {kAllForms, "BR , GZip", Coding::Brotli},
      {kAllForms, "br;q=0, gzip", Coding::Gzip},
      {kAllForms, "br;q=0.5, gzip;q=0.8", Coding::Gzip},
      {kAllForms, "gzip;q=0.5, identity", Coding::Identity},
      {kAllForms, "*", Coding::Brotli},
      {kAllForms, "*;q=0, gzip", Coding::Gzip},
      {kAllForms, "x-gzip", Coding::Gzip},
      {kAllForms, "deflate", Coding::Identity},
      {kAllForms, "br;q=2", Coding::Identity},  // an unreadable quality counts as refusal
      {kGzipOnly, "br, gzip", Coding::Gzip},
      {kGzipOnly, "br", Coding::Identity},
      {kPlainOnly, "gzip, deflate, br", Coding::Identity},
      {kAllForms, "identity;q=0", Coding::Identity},  // nothing acceptable: still the plain file
  };
  // The entry's path and the header text go into the failure message so that the failing row can
  // be found.
  for (const auto& c : cases)
    EXPECT_EQ(choose_coding(c.accept, c.entry), c.expected) << c.entry.path << " " << c.accept;
}

// Each form's tag adds a suffix ("-gz", "-br") to the quoted hash, so a cached copy in one
// encoding never validates a request answered in another.
TEST(Assets, EachFormHasItsOwnValidator) {
  EXPECT_EQ(etag(kAllForms, Coding::Identity), "\"0123456789abcdef\"");
  EXPECT_EQ(etag(kAllForms, Coding::Gzip), "\"0123456789abcdef-gz\"");
  EXPECT_EQ(etag(kAllForms, Coding::Brotli), "\"0123456789abcdef-br\"");
  EXPECT_EQ(content_encoding(Coding::Brotli), "br");
  EXPECT_EQ(content_encoding(Coding::Gzip), "gzip");
  EXPECT_EQ(content_encoding(Coding::Identity), "");

  // The header cases are matched against the Brotli form's tag. A weak "W/" prefix still matches,
  // a list matches when any member does, and "*" matches anything.
  const std::string tag = "\"0123456789abcdef-br\"";
  struct Case {
    const char* header;
    bool matches;
  };
  const Case cases[] = {
      {"\"0123456789abcdef-br\"", true},
      {"W/\"0123456789abcdef-br\"", true},
      {"\"old\", \"0123456789abcdef-br\"", true},
      {"*", true},
      {"\"0123456789abcdef\"", false},  // the plain form's tag
      {"0123456789abcdef-br", false},   // unquoted is not a validator
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(etag_matches(c.header, tag), c.matches) << c.header;
}

}  // namespace
}  // namespace halvex::assets
