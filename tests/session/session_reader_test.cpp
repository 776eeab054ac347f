#include <gtest/gtest.h>

#include "commands/session/session_data.h"

namespace halvex::session {
namespace {

// The frame-by-frame reader must answer exactly what decoding the whole document answers:
// the same session, or the same error text.
std::string outcome(const std::function<SessionData()>& read) {
  try {
    return "ok " + read().to_json().dump();
  } catch (const std::exception& e) {
    return std::string("error ") + e.what();
  }
}

TEST(SessionReader, AgreesWithTheDocumentReader) {
  SessionData d;
  d.info.id = "s";
  d.info.stutter_causes = {{"cpu_spike", 1}};
  SessionFrame a;
  a.timestamp_ms = 7;
  a.gpu_pct = 42.5f;
  SessionFrame b = a;
  b.is_stutter = true;
  b.stutter_cause = StutterCause::CpuSpike;
  b.stutter_reason = "CPU spike: 95%";
  d.frames = {a, b};
  const std::string info = d.info.to_json().dump();
  const std::string fa = a.to_json().dump(), fb = b.to_json().dump();
  std::string bad_frame = fb;
  bad_frame.replace(bad_frame.find("\"cpu_spike\""), 11, "\"lag\"");

  const std::vector<std::string> texts = {
      pretty_json(d.to_json()),
      "{\"frames\":[" + fa + "," + fb + "],\"info\":" + info + "}",         // frames first
      "{\"info\":" + info + ",\"frames\":[]}",                              // no frames
      "{\"info\":" + info + ",\"frames\":[" + fa + "," + bad_frame + "]}",  // a bad frame
      "{\"frames\":[" + bad_frame + "],\"info\":{}}",                       // bad frame and bad info: info's error
      "{\"info\":" + info + ",\"frames\":[" + bad_frame + "],\"frames\":[" + fa + "]}",  // the last "frames" counts
      "{\"info\":" + info + ",\"frames\":[" + fa + "],\"frames\":5}",
      "{\"info\":" + info + ",\"frames\":{\"a\":1}}",
      "{\"info\":" + info + ",\"frames\":[[1,2]," + fa + "]}",
      "{\"info\":" + info + ",\"frames\":[5]}",
      "{\"info\":" + info + ",\"frames\":[{\"x\":{\"frames\":[1]}}]}",
      "{\"info\":" + info + ",\"frames\":[" + fa + "]",  // cut short
      "{\"info\":" + info + ",\"frames\":[" + fa + "]} x",
      "{\"info\":" + info + "}",
      "[1,2]",
      "5",
      "",
  };
  for (const auto& text : texts) {
    std::string whole = outcome([&] { return SessionData::from_json(Json::parse(text)); });
    EXPECT_EQ(outcome([&] { return parse_session_data(text); }), whole) << text;
  }
  EXPECT_EQ(outcome([&] { return parse_session_data(texts[0]); }), "ok " + d.to_json().dump());
}

}  // namespace
}  // namespace halvex::session
