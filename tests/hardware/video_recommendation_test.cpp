/*
 * Runs the recommend_video_settings command on a simulated rig, feeding it analysis records built
 * from a few inputs. It checks the chosen preset, each setting level, the number of reasons and
 * the exact warning texts against a table of cases. A second test fixes the key order and the
 * fixed values of the returned record. A third shows that the whole analysis is decoded strictly:
 * unknown keys are ignored, but missing fields, wrong types, out-of-range integers and unknown
 * variants come back as error texts. Those texts are prefixed with the argument and command names.
 */
#include <gtest/gtest.h>

#include "commands/hardware/analyze_hardware.h"
#include "commands/hardware/video_recommendation.h"
#include "common/test_support.h"
#include "machine.h"

namespace halvex::hardware {
namespace {

// A complete analysis record with the fields the recommendation reads set as given.
Json analysis(uint32_t score, std::optional<uint64_t> vram, uint64_t total_mb, const char* channels, int32_t deficit) {
  // Fields not set here keep their HardwareAnalysis defaults. The serialized record must still
  // carry every field the command decodes, because the strict-decoding test passes this record
  // unspoiled.
  HardwareAnalysis a;
  a.cpu.model = "AMD Ryzen 7 7700X 8-Core Processor";
  a.cpu.boost_deficit_mhz = deficit;
  a.ram.total_mb = total_mb;
  a.ram.channel_mode = channels;
  // With no VRAM value, gpu keeps its default, which is the case where no card is known. The
  // card's other fields are fixed, so across cases only the VRAM size varies.
  if (vram) a.gpu = GpuProfile{"Card", *vram, "1.0", "8 ГБ", true};
  a.score = score;
  return a.to_json();
}

// A fresh rig is built for each call, so cases share no state. A failed call is recorded without
// stopping the test, and a null Json is returned so the caller's lookups fail their own
// expectations.
Json recommend(const Json& analysis_json) {
  test::SimRig rig(Json::object());
  auto r = rig.call("recommend_video_settings", {{"analysis", analysis_json}});
  if (!r) ADD_FAILURE() << r.error();
  return r ? *r : Json();
}

// Each row holds the score, VRAM in MB (empty: no card), RAM in MB, the channel mode and the boost
// deficit in MHz. Then come the expected preset, the setting levels, the reason count and the
// warnings. The rows show that a deficit of -400 gives no warning but -401 does. A VRAM of 0 gives
// no low-VRAM warning, unlike 2048 and 3072. In the 65 row, a High preset is lowered: 3072 MB VRAM
// drops texture to 1 and MSAA to 0, and low RAM plus the deficit bring shadows to 1.
TEST(RecommendVideoSettings, PresetsAndAdjustments) {
  struct Case {
    uint32_t score;
    std::optional<uint64_t> vram;
    uint64_t total_mb;
    const char* channels;
    int32_t deficit;
    const char* preset;
    uint32_t texture, shadow, msaa, ao, particle, shader;
    size_t reasons;
    std::vector<std::string> warnings;
  } cases[] = {
      {80, 12288, 32768, "Dual", 0, "Ultra", 3, 4, 4, 1, 3, 3, 1, {}},
      {72, 12288, 32768, "Dual", 0, "High", 3, 3, 2, 1, 2, 2, 2, {}},
      {55, 4096, 16384, "Dual", 0, "Medium", 1, 2, 0, 0, 1, 1, 1, {}},
      {45, 8191, 16384, "Quad", -400, "Medium", 1, 2, 0, 0, 1, 1, 1, {}},
      {60, std::nullopt, 16384, "Unknown", 0, "High", 2, 3, 2, 1, 2, 2, 1, {}},
      {30,
       2048,
       4096,
       "Single",
       -500,
       "Low",
       0,
       0,
       0,
       0,
       0,
       0,
       1,
       {"Мало VRAM (2048 МБ) — снижены текстуры и отключен MSAA", "Мало RAM (< 8 ГБ) — снижены тени и частицы",
        "CPU буст на 500 МГц ниже ожидаемого — снижены тени для снятия нагрузки",
        "RAM в режиме Single Channel — отключен MSAA"}},
      {65,
       3072,
       6144,
       "Dual",
       -401,
       "High",
       1,
       1,
       0,
       1,
       1,
       2,
       1,
       {"Мало VRAM (3072 МБ) — снижены текстуры и отключен MSAA", "Мало RAM (< 8 ГБ) — снижены тени и частицы",
        "CPU буст на 401 МГц ниже ожидаемого — снижены тени для снятия нагрузки"}},
      {0, 0, 32768, "Dual", 0, "Low", 0, 1, 0, 0, 0, 0, 1, {}},
  };
  for (const auto& c : cases) {
    auto r = recommend(analysis(c.score, c.vram, c.total_mb, c.channels, c.deficit));
    const Json& cfg = r["config"];
    // Failures in this iteration are labelled with the row's score, and every row's score is
    // different.
    SCOPED_TRACE(c.score);
    EXPECT_EQ(r["preset_name"], c.preset);
    EXPECT_EQ(cfg["shader_quality"], c.shader);
    EXPECT_EQ(cfg["texture_detail"], c.texture);
    // Filter quality is expected to follow texture detail, so one column of the table serves both.
    EXPECT_EQ(cfg["texture_filter_quality"], c.texture);
    EXPECT_EQ(cfg["shadow_quality"], c.shadow);
    EXPECT_EQ(cfg["msaa_samples"], c.msaa);
    EXPECT_EQ(cfg["ao_detail"], c.ao);
    EXPECT_EQ(cfg["particle_detail"], c.particle);
    // Only the count of reasons is checked here; their full text is pinned in RecordShape.
    EXPECT_EQ(r["reasons"].size(), c.reasons);
    EXPECT_EQ(r["warnings"], Json(c.warnings));
  }
}

// The config keys are expected in this order, which is not alphabetical, so the Json type must
// keep insertion order for this test to pass. Settings the recommendation has no basis for, such
// as resolution and FSR detail, come back null.
TEST(RecommendVideoSettings, RecordShape) {
  auto r = recommend(analysis(72, 12288, 32768, "Dual", 0));
  std::vector<std::string> keys;
  for (auto it = r["config"].begin(); it != r["config"].end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"resolution_width",  "resolution_height",
                                            "refresh_rate",      "display_mode",
                                            "aspect_ratio_mode", "vsync",
                                            "shader_quality",    "texture_filter_quality",
                                            "msaa_samples",      "cmaa_enable",
                                            "shadow_quality",    "texture_detail",
                                            "particle_detail",   "ao_detail",
                                            "fsr_detail",        "low_latency",
                                            "cpu_level",         "gpu_level",
                                            "gpu_mem_level",     "high_dpi"}));
  EXPECT_EQ(r["config"]["vsync"], 0);
  EXPECT_EQ(r["config"]["low_latency"], 0);
  EXPECT_EQ(r["config"]["cmaa_enable"], false);
  EXPECT_EQ(r["config"]["fsr_detail"], nullptr);
  EXPECT_EQ(r["config"]["resolution_width"], nullptr);
  // Each reason is an object with setting, value and reason. Numeric values are given as text,
  // such as "3" for the texture level. A score of 72 with 12288 MB yields exactly these two.
  EXPECT_EQ(r["reasons"], Json::parse(R"([
    {"setting": "Базовый пресет", "value": "High", "reason": "Оценка железа: 72 / 100"},
    {"setting": "Качество текстур", "value": "3", "reason": "VRAM 12288 МБ — достаточно для высоких текстур"}])"));
  std::vector<std::string> top;
  for (auto it = r.begin(); it != r.end(); ++it) top.push_back(it.key());
  EXPECT_EQ(top, (std::vector<std::string>{"config", "preset_name", "reasons", "warnings"}));
}

