/*
 * Tests deep_analyze, which turns a stats sample and a process list into issues, each with
 * severity, category, title, description and fixes. It also returns per-severity counts, a health
 * score from 0 to 100 and a summary. Tests start from idle(), where no rule fires, and change
 * fields to pin each rule's threshold, the order of the issues, the figures written into the
 * texts, and the score's floor of zero. Process records decide whether a high load has a visible
 * cause and which fixes are offered.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "commands/monitor/deep_analysis.h"

namespace halvex::monitor {
namespace {

// 10% processor load, 40% of 16 GB memory, and no graphics, temperature or disk figures: no rule
// fires, as the first test shows.
RealtimeStats idle() {
  RealtimeStats s;
  s.cpu_usage_percent = 10;
  s.ram_used_mb = 6553;
  s.ram_total_mb = 16384;
  s.ram_usage_percent = 40;
  return s;
}

// Fills ProcessInfo in field order; the fourth value appears in the texts as megabytes, and the
// set flag with a non-empty string marks the record as one competing for resources.
ProcessInfo flagged(std::string name, float cpu, uint64_t ram = 100) {
  return {1, std::move(name), cpu, ram, true, std::string("x")};
}

// Turns each issue into severity/category: title, so a whole analysis compares as one ordered
// list.
std::vector<std::string> titles(const DeepAnalysis& d) {
  std::vector<std::string> out;
  for (const auto& i : d.issues) out.push_back(i.severity + "/" + i.category + ": " + i.title);
  return out;
}

TEST(DeepAnalysis, IdleMachineIsClean) {
  auto d = deep_analyze(idle(), {});
  EXPECT_EQ(d.health_score, 100u);
  EXPECT_TRUE(d.issues.empty());
  EXPECT_EQ(d.summary, "Система полностью оптимизирована для CS2.");
  // The JSON keys come in a fixed order: score, the three counts, summary, then issues.
  EXPECT_EQ(d.to_json().dump(), R"J({"health_score":100,"critical_count":0,"warning_count":0,"info_count":0,)J"
                                R"J("summary":"Система полностью оптимизирована для CS2.","issues":[]})J");
}

// 95% processor load with 40% graphics load gives a critical processor issue and, with no process
// records, a note that no visible process causes it.
TEST(DeepAnalysis, BusyProcessorWithoutProcesses) {
  auto s = idle();
  s.cpu_usage_percent = 95;
  s.gpu_usage_percent = 40;
  s.ram_usage_percent = 50;
  auto d = deep_analyze(s, {});
  EXPECT_EQ(titles(d), (std::vector<std::string>{
                           "critical/cpu: Критическая нагрузка CPU: 95%",
                           "info/os: Высокая CPU-нагрузка без явного виновника",
                           "info/os: Рекомендуемые настройки CS2 для этой системы",
                       }));
  // One critical issue and two info issues leave 69 of 100 points.
  EXPECT_EQ(d.health_score, 69u);
  EXPECT_EQ(d.critical_count, 1u);
  EXPECT_EQ(d.info_count, 2u);
  // Here the summary names the count of its one critical issue.
  EXPECT_EQ(d.summary, "Обнаружено 1 критических проблем — немедленно требует внимания");
  EXPECT_EQ(d.issues[0].description,
            "Процессор загружен на 95%. При GPU 40% это означает CPU-bottleneck: кадры в очереди на рендер "
            "накапливаются, задержка ввода резко растёт.");
  EXPECT_EQ(d.issues[0].fixes.size(), 6u);
}

TEST(DeepAnalysis, RuleBoundaries) {
  struct Case {
    const char* what;
    std::function<void(RealtimeStats&)> set;
    std::vector<std::string> expected;  // severity/category of every issue, in order
  };
  // At 80% processor load, 45% graphics load gives a processor warning but 55% does not. 2%
  // graphics load beside 40% processor load flags the graphics card, but only when a load figure
  // exists. Temperatures of 95, 87 and 75°C are warnings, and one degree more is critical. 7782 of
  // 8192 MB (95%) is critical, 6554 MB (80%) is a warning, and used memory without a positive size
  // gives nothing.
  std::vector<Case> cases = {
      {"E2 at cpu 80 / gpu 45",
       [](auto& s) { s.cpu_usage_percent = 80, s.gpu_usage_percent = 45; },
       {"warning/cpu", "info/os", "info/os"}},
      {"neither E at gpu 55",
       [](auto& s) { s.cpu_usage_percent = 80, s.gpu_usage_percent = 55; },
       {"info/os", "info/os"}},
      {"F with load 2 at cpu 40", [](auto& s) { s.cpu_usage_percent = 40, s.gpu_usage_percent = 2; }, {"warning/gpu"}},
      {"no F without a load figure", [](auto& s) { s.cpu_usage_percent = 40; }, {}},
      {"95 / 87 / 75 fall one line down",
       [](auto& s) { s.cpu_temp_celsius = 95, s.gpu_temp_celsius = 87, s.nvme_temp_celsius = 75; },
       {"warning/thermal", "warning/thermal", "warning/ssd"}},
      {"A3 above 75", [](auto& s) { s.cpu_temp_celsius = 76; }, {"info/thermal"}},
      {"hot everything",
       [](auto& s) { s.cpu_temp_celsius = 96, s.gpu_temp_celsius = 88, s.nvme_temp_celsius = 76; },
       {"critical/thermal", "critical/thermal", "critical/ssd"}},
      {"video memory 95%", [](auto& s) { s.gpu_vram_used_mb = 7782, s.gpu_vram_total_mb = 8192; }, {"critical/vram"}},
      {"video memory 80%", [](auto& s) { s.gpu_vram_used_mb = 6554, s.gpu_vram_total_mb = 8192; }, {"warning/vram"}},
      {"used without a size stays silent", [](auto& s) { s.gpu_vram_used_mb = 7000; }, {}},
      {"size 0 stays silent", [](auto& s) { s.gpu_vram_used_mb = 7000, s.gpu_vram_total_mb = 0; }, {}},
      {"memory 90 and paging",
       [](auto& s) { s.ram_usage_percent = 90, s.disk_write_mbps = 150; },
       {"critical/ram", "warning/ssd"}},
      {"memory 80", [](auto& s) { s.ram_usage_percent = 80; }, {"warning/ram"}},
      {"heavy reading", [](auto& s) { s.disk_read_mbps = 301; }, {"warning/ssd"}},
      {"L by graphics load", [](auto& s) { s.gpu_usage_percent = 71; }, {"info/os"}},
  };
  // Only severity and category are compared here; the texts are checked by later tests. Memory at
  // 90% with 150 MB/s of writes adds a drive warning after the memory issue.
  for (const auto& c : cases) {
    auto s = idle();
    c.set(s);
    std::vector<std::string> got;
    for (const auto& i : deep_analyze(s, {}).issues) got.push_back(i.severity + "/" + i.category);
    EXPECT_EQ(got, c.expected) << c.what;
  }
}

TEST(DeepAnalysis, InterferingProcesses) {
  auto s = idle();
  // The 0.5% record is left out of the count and the texts; only the 12% and 6% records are
  // reported.
  auto d =
      deep_analyze(s, {flagged("chrome.exe", 12, 850), flagged("discord.exe", 6, 300), flagged("MsMpEng.exe", 0.5f)});
  ASSERT_EQ(d.issues.size(), 1u);
  const auto& g = d.issues[0];
  EXPECT_EQ(g.severity, "info");  // k = 2, s = 18
  EXPECT_EQ(g.title, "2 мешающих процесса отнимают 18% CPU");
  EXPECT_EQ(g.description,
            "Обнаружены процессы конкурирующие с CS2 за ресурсы: chrome.exe (12% CPU, 850 МБ), discord.exe (6% CPU, "
            "300 МБ)");
  EXPECT_EQ(g.fixes, (std::vector<std::string>{
                         "Закрыть chrome.exe перед игрой или отключить аппаратное ускорение",
                         "Chrome: Настройки → Дополнительные → Система → 'Использовать аппаратное ускорение' → выкл.",
                         "Discord: Параметры → Голос и видео → Аппаратное ускорение → выкл.",
                         "Или используйте браузерную версию Discord вместо приложения",
                     }));
  // With no critical issue and no warning, the summary only points to the recommendations.
  EXPECT_EQ(d.summary, "Критических проблем нет. Есть рекомендации для оптимизации.");

  auto four = deep_analyze(
      s, {flagged("a.exe", 2), flagged("Teams.exe", 2), flagged("obs64.exe", 2), flagged("antimalware.exe", 2)});
  ASSERT_EQ(four.issues.size(), 1u);
  EXPECT_EQ(four.issues[0].severity, "warning");  // four culprits although only 8%
  // Each record adds its own fixes in record order: an unknown name gets a generic close advice,
  // while some names get specific advice, one or two lines each.
  EXPECT_EQ(four.issues[0].fixes,
            (std::vector<std::string>{
                "Закрыть a.exe перед запуском CS2",
                "Закрыть Teams.exe во время игры — потребляет 200-500 МБ RAM и CPU постоянно",
                "OBS активен — трансляция/запись нагружает CPU/GPU. Используйте NVENC encoder вместо x264.",
                "Добавить папку CS2 в исключения Windows Defender",
                "Win+R → windowsdefender: → Защита от вирусов → Управление настройками → Исключения",
            }));
  // The warning count is written into the summary even when it is 1.
  EXPECT_EQ(four.summary, "Система работает, но 1 предупреждений могут влиять на FPS");

  // H looks at the first three records whatever their flags.
  s.cpu_usage_percent = 65;
  // Not flagged, yet at 25% it counts as a visible cause of the 65% load, so the no-culprit issue
  // is dropped.
  ProcessInfo busy{2, "game", 25, 1, false, std::nullopt};
  EXPECT_EQ(titles(deep_analyze(s, {busy})).size(), 1u);  // only L
  EXPECT_EQ(titles(deep_analyze(s, {})).size(), 2u);      // H and L
}

TEST(DeepAnalysis, TextsWithFigures) {
  auto s = idle();
  s.ram_usage_percent = 93;
  s.ram_used_mb = 15300;
  s.disk_write_mbps = 120.5f;
  auto d = deep_analyze(s, {});
  ASSERT_EQ(d.issues.size(), 2u);
  // Free memory is 16384 − 15300 = 1084 MB.
  EXPECT_EQ(d.issues[0].title, "Критическая нехватка ОЗУ: свободно 1084 МБ");
  EXPECT_EQ(d.issues[0].description,
            "Использовано 93% ОЗУ (15300 МБ / 16384 МБ). Windows активно использует файл подкачки. Фризы в игре "
            "100–500мс — прямое следствие этой проблемы.");
  EXPECT_EQ(d.issues[0].fixes[2], "Рассмотреть апгрейд ОЗУ: для этой системы рекомендуется 32+ ГБ в dual-channel");
  // 120.5 MB/s is written as 120.
  EXPECT_EQ(d.issues[1].title, "Активный pagefile: 120 MB/s запись при RAM 93%");
  // The upgrade advice names the installed 16 GB.
  EXPECT_EQ(d.issues[1].fixes[2], "Рассмотреть апгрейд до 32 ГБ ОЗУ — при 16 ГБ pagefile неизбежен в тяжёлых сценах");
  s.ram_total_mb = 8192;
  // With 8 GB installed, the advice drops the plus sign.
  EXPECT_EQ(deep_analyze(s, {}).issues[0].fixes[2],
            "Рассмотреть апгрейд ОЗУ: для этой системы рекомендуется 32 ГБ в dual-channel");

  auto v = idle();
  v.gpu_vram_used_mb = 7782;
  v.gpu_vram_total_mb = 8192;
  // 7782 / 8192 is 95.0%, shown with both megabyte figures.
  EXPECT_EQ(deep_analyze(v, {}).issues[0].title, "Критическое заполнение VRAM: 95% (7782 МБ / 8192 МБ)");
}

// The sample carries no processor or video card model, so the texts about the hardware speak of
// "процессор" and "видеокарта" instead of naming one machine's parts.
TEST(DeepAnalysis, HardwareTextsNameNoParticularModel) {
  struct Case {
    std::function<void(RealtimeStats&)> set;
    std::vector<std::string> texts;  // each is some issue's title, description or fix
  };
  std::vector<Case> cases = {
      {[](auto& s) { s.cpu_temp_celsius = 96; },
       {"Температура процессора 96°C — процессор агрессивно снижает частоту (TJ Max ~95°C). Во время игры возможны "
        "зависания и BSOD."}},
      {[](auto& s) { s.cpu_temp_celsius = 90; },
       {"Температура CPU 90°C близка к пределу процессора (95°C). Возможен периодический троттлинг при пиковой "
        "нагрузке."}},
      {[](auto& s) { s.cpu_temp_celsius = 80; },
       {"Текущая температура приемлема для процессора. При длительных игровых сессиях следите за показателями."}},
      {[](auto& s) { s.gpu_temp_celsius = 88; },
       {"Видеокарта при 88°C снижает частоты (TJ Max ~89°C). FPS резко падает, возможны артефакты."}},
      {[](auto& s) { s.gpu_temp_celsius = 85; },
       {"Видеокарта при 85°C. Тротлинг пока не начался, но при длительной нагрузке возможен."}},
      {[](auto& s) { s.gpu_vram_used_mb = 7782, s.gpu_vram_total_mb = 8192; },
       {"VRAM видеокарты почти переполнена. CS2 выгружает текстуры в ОЗУ — гарантированы фризы при перезарядке "
        "оружия и переходе на другую карту."}},
      {[](auto& s) { s.ram_usage_percent = 80; }, {"Убедитесь что XMP/EXPO включён в BIOS (важно для процессора)"}},
      {[](auto& s) { s.cpu_usage_percent = 40, s.gpu_usage_percent = 2; },
       {"При значительной нагрузке CPU видеокарта показывает почти нулевую загрузку. Это может быть ошибкой "
        "мониторинга или игра запускается на интегрированной графике процессора.",
        "Убедитесь что CS2 запускается на дискретной видеокарте: ПКМ на cs2.exe → Запустить с графическим "
        "процессором → NVIDIA"}},
      {[](auto& s) { s.gpu_usage_percent = 71; },
       {"Рекомендуемые настройки CS2 для этой системы",
        "Для видеокарт NVIDIA RTX: включить DLSS Performance или Quality в настройках для экономии GPU при высоком "
        "FPS"}},
  };
  for (const auto& c : cases) {
    auto s = idle();
    c.set(s);
    std::vector<std::string> all;
    for (const auto& i : deep_analyze(s, {}).issues) {
      all.push_back(i.title);
      all.push_back(i.description);
      all.insert(all.end(), i.fixes.begin(), i.fixes.end());
    }
    // Each expected text must appear verbatim among the issues' texts, and no text may contain
    // either of the two model names listed below.
    for (const auto& t : c.texts) EXPECT_NE(std::find(all.begin(), all.end(), t), all.end()) << t;
    for (const auto& t : all)
      for (const char* model : {"7600X", "RTX 5070"}) EXPECT_EQ(t.find(model), std::string::npos) << t;
  }
}

TEST(DeepAnalysis, ScoreNeverBelowZero) {
  auto s = idle();
  // Every temperature, load and video-memory rule is pushed past its critical threshold at once.
  s.cpu_temp_celsius = 99;
  s.gpu_temp_celsius = 99;
  s.nvme_temp_celsius = 99;
  s.cpu_usage_percent = 99;
  s.ram_usage_percent = 99;
  s.gpu_vram_used_mb = 8000;
  s.gpu_vram_total_mb = 8192;
  auto d = deep_analyze(s, {});
  EXPECT_GE(d.critical_count, 5u);
  // The unsigned score is held at 0 instead of wrapping around.
  EXPECT_EQ(d.health_score, 0u);
}

}  // namespace
}  // namespace halvex::monitor
