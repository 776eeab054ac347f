/*
 * Checks that writing a session's columns answer straight to text with to_columns_json_text gives,
 * byte for byte, the text json_text makes of the to_columns_json document. A fixed table covers
 * the edge values: an empty session, floats around 2^24 and at the float limits, absent optional
 * figures, NaN and infinities, and strings with escapes, control bytes and invalid UTF-8. A seeded
 * generator then adds two hundred random sessions built by test::random_session. Every case goes
 * through expect_same_text, which names the case when the texts differ.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

#include "app/bridge.h"
#include "commands/session/session_data.h"
#include "session/random_session.h"

namespace halvex::session {
namespace {

// The columns answer written straight must be the very text the front doors made of its document.
void expect_same_text(const SessionData& d, const std::string& what) {
  EXPECT_EQ(d.to_columns_json_text(), json_text(d.to_columns_json())) << what;
}

// Builds a stutter frame with a fixed cause and the given reason and leaves every figure at its
// default, so the cases below change only the figures or the reason on top of it.
SessionFrame stutter(std::string reason) {
  SessionFrame f;
  f.is_stutter = true;
  f.stutter_cause = StutterCause::OsBackground;
  f.stutter_reason = std::move(reason);
  return f;
}

TEST(ColumnsText, SameTextAsTheDocument) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    SessionData d;
  };
  std::vector<Case> cases;

  // A default-constructed session, so both writers must agree even when nothing is set.
  cases.push_back({"empty session", {}});

  SessionData fractions;
  fractions.info.id = "session_1700000000000";
  fractions.info.ended_at = 1'700'000'060'000;
  fractions.info.avg_frame_ms = 1027.3f;
  fractions.info.jitter_ms = 0.1f;
  fractions.info.avg_nvme_temp = 41.25f;
  // The last count is the largest uint64_t, a value a double cannot hold exactly, so its digits
  // must come through intact.
  fractions.info.stutter_causes = {{"starter", 2}, {"cpu_spike", 1}, {"os_jitter", 18'446'744'073'709'551'615ull}};
  // Integral floats on both sides of 2^24, fractions, the smallest and largest, forms with exponents.
  for (float v : {0.0f,
                  -0.0f,
                  1.0f,
                  30.0f,
                  100.0f,
                  16777215.0f,
                  16777216.0f,
                  16777218.0f,
                  1e15f,
                  1e16f,
                  3e38f,
                  0.1f,
                  30.3f,
                  95.3f,
                  12.345678f,
                  -7.5f,
                  1e-4f,
                  1e-5f,
                  1.5e-7f,
                  1e-45f,
                  1.17549435e-38f,
                  std::numeric_limits<float>::max(),
                  std::nextafter(1.0f, 2.0f)}) {
    SessionFrame f;
    // size() is read before the push, so elapsed_ms runs 0, 1000, 2000 and on, one step per frame.
    f.elapsed_ms = fractions.frames.size() * 1000;
    f.cpu_pct = v;
    // The negation puts negative forms of every value on the gpu_pct side, and dividing by 3 gives
    // fractions that don't end, such as 0.1f / 3.
    f.gpu_pct = -v;
    f.disk_read_mbps = v / 3;
    fractions.frames.push_back(f);
  }
  cases.push_back({"fractions", fractions});

  SessionData nulls;
  nulls.info.id = "n";
  SessionFrame bare;  // every optional figure absent
  bare.is_stutter = true;
  bare.stutter_cause = StutterCause::OsJitter;
  // The bare stutter frame sits on both sides of a default frame, so absent figures show up in the
  // first, middle and last rows.
  nulls.frames = {bare, SessionFrame{}, bare};
  cases.push_back({"nulls", nulls});

  SessionData odd;
  odd.info.id = "odd";
  odd.info.avg_cpu_pct = nan;
  odd.info.max_gpu_pct = inf;
  odd.info.avg_nvme_temp = -inf;
  // Each non-finite value fills both required figures and optional ones such as cpu_temp and
  // nvme_temp, one frame per value.
  for (float v : {nan, inf, -inf}) {
    SessionFrame f = stutter("x");
    f.cpu_pct = v;
    f.gpu_pct = v;
    f.disk_read_mbps = v;
    f.cpu_temp = v;
    f.nvme_temp = v;
    odd.frames.push_back(f);
  }
  cases.push_back({"non-finite figures", odd});

  SessionData texts;
  // The id carries a quote, a backslash and non-ASCII letters, so both writers must escape it the
  // same way.
  texts.info.id = "id \"quoted\" \\ Сессия";
  texts.info.stutter_causes = {{"Фон", 1}, {"tab\there", 2}};
  for (const char* reason :
       {"Стартер: загрузка ассетов 680 MB/s (CPU 12%, GPU 4%)",
        "Фоновый I/O: 120 MB/s — Defender/Update конкурирует с CS2", "VRAM pressure: 11600 / 12288 МБ", "",
        "tab\there \"quoted\" back\\slash\nline\r\x01\x1f del\x7f", "bad \xC0\xAF utf-8 \xED\xA0\x80",
        "emoji \xF0\x9F\x98\x80"})
    texts.frames.push_back(stutter(reason));
  cases.push_back({"texts", texts});

  for (const auto& c : cases) expect_same_text(c.d, c.what);
}

// Generated sessions: figures of every kind, any of the optional ones missing, stutters here and there.
TEST(ColumnsText, GeneratedSessions) {
  std::mt19937_64 rng(20261215);
  auto pick = [&](uint64_t n) { return rng() % n; };
  auto f32 = [&]() -> float {
    switch (pick(7)) {
      case 0: return static_cast<float>(pick(101));
      case 1: return static_cast<float>(pick(1000000)) / 100.0f;
      // A 24-bit integer scaled by 2^-70 up to 2^29 reaches both tiny and huge values with exact
      // float bits.
      case 2: return std::ldexp(static_cast<float>(pick(1 << 24)), static_cast<int>(pick(100)) - 70);
      case 3: return -static_cast<float>(pick(10000)) / 7.0f;
      case 4: return std::bit_cast<float>(static_cast<uint32_t>(rng()));  // NaN and infinities too
      case 5: return static_cast<float>(pick(2000)) / 10.0f;
      default: return 0.0f;
    }
  };
  // Counts are small half the time and span the whole uint64_t range otherwise.
  auto u64 = [&]() -> uint64_t { return pick(2) ? pick(100000) : rng(); };
  const std::vector<std::string> reasons = {"CPU spike: 95% (было 40%)", "OS jitter: 2600ms (CPU 12%, GPU 4%)",
                                            "RAM critical: 93% — активный pagefile", "a \"b\" \\ c\td"};
  for (int round = 0; round < 200; ++round) {
    SessionData d = test::random_session(
        rng, f32, u64, {.max_causes = 4, .max_frames = 60, .gpu_one_in = 3, .stutter_one_in = 5, .reasons = reasons});
    expect_same_text(d, "round " + std::to_string(round));
  }
}

}  // namespace
}  // namespace halvex::session
