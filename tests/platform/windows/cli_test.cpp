#include <gtest/gtest.h>

#include "common/test_support.h"
#include "lib/files.h"

namespace halvex::test {
namespace {

// The real executable under Windows: arguments keep their UTF-8 text (the executable's code
// page is UTF-8), answers and errors reach the standard streams.
TEST(WindowsCli, ArgumentsAndAnswersKeepTheirText) {
  TempDir dir;
  auto folder = path_text(dir / path_from_utf8("Игры ✓"));
  auto r = run_halvex({"--platform", "windows", "call", "detect_cs2", Json{{"overridePath", folder}}.dump()});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "cs2.exe не найден в указанной папке: " + folder + "\n");

  auto batch =
      run_halvex({"--platform", "windows", "batch"},
                 "{\"command\": \"detect_cs2\", \"args\": {}}\n{\"command\": \"no_such_command\", \"args\": {}}\n");
  EXPECT_EQ(batch.exit_code, 0) << batch.err;
  auto lines = json_lines(batch.out);
  ASSERT_EQ(lines.size(), 2u) << batch.out;
  EXPECT_TRUE(lines[0]["ok"].contains("found")) << lines[0];
  EXPECT_TRUE(lines[1].contains("error")) << lines[1];
}

}  // namespace
}  // namespace halvex::test