// Unknown keys are ignored at any depth. After that, one field at a time is spoiled in an
// otherwise complete record.
TEST(RecommendVideoSettings, DecodesTheWholeAnalysisStrictly) {
  Json good = analysis(72, 12288, 32768, "Dual", 0);
  good["extra"] = "ignored";
  good["cpu"]["also_ignored"] = 1;
  EXPECT_EQ(recommend(good)["preset_name"], "High");

  test::SimRig rig(Json::object());
  auto error = [&](const std::function<void(Json&)>& spoil) {
    Json a = analysis(72, 12288, 32768, "Dual", 0);
    // Storage, module and issue entries are added so that spoiling can reach into elements of
    // nested arrays. Empty arrays would leave the element decoders unexercised.
    a["storage"] = Json::array({StorageDevice{"Disk", "HDD", 1000, "Good", std::nullopt, true}.to_json()});
    a["ram"]["modules"] = Json::array({RamModule{"DIMM_A1", 16384, 6000, 6000, "DDR5", "K", "P", 12.0f}.to_json()});
    a["issues"] = Json::array({make_issue(IssueSeverity::Info, "cpu", "t", "d", {"f"}).to_json()});
    spoil(a);
    auto r = rig.call("recommend_video_settings", {{"analysis", a}});
    return r ? std::string("no error") : r.error();
  };
  const std::string prefix = "invalid args `analysis` for command `recommend_video_settings`: ";
  // The unspoiled record must pass, so each later error comes from its one spoiled field alone.
  EXPECT_EQ(error([](Json&) {}), "no error");
  EXPECT_EQ(error([](Json& a) { a.erase("summary"); }), prefix + "missing field `summary`");
  // A fractional number is not accepted for an integer field. Further down, 3000000000 exceeds the
  // i32 maximum of 2147483647, and -1 is below the u64 range.
  EXPECT_EQ(error([](Json& a) { a["score"] = 72.5; }), prefix + "invalid type: floating point `72.5`, expected u32");
  EXPECT_EQ(error([](Json& a) { a["cpu"].erase("x3d_advice"); }), prefix + "missing field `x3d_advice`");
  EXPECT_EQ(error([](Json& a) { a["cpu"]["boost_deficit_mhz"] = 3000000000u; }),
            prefix + "invalid value: integer `3000000000`, expected i32");
  EXPECT_EQ(error([](Json& a) { a["ram"]["modules"][0].erase("part_number"); }),
            prefix + "missing field `part_number`");
  EXPECT_EQ(error([](Json& a) { a["storage"][0]["size_gb"] = -1; }),
            prefix + "invalid value: integer `-1`, expected u64");
  // temp_celsius may be absent, unlike the other storage fields checked here.
  EXPECT_EQ(error([](Json& a) { a["storage"][0].erase("temp_celsius"); }), "no error");
  EXPECT_EQ(error([](Json& a) { a["gpu"].erase("vram_tier"); }), prefix + "missing field `vram_tier`");
  EXPECT_EQ(error([](Json& a) { a["issues"][0]["severity"] = "fatal"; }),
            prefix + "unknown variant `fatal`, expected one of `critical`, `warning`, `info`, `ok`");
  // fixes must be an array; a lone string is not wrapped into one.
  EXPECT_EQ(error([](Json& a) { a["issues"][0]["fixes"] = "f"; }),
            prefix + "invalid type: string \"f\", expected a sequence");
  // A missing analysis key is reported with the dispatcher's own text, without the invalid-args
  // prefix.
  EXPECT_EQ(rig.call("recommend_video_settings", Json::object()).error(),
            "command recommend_video_settings missing required key analysis");
}

}  // namespace
}  // namespace halvex::hardware
