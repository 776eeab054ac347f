/*
 * Checks the command dispatcher and the JSON helpers beneath it. It covers the exact error texts
 * for unknown commands, missing keys and wrongly typed arguments, how an exception thrown by a
 * handler becomes error text, and how handlers that return ready JSON text are served both as text
 * and as parsed values. It also pins the integer range checks of decode, the shortest round-trip
 * text for floats with null for non-finite values, and that the worker pool runs blocking tasks at
 * the same time.
 */
#include <atomic>
#include <condition_variable>
#include <future>

#include "common/test_support.h"
#include "lib/worker_pool.h"

namespace halvex {
namespace {

using test::SimRig;

TEST(Dispatcher, ErrorTextsForUnknownNameMissingKeyAndWrongType) {
  SimRig rig(Json::object());
  EXPECT_EQ(rig.call("no_such_command").error(), "Command no_such_command not found");
  // Names are exact and case-sensitive.
  EXPECT_EQ(rig.call("Detect_CS2").error(), "Command Detect_CS2 not found");
  // overridePath is optional, but when present it must be a string. A number fails with the
  // argument and command named in the text.
  auto wrong = rig.call("detect_cs2", {{"overridePath", 5}});
  EXPECT_EQ(wrong.error(),
            "invalid args `overridePath` for command `detect_cs2`: invalid type: integer `5`, expected a string");

  // A registry built here, apart from the rig, shows that required<T> reports a missing key and
  // decodes each element of a list, so one wrong element rejects the whole argument.
  Registry reg;
  reg.add("needs_lines", [](Context&, const Args& a) -> Result<Json> {
    auto lines = a.required<std::vector<std::string>>("lines");
    return Json(lines.size());
  });
  NullEmitter e;
  auto p = test::sim(Json::object());
  Context ctx(*p, e);
  EXPECT_EQ(dispatch(reg, ctx, "needs_lines", Json::object()).error(),
            "command needs_lines missing required key lines");
  EXPECT_EQ(dispatch(reg, ctx, "needs_lines", {{"lines", {"a", 1}}}).error(),
            "invalid args `lines` for command `needs_lines`: invalid type: integer `1`, expected a string");
  EXPECT_EQ(*dispatch(reg, ctx, "needs_lines", {{"lines", {"a", "b"}}}), Json(2));
}

TEST(Dispatcher, StrayExceptionBecomesErrorText) {
  Registry reg;
  // The handler throws instead of returning a failure. dispatch is expected to turn this into an
  // error result whose text keeps the exception's message.
  reg.add("boom", [](Context&, const Args&) -> Result<Json> { throw std::runtime_error("disk on fire"); });
  NullEmitter e;
  auto p = test::sim(Json::object());
  Context ctx(*p, e);
  auto r = dispatch(reg, ctx, "boom", Json::object());
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("disk on fire"), std::string::npos);
}

TEST(Dispatcher, PreWrittenAnswers) {
  Registry reg;
  // One handler covers three outcomes, chosen by flags: a Json value, a failure, or raw text with
  // key b before a. The order check below would catch any re-sorting of the text.
  reg.add_answer("text", [](Context&, const Args& a) -> Result<Answer> {
    if (a.optional<bool>("value").value_or(false)) return Answer(Json{{"b", 1}});
    if (a.optional<bool>("fail").value_or(false)) return fail("no such session");
    return Answer(JsonText{R"({"b":[1,2.5,null],"a":"x"})"});
  });
  // The text is malformed, and it fails only when a caller asks for a parsed value, with the
  // "Command broken failed: " prefix.
  reg.add_answer("broken", [](Context&, const Args&) -> Result<Answer> { return Answer(JsonText{"{\"a\":"}); });
  reg.add("plain", [](Context&, const Args&) -> Result<Json> { return Json(7); });
  NullEmitter e;
  auto p = test::sim(Json::object());
  Context ctx(*p, e);

  // The front doors get the text as it is; callers of values get it parsed, key order kept.
  auto answer = dispatch_answer(reg, ctx, "text", Json::object());
  ASSERT_TRUE(answer && std::holds_alternative<JsonText>(*answer));
  EXPECT_EQ(std::get<JsonText>(*answer).text, R"({"b":[1,2.5,null],"a":"x"})");
  EXPECT_EQ(dispatch(reg, ctx, "text", Json::object())->dump(), R"({"b":[1,2.5,null],"a":"x"})");
  EXPECT_EQ(*dispatch(reg, ctx, "text", {{"value", true}}), (Json{{"b", 1}}));
  EXPECT_EQ(dispatch(reg, ctx, "text", {{"fail", true}}).error(), "no such session");
  // optional<bool> still rejects the integer 1 rather than treating it as true.
  EXPECT_EQ(dispatch(reg, ctx, "text", {{"value", 1}}).error(),
            "invalid args `value` for command `text`: invalid type: integer `1`, expected a boolean");
  EXPECT_TRUE(dispatch(reg, ctx, "broken", Json::object()).error().starts_with("Command broken failed: "));
  auto plain = dispatch_answer(reg, ctx, "plain", Json::object());
  ASSERT_TRUE(plain && std::holds_alternative<Json>(*plain));
  EXPECT_EQ(std::get<Json>(*plain), Json(7));
  // names() lists commands in the order they were added, not sorted.
  EXPECT_EQ(reg.names(), (std::vector<std::string>{"text", "broken", "plain"}));
}

TEST(Dispatcher, OptionalArgumentsMayBeAbsentOrNull) {
  SimRig rig(Json::object());
  // For detect_cs2, an empty object, a null argument and a null args value are all accepted.
  EXPECT_TRUE(rig.call("detect_cs2", Json::object()));
  EXPECT_TRUE(rig.call("detect_cs2", {{"overridePath", nullptr}}));
  EXPECT_TRUE(rig.call("detect_cs2", Json(nullptr)));
}

TEST(JsonDecode, IntegersRejectFractionsAndOutOfRange) {
  struct Case {
    const char* json;
    bool u32_ok, i32_ok;
  };
  // Each row gives the JSON text and whether it decodes as u32 and as i32. 4294967295 is the u32
  // maximum and 2147483647 the i32 maximum. 5.0 is refused even though it is whole, and a quoted
  // number is refused as a string.
  const Case cases[] = {
      {"0", true, true},          {"4294967295", true, false},   {"4294967296", false, false},
      {"-1", false, true},        {"143.98", false, false},      {"5.0", false, false},
      {"2147483647", true, true}, {"-2147483649", false, false}, {"\"7\"", false, false},
  };
  for (const auto& c : cases) {
    Json j = Json::parse(c.json);
    bool u = true, i = true;
    try {
      decode<uint32_t>(j);
    } catch (const DecodeError&) {
      u = false;
    }
    try {
      decode<int32_t>(j);
    } catch (const DecodeError&) {
      i = false;
    }
    EXPECT_EQ(u, c.u32_ok) << c.json;
    EXPECT_EQ(i, c.i32_ok) << c.json;
  }
  try {
    decode<uint32_t>(Json::parse("143.98"));
  } catch (const DecodeError& e) {
    // The text names both the kind of value found, floating point, and the target type.
    EXPECT_STREQ(e.what(), "invalid type: floating point `143.98`, expected u32");
  }
}

// The text is the shortest that reads back to the same float. So 0.1f prints as 0.1 rather than
// its longer exact value, and 100/3 prints as 33.333332.
TEST(JsonEncode, FloatsUseShortestRoundTripTextAndNullForNonFinite) {
  EXPECT_EQ(f32_json(0.1f).dump(), "0.1");
  EXPECT_EQ(f32_json(12.5f).dump(), "12.5");
  EXPECT_EQ(f32_json(1299.0382f).dump(), "1299.0382");
  EXPECT_EQ(f32_json(100.0f / 3.0f).dump(), "33.333332");
  EXPECT_TRUE(f32_json(std::numeric_limits<float>::quiet_NaN()).is_null());
  EXPECT_TRUE(f32_json(std::numeric_limits<float>::infinity()).is_null());
  // Reads back as the same float.
  float x = 0.3f * 7.0f;
  // The value goes through text and a double and back to float, and must come out equal.
  EXPECT_EQ(static_cast<float>(Json::parse(f32_json(x).dump()).get<double>()), x);
}

TEST(WorkerPool, BlockingTasksDoNotHoldUpLaterOnes) {
  // Each task waits until all have started: this only finishes if the pool runs them at once.
  constexpr int kTasks = 12;
  std::mutex m;
  std::condition_variable cv;
  int started = 0;
  std::atomic<int> done{0};
  {
    // The count is read after the pool's scope ends, so the expectation holds only if destroying
    // the pool waits for the submitted tasks.
    WorkerPool pool;
    for (int i = 0; i < kTasks; ++i)
      pool.submit([&] {
        std::unique_lock lock(m);
        ++started;
        cv.notify_all();
        // The 10-second limit turns a pool that cannot run 12 tasks at once into a short count
        // instead of a hang. Only tasks that saw all 12 start are counted as done.
        cv.wait_for(lock, std::chrono::seconds(10), [&] { return started == kTasks; });
        if (started == kTasks) ++done;
      });
  }
  EXPECT_EQ(done.load(), kTasks);
}

}  // namespace
}  // namespace halvex
