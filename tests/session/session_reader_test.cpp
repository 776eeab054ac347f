/*
 * Checks the session readers against each other: parse_session_data and read_session_quick must
 * agree with decoding the whole text through Json::parse and SessionData::from_json. Every read
 * goes through outcome, which turns either result into one string, so a session and an error text
 * are compared the same way. One table aims at the frame-by-frame reader with odd frame lists. A
 * second table sorts inputs into those the quick reader must take, those it may leave to the exact
 * reader, and broken ones. A seeded test adds random sessions and byte-level damage to them, and
 * check_readers holds the rules the tables and the random rounds share.
 */
#include <gtest/gtest.h>

#include <random>

#include "commands/session/session_data.h"
#include "session/random_session.h"

namespace halvex::session {
namespace {

// The frame-by-frame reader must answer exactly what decoding the whole document answers:
// the same session, or the same error text.
std::string outcome(const std::function<SessionData()>& read) {
  try {
    // A session is compared through its compact dump and an error through its what() text, so both
    // outcomes are plain strings.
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
  // Swaps the 11-character quoted "cpu_spike" in the stutter frame's text for an unknown cause, so
  // that one frame fails to decode while fb itself stays valid.
  bad_frame.replace(bad_frame.find("\"cpu_spike\""), 11, "\"lag\"");

  // The first text is the saved form; the rest splice the compact pieces into hand-made documents,
  // several with more than one frames key or with frames of the wrong type.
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
    // The whole-document answer is the reference, and parse_session_data must give the same
    // string, error texts included.
    std::string whole = outcome([&] { return SessionData::from_json(Json::parse(text)); });
    EXPECT_EQ(outcome([&] { return parse_session_data(text); }), whole) << text;
  }
  // The saved pretty form reads back as exactly the session it was written from.
  EXPECT_EQ(outcome([&] { return parse_session_data(texts[0]); }), "ok " + d.to_json().dump());
}

// The quick reader must answer the exact reader's session whenever it answers at all; and
// parse_session_data, whichever reader it took, the exact reader's session or error text.
void check_readers(const std::string& text, const std::string& what, bool quick_expected) {
  // The exact outcome is worked out once and serves as the reference for both other readers.
  std::string exact = outcome([&] { return SessionData::from_json(Json::parse(text)); });
  EXPECT_EQ(outcome([&] { return parse_session_data(text); }), exact) << what << "\n" << text;
  // An empty result means the quick reader declined, which is allowed unless quick_expected; any
  // session it does give must match the exact one.
  auto quick = read_session_quick(text);
  if (quick) EXPECT_EQ("ok " + quick->to_json().dump(), exact) << what << "\n" << text;
  if (quick_expected) EXPECT_TRUE(quick) << what << ": the quick reader gave up\n" << text;
}

// A two-frame session with gpu_pct set in the second frame only, non-ASCII reason text and one
// stutter, used as the base every table case edits.
SessionData small_session() {
  SessionData d;
  d.info.id = "session_1700000000000";
  d.info.started_at = 1700000000000;
  d.info.ended_at = 1700000003000;
  d.info.frame_count = 2;
  d.info.avg_cpu_pct = 41.7f;
  d.info.avg_nvme_temp = 44.5f;
  d.info.stutter_causes = {{"starter", 1}, {"cpu_spike", 2}};
  SessionFrame a;
  a.timestamp_ms = 1700000001000;
  a.elapsed_ms = 1000;
  a.frame_time_ms = 1000;
  a.cpu_pct = 12.3f;
  a.ram_pct = 50.25f;
  a.gpu_vram_used_mb = 5200;
  a.gpu_temp = 61.0f;
  a.disk_read_mbps = 680.4f;
  SessionFrame b = a;
  b.gpu_pct = 4.0f;
  b.is_stutter = true;
  b.stutter_cause = StutterCause::Starter;
  b.stutter_reason = "Стартер: загрузка ассетов 680 MB/s (CPU 12%, GPU 4%)";
  d.frames = {a, b};
  return d;
}

// Replaces the first `from` after `after` (or from the start) in a copy of text.
std::string edit(std::string text, const std::string& from, const std::string& to, const std::string& after = "") {
  // When after is missing, the search falls back to the start; a from that isn't found throws, so
  // a case whose pattern no longer matches fails loudly instead of testing the text unchanged.
  size_t at = after.empty() ? 0 : text.find(after);
  size_t pos = text.find(from, at == std::string::npos ? 0 : at);
  if (pos == std::string::npos) throw std::runtime_error("no " + from);
  return text.replace(pos, from.size(), to);
}

TEST(SessionReader, QuickReaderTable) {
  const SessionData d = small_session();
  const std::string pretty = pretty_json(d.to_json());
  // Both saved forms are edited by the cases: pretty for the line-ending changes, compact for
  // single-field edits.
  const std::string compact = d.to_json().dump();
  // The reason exactly as the compact dump quotes it, so edit can swap the whole string value.
  const std::string reason = "\"Стартер: загрузка ассетов 680 MB/s (CPU 12%, GPU 4%)\"";
  // Every object's keys in reverse order, "frames" before "info".
  auto reverse = [](const Json& o) {
    // Copies an object, visiting its keys from last to first; the values are copied as they are,
    // so nested objects keep their own order.
    Json r = Json::object();
    std::vector<std::string> keys;
    for (const auto& [k, v] : o.items()) keys.push_back(k);
    for (auto k = keys.rbegin(); k != keys.rend(); ++k) r[*k] = o[*k];
    return r;
  };
  Json reversed = Json::object();
  reversed["frames"] = Json::array();
  const Json whole = d.to_json();  // kept: a range over a member of a temporary would dangle
  // The frames keep their original order; only the keys within each frame are reversed.
  for (const auto& f : whole["frames"]) reversed["frames"].push_back(reverse(f));
  reversed["info"] = reverse(d.info.to_json());
  struct Case {
    const char* what;
    std::string text;
    bool quick;  // the quick reader must take it itself
  };
  // quick set to true means read_session_quick must answer for that text, while false still lets
  // it answer as long as it matches. The table marks the 19-digit 9999999999999999999 as quick and
  // the 20-digit largest u64 as not, a boundary the random test relies on.
  const std::vector<Case> cases = {
      // Well-formed files, taken by the quick reader.
      {"as saved", pretty, true},
      {"compact", compact, true},
      {"keys in reverse order, frames first", reversed.dump(1, '\t'), true},
      {"unknown keys of every kind",
       edit(edit(edit(compact, "{\"id\"", "{\"x\":[1,-2.5e-3,{\"a\":[true,false,null,\"\\u0416\"]}],\"id\""),
                 "{\"timestamp_ms\"", "{\"y\":{},\"z\":[],\"timestamp_ms\""),
            "\"frames\"", "\"note\":\"Привет\",\"frames\""),
       true},
      {"optional keys absent", edit(edit(compact, "\"ended_at\":1700000003000,", ""), "\"gpu_pct\":null,", ""), true},
      {"optional keys null", edit(compact, "\"avg_nvme_temp\":44.5", "\"avg_nvme_temp\":null"), true},
      {"integer literal in a float field", edit(compact, "\"cpu_pct\":12.3", "\"cpu_pct\":16777217"), true},
      {"exponents",
       edit(edit(compact, "\"cpu_pct\":12.3", "\"cpu_pct\":1e-05"), "\"ram_pct\":50.25", "\"ram_pct\":2.5E+3"), true},
      {"fifteen digits",
       edit(edit(compact, "\"cpu_pct\":12.3", "\"cpu_pct\":123456789.012345"), "\"ram_pct\":50.25",
            "\"ram_pct\":0.00000000000001"),
       true},
      {"many digits", edit(compact, "\"cpu_pct\":12.3", "\"cpu_pct\":0.1000000000000000055511151231257827"), true},
      {"negative floats",
       edit(edit(compact, "\"cpu_pct\":12.3", "\"cpu_pct\":-1.5"), "\"ram_pct\":50.25", "\"ram_pct\":-0.0"), true},
      {"largest 19-digit integer", edit(compact, "\"pagefile_mb\":0", "\"pagefile_mb\":9999999999999999999"), true},
      {"simple escapes", edit(compact, reason, "\"a\\\"b\\\\c\\/d\\be\\ff\\ng\\rh\\ti\""), true},
      {"escaped key", edit(compact, "\"is_stutter\":true", "\"is_st\\/utter\":1,\"is_stutter\":true"), true},
      {"every UTF-8 length", edit(compact, reason, "\"\x7f é ж € 😀 \xf4\x8f\xbf\xbf\""), true},
      {"CR LF and tabs", edit(edit(pretty, "\n", "\r\n\t"), "\n", "\r\n"), true},
      {"no frames", edit(compact, compact.substr(compact.find("[")), "[]}"), true},
      {"empty causes", edit(compact, "{\"cpu_spike\":2,\"starter\":1}", "{ }"), true},
      // Handled by the exact reader.
      {"\\u escapes", edit(compact, reason, "\"\\u0416\\ud83d\\ude00 \\u0000\\u007F\\u00e9\\uFFFF\""), true},
      {"lone surrogate escape", edit(compact, reason, "\"\\ud83d\""), false},
      {"low surrogate first", edit(compact, reason, "\"\\ude00\\ud83d\""), false},
      {"high surrogate then a letter", edit(compact, reason, "\"\\ud83dx\""), false},
      {"short \\u", edit(compact, reason, "\"\\u04g6\""), false},
      {"unknown escape", edit(compact, reason, "\"\\x\""), false},
      {"negative integer in a count", edit(compact, "\"pagefile_mb\":0", "\"pagefile_mb\":-3"), false},
      {"minus zero in a count", edit(compact, "\"pagefile_mb\":0", "\"pagefile_mb\":-0"), false},
      {"negative integer in a float field", edit(compact, "\"cpu_pct\":12.3", "\"cpu_pct\":-5"), false},
      {"minus zero in a float field", edit(compact, "\"cpu_pct\":12.3", "\"cpu_pct\":-0"), false},
      {"largest u64", edit(compact, "\"pagefile_mb\":0", "\"pagefile_mb\":18446744073709551615"), false},
      {"beyond u64", edit(compact, "\"pagefile_mb\":0", "\"pagefile_mb\":18446744073709551616"), false},
      {"beyond u64 in a float field", edit(compact, "\"cpu_pct\":12.3", "\"cpu_pct\":123456789012345678901234"), false},
      {"fraction in a count", edit(compact, "\"pagefile_mb\":0", "\"pagefile_mb\":5.0"), false},
      {"exponent in a count", edit(compact, "\"pagefile_mb\":0", "\"pagefile_mb\":1e3"), false},
      {"float overflow", edit(compact, "\"cpu_pct\":12.3", "\"cpu_pct\":1e400"), false},
      {"float underflow", edit(compact, "\"cpu_pct\":12.3", "\"cpu_pct\":1e-400"), false},
      {"f32 overflow", edit(compact, "\"cpu_pct\":12.3", "\"cpu_pct\":1e39"), true},
      {"duplicate frame key", edit(compact, "\"is_stutter\":true", "\"is_stutter\":false,\"is_stutter\":true"), false},
      {"duplicate info key", edit(compact, "\"frame_count\":2", "\"frame_count\":7,\"frame_count\":2"), false},
      {"duplicate frames", compact.substr(0, compact.size() - 1) + ",\"frames\":[]}", false},
      {"duplicate info", compact.substr(0, compact.size() - 1) + ",\"info\":5}", false},
      {"duplicate cause", edit(compact, "{\"cpu_spike\":2", "{\"cpu_spike\":9,\"cpu_spike\":2"), false},
      {"byte-order mark", "\xEF\xBB\xBF" + compact, false},
      {"deep unknown value",
       edit(compact, "\"frames\"", std::string(100, '[') + std::string(100, ']') + ",\"frames\"", ""), false},
      // Broken files: the exact reader's error.
      {"deep unknown value as key",
       edit(compact, "\"frames\"", "\"d\":" + std::string(100, '[') + std::string(100, ']') + ",\"frames\""), false},
      {"overlong UTF-8", edit(compact, reason, "\"\xC0\x80\""), false},
      {"surrogate in UTF-8", edit(compact, reason, "\"\xED\xA0\x80\""), false},
      {"above U+10FFFF", edit(compact, reason, "\"\xF4\x90\x80\x80\""), false},
      {"stray continuation byte", edit(compact, reason, "\"\x80\""), false},
      {"UTF-8 cut by the quote", edit(compact, reason, "\"\xD0\""), false},
      {"invalid UTF-8 in an unknown key", edit(compact, "\"frames\"", "\"\xFF\":1,\"frames\""), false},
      {"control character", edit(compact, reason, "\"a\tb\""), false},
      {"missing required key", edit(compact, "\"pagefile_mb\":0,", ""), false},
      {"missing info key", edit(compact, "\"jitter_ms\":0.0,", ""), false},
      {"unknown cause", edit(compact, "\"starter\"", "\"lag\"", "\"frames\""), false},
      {"string in a count", edit(compact, "\"pagefile_mb\":0", "\"pagefile_mb\":\"0\""), false},
      {"null in a required field", edit(compact, "\"cpu_pct\":12.3", "\"cpu_pct\":null"), false},
      {"number as a boolean", edit(compact, "\"is_stutter\":true", "\"is_stutter\":1"), false},
      {"number as the reason", edit(compact, reason, "7"), false},
      {"frame not an object", edit(compact, "[{", "[5,{"), false},
      {"frames not a list", edit(compact, compact.substr(compact.find("[")), "{}}"), false},
      {"causes not a map", edit(compact, "{\"cpu_spike\":2,\"starter\":1}", "[]"), false},
      {"leading zero", edit(compact, "\"pagefile_mb\":0", "\"pagefile_mb\":01"), false},
      {"bare fraction", edit(compact, "\"cpu_pct\":12.3", "\"cpu_pct\":.5"), false},
      {"trailing dot", edit(compact, "\"cpu_pct\":12.3", "\"cpu_pct\":12."), false},
      {"plus sign", edit(compact, "\"cpu_pct\":12.3", "\"cpu_pct\":+12"), false},
      {"misspelt literal", edit(compact, "\"is_stutter\":true", "\"is_stutter\":tru"), false},
      {"trailing comma", edit(compact, "}]", "},]"), false},
      {"missing colon", edit(compact, "\"pagefile_mb\":0", "\"pagefile_mb\" 0"), false},
      {"trailing text", compact + " x", false},
      {"trailing whitespace", compact + " \r\n\t", true},
      {"cut short", compact.substr(0, compact.size() / 2), false},
      {"cut inside a string", compact.substr(0, compact.find("Стартер") + 3), false},
      {"no info", "{\"frames\":[]}", false},
      {"no frames key", "{\"info\":" + d.info.to_json().dump() + "}", false},
      {"empty object", "{}", false},
      {"list", "[]", false},
      {"null", "null", false},
      {"nothing", "", false},
  };
  for (const auto& c : cases) check_readers(c.text, c.what, c.quick);
}

// Generated sessions, as our save writes them and then damaged byte by byte.
TEST(SessionReader, RandomSessionsAndMutations) {
  // A fixed seed makes each round and each mutation reproducible from the numbers in the failure
  // message.
  std::mt19937_64 rng(20261214);
  auto pick = [&](uint64_t n) { return rng() % n; };
  auto f32 = [&]() -> float {
    switch (pick(6)) {
      case 0: return static_cast<float>(pick(101));
      case 1: return static_cast<float>(pick(1000000)) / 100.0f;
      case 2:
        return std::ldexp(static_cast<float>(pick(1 << 24)), static_cast<int>(pick(80)) - 60);  // 1e-5, 1e17 forms
      case 3: return -static_cast<float>(pick(10000)) / 7.0f;
      // Clearing the sign bit and the lowest exponent bit keeps the exponent below all ones, so
      // the float is never NaN, infinite or negative.
      case 4: return std::bit_cast<float>(static_cast<uint32_t>(rng()) & 0x7F7FFFFFu);
      default: return 0.0f;
    }
  };
  auto u64 = [&]() -> uint64_t {
    switch (pick(4)) {
      case 0: return pick(1000);
      case 1: return 1700000000000 + pick(1u << 30);
      // Counts stay below 10^19, within the 19 digits the table expects the quick reader to take;
      // the full 20-digit range is left out.
      case 2: return rng() % 10000000000000000000ull;  // up to 19 digits
      default: return 0;
    }
  };
  const std::vector<std::string> reasons = {"Стартер: загрузка ассетов 680 MB/s (CPU 12%, GPU 4%)",
                                            "Фоновый I/O: 120 MB/s — Defender/Update конкурирует с CS2",
                                            "CPU spike: 95% (было 40%)",
                                            "VRAM pressure: 11600 / 12288 МБ",
                                            "",
                                            "tab\there \"quoted\" back\\slash"};
  // Bytes used to damage the text: JSON punctuation, digits, number and literal letters, a control
  // byte and bytes that break UTF-8 sequences.
  const std::string bytes = "\"\\{}[],:-019.eEn \x01\xC0\xD0\x80\xEDu+";
  for (int round = 0; round < 300; ++round) {
    SessionData d = test::random_session(
        rng, f32, u64, {.max_causes = 3, .max_frames = 12, .gpu_one_in = 2, .stutter_one_in = 2, .reasons = reasons});
    // Half the rounds use the pretty saved form and half the compact dump.
    const std::string text = pick(2) ? pretty_json(d.to_json()) : d.to_json().dump();
    // Undamaged text must be taken by the quick reader, which is why f32 and u64 stay within the
    // ranges the table marks as quick.
    check_readers(text, "round " + std::to_string(round), true);
    // Besides agreeing with the exact reader, the text must read back as d itself, so every float
    // and count survives writing and reading.
    EXPECT_EQ(outcome([&] { return parse_session_data(text); }), "ok " + d.to_json().dump());
    for (int m = 0; m < 4; ++m) {
      std::string damaged = text;
      // One or two edits per damaged copy, applied in turn.
      for (uint64_t n = 1 + pick(2); n > 0; --n) {
        // at may equal the size: an insert then appends, erase removes nothing and resize keeps
        // the whole text, while the replace case needs its guard.
        size_t at = pick(damaged.size() + 1);
        switch (pick(4)) {
          case 0: damaged.erase(at, 1); break;
          case 1: damaged.insert(at, 1, bytes[pick(bytes.size())]); break;
          case 2:
            if (at < damaged.size()) damaged[at] = bytes[pick(bytes.size())];
            break;
          default: damaged.resize(at);
        }
      }
      // Damaged text may still be valid or may be declined, so only agreement is checked, not that
      // the quick reader answered.
      check_readers(damaged, "round " + std::to_string(round) + " mutation " + std::to_string(m), false);
    }
  }
}

}  // namespace
}  // namespace halvex::session
