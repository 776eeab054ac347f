/*
 * Drives analyze_hardware over simulated machines and checks the whole report: CPU clocks, memory,
 * storage, GPU, the ordered issue list, the score and the summary. analyze builds the machine JSON
 * from a MachineSetup with test::machine and calls the command through a SimRig; analyze_error
 * returns the failure text for a hand-edited machine. ScoreTable pins how hardware_score and
 * hardware_summary map counts of critical, warning and info issues. The last test runs the real
 * binary in batch mode on a machine file and checks that repeated calls give identical results.
 */
#include <gtest/gtest.h>

#include "commands/hardware/analyze_hardware.h"
#include "common/test_support.h"
#include "machine.h"
#include "platform/wql.h"

namespace halvex::hardware {
namespace {

using test::MachineSetup;

Json analyze(const MachineSetup& setup) {
  test::SimRig rig(test::machine(setup));
  auto r = rig.call("analyze_hardware");
  // ADD_FAILURE records a failure without stopping, so the caller goes on with null Json.
  if (!r) ADD_FAILURE() << r.error();
  return r ? *r : Json();
}

std::string analyze_error(const Json& machine) {
  test::SimRig rig(machine);
  auto r = rig.call("analyze_hardware");
  // On success the "no error" text differs from every expected message, so an unexpected success
  // shows up as a mismatch.
  return r ? "no error" : r.error();
}

std::vector<std::string> severities(const Json& a) {
  std::vector<std::string> out;
  for (const auto& i : a["issues"]) out.push_back(i["severity"]);
  return out;
}

// An X3D processor on good memory: only its info notice.
MachineSetup x3d_machine() {
  MachineSetup m;
  m.cpu = test::cpu_row("AMD Ryzen 7 7800X3D 8-Core Processor", 4200);
  m.percent = 119;  // 4998 MHz, within 150 of the 5000 boost
  // Two modules on channels A and B, both running at their rated 6000, raise no memory issue.
  m.memory = Json::array({test::module_row("DIMM_A2", 16, 6000, 6000), test::module_row("DIMM_B2", 16, 6000, 6000)});
  return m;
}

TEST(AnalyzeHardware, ScoreAndSummaryOfWholeMachines) {
  auto clean = analyze(MachineSetup{});
  EXPECT_EQ(clean["issues"], Json::array());
  EXPECT_EQ(clean["score"], 100);
  EXPECT_EQ(clean["summary"], "Железо настроено оптимально для CS2");
  EXPECT_EQ(clean["cpu"]["current_max_clock_mhz"], 5440);  // 3400 × 160 %
  EXPECT_EQ(clean["cpu"]["boost_deficit_mhz"], 40);
  EXPECT_EQ(clean["gpu"]["vram_mb"], 12288);
  EXPECT_EQ(clean["storage"][0]["interface"], "NVMe PCIe");
  EXPECT_EQ(clean["storage"][0]["temp_celsius"], nullptr);

  auto x3d = analyze(x3d_machine());
  EXPECT_EQ(severities(x3d), std::vector<std::string>{"info"});
  // A single info issue costs 3 points (100 → 97), and still gives the optimal summary.
  EXPECT_EQ(x3d["score"], 97);
  EXPECT_EQ(x3d["summary"], "Железо настроено оптимально для CS2");

  MachineSetup warnings;  // boost 200 below, 8 GB in two modules, a 2 GB card
  warnings.percent.reset();
  warnings.cpu = test::cpu_row("13th Gen Intel(R) Core(TM) i7-13700K", 5200);
  warnings.memory =
      Json::array({test::module_row("DIMM_A1", 4, 5600, 5600), test::module_row("DIMM_B1", 4, 5600, 5600)});
  // 2147483648 bytes is 2 GB of video memory.
  warnings.gpus = Json::array({test::gpu_row("NVIDIA GeForce GTX 1050", 2147483648u)});
  auto w = analyze(warnings);
  // Three warnings at 10 points each give 100 − 30 = 70, and the summary states their count.
  EXPECT_EQ(severities(w), (std::vector<std::string>{"warning", "warning", "warning"}));
  // The GPU warning comes last, after the CPU and memory issues.
  EXPECT_EQ(w["issues"][2]["component"], "gpu");
  EXPECT_EQ(w["score"], 70);
  EXPECT_EQ(w["summary"], "3 параметров железа работают ниже потенциала");

  MachineSetup broken;  // boost far below, one module below its rating, a failing hot hard disk
  broken.cpu = test::cpu_row("13th Gen Intel(R) Core(TM) i7-13700K", 5000);
  broken.percent = 0;
  broken.memory = Json::array({test::module_row("DIMM_A1", 16, 5600, 4800)});
  broken.disks = Json::array(
      {test::disk_row("ST2000DM008-2FR102", "IDE", "Pred Fail"), test::disk_row("Samsung SSD 990 PRO", "SCSI")});
  // The SMART reading fills temp_celsius for the first disk only; the second disk has none and
  // reports null.
  broken.smart = Json::array({test::smart_row(194, 80)});
  auto b = analyze(broken);
  EXPECT_EQ(severities(b),
            (std::vector<std::string>{"critical", "critical", "critical", "critical", "critical", "critical"}));
  EXPECT_EQ(b["storage"][0]["temp_celsius"], 80.0);
  EXPECT_EQ(b["storage"][1]["temp_celsius"], nullptr);
  EXPECT_EQ(b["storage"][1]["is_system_drive"], false);
  // Six criticals at 25 points each would go below zero, so the score stops at 0.
  EXPECT_EQ(b["score"], 0);
  EXPECT_EQ(b["summary"], "6 критических проблем конфигурации железа — производительность значительно снижена");
}

TEST(AnalyzeHardware, IssuesKeepTheirOrder) {
  // The issue order follows the stages: CPU clock, X3D advice, memory, disk, then graphics.
  MachineSetup m;  // every stage contributes: X3D, memory, disk and graphics rules
  m.cpu = test::cpu_row("AMD Ryzen 9 7950X3D 16-Core Processor", 4200);
  m.percent = 0;
  m.memory = Json::array({test::module_row("DIMM_A1", 8, 6000, 3200)});
  m.disks = Json::array({test::disk_row("CT500MX500SSD1", "IDE")});
  // 536870912 bytes appears in the title as 512 MB. The memory title's 2800 is 6000 − 3200.
  m.gpus = Json::array({test::gpu_row("AMD Radeon(TM) Graphics", 536870912)});
  auto a = analyze(m);
  std::vector<std::string> titles;
  for (const auto& i : a["issues"]) titles.push_back(i["title"]);
  EXPECT_EQ(titles, (std::vector<std::string>{
                        "Ryzen 9 7950X3D не поднимается выше 4200 МГц (ожидается 5700 МГц)",
                        "Ryzen 9 7950X3D X3D: нужно проверить планировщик V-Cache CCD",
                        "X3D не компенсирует плохую настройку памяти",
                        "Память работает в одноканальном режиме",
                        "EXPO не включён: память работает на 3200 МГц вместо 6000 МГц",
                        "Ryzen 9 7950X3D + память 3200 МГц — недобор 2800 МГц от рекомендуемого sweet-spot",
                        "Мало оперативной памяти: 8 ГБ",
                        "SATA SSD «CT500MX500SSD1» — хорошо, NVMe даст заметный прирост",
                        "Мало VRAM: 512 МБ (< 4 ГБ) — CS2 может не хватать",
                    }));
}

// A missing CIMV2 namespace, an empty CPU list and a failing memory query each fail the whole
// command with the exact message.
TEST(AnalyzeHardware, FailuresOfTheEssentialQueries) {
  MachineSetup m;
  Json no_namespace = test::machine(m);
  no_namespace["wmi"]["ROOT\\CIMV2"] = nullptr;
  EXPECT_EQ(analyze_error(no_namespace), "WMI connect to ROOT\\CIMV2 failed: Invalid namespace (0x8004100E)");

  m.cpu = Json::array();
  EXPECT_EQ(analyze_error(test::machine(m)), "No CPU found");

  MachineSetup memory;
  memory.memory_fails = true;
  EXPECT_EQ(analyze_error(test::machine(memory)), "WMI query failed: Invalid query (0x80041017)");

  // Disk and adapter queries degrade silently.
  Json quiet = test::machine(MachineSetup{});
  quiet["wmi"]["ROOT\\CIMV2"].erase(std::string(wql::kDiskDrive));
  quiet["wmi"]["ROOT\\CIMV2"].erase(std::string(wql::kPciVideoController));
  test::SimRig rig(quiet);
  auto r = rig.call("analyze_hardware");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ((*r)["storage"], Json::array());
  EXPECT_EQ((*r)["gpu"], nullptr);
}

TEST(AnalyzeHardware, ResultReadsBackUnchanged) {
  MachineSetup m = x3d_machine();
  m.smart = Json::array({test::smart_row(194, 66)});
  // The Microsoft Basic Display Adapter is not taken as a GPU, so gpu stays null.
  m.gpus = Json::array({test::gpu_row("Microsoft Basic Display Adapter")});  // gpu null
  auto j = analyze(m);
  ASSERT_EQ(j["gpu"], nullptr);
  auto back = HardwareAnalysis::from_json(j);
  // Reading the result and writing it again must give the same serialized text.
  EXPECT_EQ(back.to_json().dump(), j.dump());
  EXPECT_EQ(back.storage[0].temp_celsius, 66.0f);

  // The nullable keys may be missing; a float survives at full precision; "ok" is accepted.
  Json trimmed = j;
  trimmed.erase("gpu");
  trimmed["storage"][0].erase("temp_celsius");
  trimmed["ram"]["access_latency_ns"] = 13.333333f;
  trimmed["issues"][0]["severity"] = "ok";
  auto again = HardwareAnalysis::from_json(trimmed);
  EXPECT_FALSE(again.gpu);
  EXPECT_FALSE(again.storage[0].temp_celsius);
  EXPECT_EQ(again.ram.access_latency_ns, 13.333333f);
  EXPECT_EQ(again.issues[0].severity, IssueSeverity::Ok);
  // A value read from JSON and written back must compare equal to itself.
  EXPECT_EQ(HardwareAnalysis::from_json(again.to_json()), again);
}

TEST(AnalyzeHardware, ScoreTable) {
  // The issues differ only in severity, so any difference in score or summary comes from the
  // counts.
  auto issues = [](size_t c, size_t w, size_t i) {
    std::vector<HardwareIssue> out;
    for (size_t k = 0; k < c; ++k) out.push_back(make_issue(IssueSeverity::Critical, "ram", "", "", {}));
    for (size_t k = 0; k < w; ++k) out.push_back(make_issue(IssueSeverity::Warning, "ram", "", "", {}));
    for (size_t k = 0; k < i; ++k) out.push_back(make_issue(IssueSeverity::Info, "ram", "", "", {}));
    return out;
  };
  struct Case {
    size_t c, w, i;
    uint32_t score;
    const char* summary;
  } cases[] = {
      {0, 0, 0, 100, "Железо настроено оптимально для CS2"},
      {0, 0, 1, 97, "Железо настроено оптимально для CS2"},
      {1, 0, 1, 72, "1 критических проблем конфигурации железа — производительность значительно снижена"},
      {0, 3, 0, 70, "3 параметров железа работают ниже потенциала"},
      {4, 0, 0, 0, "4 критических проблем конфигурации железа — производительность значительно снижена"},
      {5, 0, 0, 0, "5 критических проблем конфигурации железа — производительность значительно снижена"},
  };
  for (const auto& c : cases) {
    auto list = issues(c.c, c.w, c.i);
    EXPECT_EQ(hardware_score(list), c.score);
    EXPECT_EQ(hardware_summary(list), c.summary);
  }
}

// Through the real binary, as the interface's batch would run it.
TEST(AnalyzeHardware, BatchOnASimulatedMachine) {
  test::TempDir dir;
  MachineSetup m = x3d_machine();
  m.memory = Json::array({test::module_row("DIMM_A1", 16, 6000, 3200), test::module_row("DIMM_B1", 16, 6000, 3200)});
  m.disks = Json::array({test::disk_row("Samsung SSD 980 PRO 1TB", "SCSI")});
  // The basic display adapter is passed over and the second adapter is reported. 4293918720 bytes
  // is 4095 MB.
  m.gpus = Json::array(
      {test::gpu_row("Microsoft Basic Display Adapter"), test::gpu_row("NVIDIA GeForce RTX 4070", 4293918720u)});
  m.smart = Json::array({test::smart_row(194, 44)});
  test::write_text(dir / "machine.json", test::machine(m).dump());
  // "sim:" plus a path selects the simulated platform from that file. Each stdin line is one
  // command, and the second line omits args altogether.
  auto run = test::run_halvex({"--platform", "sim:" + (dir / "machine.json").string(), "batch"},
                              R"({"command": "analyze_hardware", "args": {}})"
                              "\n"
                              R"({"command": "analyze_hardware"})"
                              "\n");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  auto lines = test::json_lines(run.out);
  // One output line comes back for each input command.
  ASSERT_EQ(lines.size(), 2u);
  const Json& a = lines[0]["ok"];
  EXPECT_EQ(a["cpu"]["x3d_advice"].size(), 4u);
  EXPECT_EQ(a["ram"]["fabric_ratio"], "1:1 (оптимально, DDR5-3200)");
  EXPECT_EQ(a["ram"]["access_latency_ns"], 25.0);
  EXPECT_EQ(a["storage"][0]["interface"], "NVMe PCIe");
  EXPECT_EQ(a["storage"][0]["temp_celsius"], 44.0);
  EXPECT_EQ(a["gpu"]["model"], "NVIDIA GeForce RTX 4070");
  EXPECT_EQ(severities(a), (std::vector<std::string>{"info", "warning", "critical", "warning"}));
  // info, warning, critical and warning give 100 − 3 − 10 − 25 − 10 = 52.
  EXPECT_EQ(a["score"], 52);
  EXPECT_EQ(lines[1]["ok"], a);  // every call is a complete new analysis of the same machine
}

}  // namespace
}  // namespace halvex::hardware
