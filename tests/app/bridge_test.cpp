// The desktop bridge's message decoding: the caps that keep hostile page input out.
#include <sstream>

#include "app/bridge.h"
#include "app/cli.h"
#include "common/test_support.h"

namespace halvex::test {
namespace {

std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(BridgeMessage, DecodesCallsAndRefusesMalformedOnes) {
  struct Case {
    const char* what;
    std::string text;
    const char* command;  // nullptr: refused
    Json args;
  };
  const std::vector<Case> cases = {
      {"call with args",
       R"({"command":"detect_cs2","args":{"overridePath":"C:\\x"}})",
       "detect_cs2",
       {{"overridePath", "C:\\x"}}},
      {"args left out", R"({"command":"list_backups"})", "list_backups", Json::object()},
      {"args null", R"({"command":"list_backups","args":null})", "list_backups", Json::object()},
      {"64 levels of arguments",
       R"({"command":"x","args":{"a":)" + nested(63) + "}}",
       "x",
       {{"a", Json::parse(nested(63))}}},
      {"brackets inside texts do not count",
       R"({"command":"x","args":{"a":")" + nested(70) + R"(\"]]"}})",
       "x",
       {{"a", nested(70) + "\"]]"}}},
      {"65 levels of arguments", R"({"command":"x","args":{"a":)" + nested(64) + "}}", nullptr, {}},
      {"args as a list", R"({"command":"x","args":[1]})", nullptr, {}},
      {"no command", R"({"args":{}})", nullptr, {}},
      {"command not a text", R"({"command":7})", nullptr, {}},
      {"not JSON", "detect_cs2", nullptr, {}},
      {"a JSON text, not an object", R"("detect_cs2")", nullptr, {}},
      {"over 1 MiB", R"({"command":"x","args":{"a":")" + std::string(kMaxBodyBytes, 'a') + "\"}}", nullptr, {}},
  };
  for (const auto& c : cases) {
    auto r = parse_bridge_message(c.text);
    if (!c.command) {
      EXPECT_FALSE(r) << c.what;
      if (!r) EXPECT_FALSE(r.error().empty()) << c.what;
      continue;
    }
    ASSERT_TRUE(r) << c.what << ": " << r.error();
    EXPECT_EQ(r->command, c.command) << c.what;
    EXPECT_EQ(r->args, c.args) << c.what;
  }
}

// A line nested past the limit is answered with an error like any bad line; the lines after it
// are still answered (a deep enough line once overflowed the stack and ended the batch).
TEST(BatchDepth, TooDeepALineIsAnsweredAndTheRestGoOn) {
  auto platform = sim(Json::object());
  std::istringstream in("{\"command\": \"is_recording\", \"args\": {\"a\": " + nested(100000) + "}}\n" +
                        "{\"command\": \"is_recording\", \"args\": {\"a\": " + nested(63) + "}}\n" +
                        "{\"command\": \"is_recording\", \"args\": {\"a\": " + nested(64) + "}}\n");
  std::ostringstream out;
  EXPECT_EQ(run_batch(*platform, in, out), 0);
  auto lines = json_lines(out.str());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["error"], "the arguments are nested deeper than 64 levels");
  EXPECT_EQ(lines[1]["ok"], false);
  EXPECT_EQ(lines[2]["error"], "the arguments are nested deeper than 64 levels");

  // `halvex call` takes the arguments alone: 64 levels pass the check, 65 do not.
  for (int depth : {100000, 65, 64}) {
    std::ostringstream o, e;
    int code = run_call(*platform, "is_recording", "{\"a\": " + nested(depth - 1) + "}", o, e);
    bool refused = e.str().find("nested deeper than 64 levels") != std::string::npos;
    EXPECT_EQ(refused, depth > 64) << depth << ": " << e.str();
    if (refused) EXPECT_EQ(code, 2);
  }
}

}  // namespace
}  // namespace halvex::test
