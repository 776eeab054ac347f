/*
 * Tests analyze_bottleneck, which reduces one stats sample to a single verdict with a severity
 * from 0 to 1, a title, a description with the sample's figures, recommendations and game
 * settings. Each case starts from calm() and changes one or two fields. The cases pin which
 * verdict wins when several apply, that every threshold is strict, and how severity grows past it.
 * The text test checks how figures are rounded and which defaults appear in the messages.
 */
#include <gtest/gtest.h>

#include "commands/monitor/bottleneck.h"

namespace halvex::monitor {
namespace {

// A calm machine: 16 GB, half used, nothing hot.
RealtimeStats calm() {
  // Temperatures and video memory stay unset and every load is below its threshold, so calm()
  // alone gives a balanced verdict.
  RealtimeStats s;
  s.cpu_usage_percent = 30;
  s.ram_used_mb = 8192;
  s.ram_total_mb = 16384;
  s.ram_usage_percent = 50;
  s.gpu_usage_percent = 50;
  return s;
}

TEST(Bottleneck, VerdictsAndSeverities) {
  struct Case {
    const char* what;
    std::function<void(RealtimeStats&)> set;
    const char* verdict;
    float severity;
  };
  // Processor heat outranks graphics load; at 91°C severity is 0.55, and it reaches the 1.0 cap by
  // 110°C. An unknown video memory size is taken as 8192 MB, so 7500 MB used is about 91.6% with
  // severity about 0.58, while a size of 0 gives no verdict.
  std::vector<Case> cases = {
      {"hot processor beats a busy graphics card", [](auto& s) { s.cpu_temp_celsius = 91, s.gpu_usage_percent = 99; },
       "thermal_cpu", 0.55f},
      {"exactly 90 and 85 do not count", [](auto& s) { s.cpu_temp_celsius = 90, s.gpu_temp_celsius = 85; }, "balanced",
       0.0f},
      {"hot graphics card", [](auto& s) { s.gpu_temp_celsius = 95; }, "thermal_gpu", 0.8f},
      {"thermal severity capped", [](auto& s) { s.cpu_temp_celsius = 110; }, "thermal_cpu", 1.0f},
      {"used video memory unknown", [](auto& s) { s.gpu_vram_total_mb = 100; }, "balanced", 0.0f},
      {"size unknown counts as 8192", [](auto& s) { s.gpu_vram_used_mb = 7500; }, "vram",
       (7500.0f / 8192.0f * 100.0f - 80.0f) / 20.0f},
      {"size 0", [](auto& s) { s.gpu_vram_used_mb = 7500, s.gpu_vram_total_mb = 0; }, "balanced", 0.0f},
      {"memory pressure", [](auto& s) { s.ram_usage_percent = 92; }, "ram", (92.0f - 75.0f) / 25.0f},
      {"graphics load unknown", [](auto& s) { s.gpu_usage_percent.reset(), s.cpu_usage_percent = 90; }, "cpu",
       (90.0f - 70.0f) / 30.0f},
      {"processor exactly 85", [](auto& s) { s.gpu_usage_percent = 10, s.cpu_usage_percent = 85; }, "balanced", 0.0f},
      {"graphics exactly 90", [](auto& s) { s.gpu_usage_percent = 90; }, "balanced", 0.0f},
      {"graphics bound", [](auto& s) { s.gpu_usage_percent = 99; }, "gpu", 0.95f},
  };
  // Each case gets a fresh calm(), so no change leaks into the next case.
  for (const auto& c : cases) {
    auto s = calm();
    c.set(s);
    auto a = analyze_bottleneck(s);
    EXPECT_EQ(a.bottleneck, c.verdict) << c.what;
    EXPECT_FLOAT_EQ(a.severity, c.severity) << c.what;
  }
}

TEST(Bottleneck, TextsCarryTheFigures) {
  auto s = calm();
  s.gpu_vram_used_mb = 7500;
  auto v = analyze_bottleneck(s);
  EXPECT_EQ(v.title, "Нехватка видеопамяти (VRAM)");
  // About 91.6% prints as 92, and the unknown size prints as its 8192 MB default.
  EXPECT_EQ(v.description,
            "VRAM заполнена на 92% (7500 МБ / 8192 МБ). CS2 выгружает текстуры в ОЗУ — фризы неизбежны.");
  EXPECT_EQ(v.to_json()["cs2_settings"],
            Json::parse(R"J([{"cvar":"mat_picmip","current_hint":"Качество текстур","recommended_value":"1",
                             "reason":"Снижает использование VRAM на 30-40%"}])J"));

  s = calm();
  s.ram_used_mb = 15000;
  s.ram_usage_percent = 92;
  auto r = analyze_bottleneck(s);
  // Free memory is 16384 − 15000 = 1384 MB.
  EXPECT_EQ(r.description,
            "ОЗУ заполнена на 92% (свободно 1384 МБ). Windows использует файл подкачки — это вызывает фризы и "
            "микролаги.");
  // With 16384 MB installed, the suggested upgrade is 24 GB.
  EXPECT_EQ(r.recommendations.back(), "Рассмотреть апгрейд до 24 ГБ ОЗУ");
  s.ram_total_mb = 32665;  // 31.9 GB installed
  EXPECT_EQ(analyze_bottleneck(s).recommendations.back(), "Рассмотреть апгрейд до 32 ГБ ОЗУ");

  s = calm();
  s.gpu_usage_percent.reset();
  s.cpu_usage_percent = 90;
  auto c = analyze_bottleneck(s);
  // An unknown graphics load is printed as 0%.
  EXPECT_TRUE(c.description.starts_with("CPU 90% при GPU 0%.")) << c.description;
  ASSERT_EQ(c.cs2_settings.size(), 2u);
  EXPECT_EQ(c.cs2_settings[1].cvar, "fps_max");

  s = calm();
  // 12.5 prints as 12, 13.5 as 14 and 49.5 as 50.
  s.cpu_usage_percent = 12.5f;  // ties round to even
  s.gpu_usage_percent = 13.5f;
  s.ram_usage_percent = 49.5f;
  auto b = analyze_bottleneck(s);
  EXPECT_EQ(b.description, "CPU: 12%, GPU: 14%, RAM: 50%. Критических узких мест не обнаружено.");
  // A balanced verdict still serializes severity as the number 0.
  EXPECT_EQ(b.to_json()["severity"], 0.0);

  s = calm();
  s.gpu_temp_celsius = 90;
  auto g = analyze_bottleneck(s);
  ASSERT_EQ(g.cs2_settings.size(), 3u);
  EXPECT_EQ(g.cs2_settings[0].cvar, "mat_antialias");
  EXPECT_EQ(g.cs2_settings[2].reason, "Средние текстуры почти не влияют на визуал");
  EXPECT_EQ(g.description,
            "Температура GPU 90°C — карта снижает частоты. Почистите кулер и задайте кривую вентиляторов.");
}

}  // namespace
}  // namespace halvex::monitor
