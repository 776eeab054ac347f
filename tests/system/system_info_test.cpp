/*
 * Checks get_system_info against a simulated machine made of system-facility data, registry values
 * and optional WMI rows, along with the helpers processor_from_rows and os_version_text that it
 * relies on. Without WMI, CPU, RAM and OS come from the facility and registry, and the GPU list
 * holds one placeholder entry. Processor and video controller rows under ROOT\CIMV2 replace those
 * values when they carry usable fields.
 */
#include <gtest/gtest.h>

#include "commands/system/system_info.h"
#include "common/test_support.h"
#include "platform/wql.h"

namespace halvex::sysinfo {
namespace {

using platform::WmiRow;

// Gives two logical CPUs but one physical core, 32768 MB of total memory and 16384 MB available
// (bytes divided by 1048576), and build 22631 with major version 10.
Json base_machine() {
  return Json::parse(R"J({
    "system": {"cpus": [{"brand": "Facility CPU", "mhz": 3600}, {"brand": "Facility CPU", "mhz": 3700}],
               "physical_cores": 1,
               "memory": {"total_bytes": 34359738368, "available_bytes": 17179869184}},
    "registry": {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion":
                   {"CurrentBuildNumber": {"REG_SZ": "22631"}, "CurrentMajorVersionNumber": {"REG_DWORD": 10}}}
  })J");
}

// cores comes from physical_cores and logical_processors from the count of CPUs, while the
// frequency is the first CPU's 3600. The version reads 11 although the registry's major is 10,
// because the build is 22631.
TEST(SystemInfo, WithoutWmiEverythingComesFromTheFacility) {
  test::SimRig rig(base_machine());
  auto r = rig.call("get_system_info");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, Json::parse(R"J({
    "cpu": {"brand": "Facility CPU", "cores": 1, "logical_processors": 2, "frequency_mhz": 3600},
    "gpus": [{"model": "GPU info unavailable", "vram_mb": null, "driver_version": null}],
    "ram": {"total_mb": 32768, "available_mb": 16384},
    "os": {"name": "Windows", "version": "11 (22631)", "arch": "x86_64", "kernel": null, "windows_settings": true}
  })J"));
}

// The blank-named row supplies no brand, and the other name is trimmed. Cores and logical
// processors are summed over both rows (8+8=16, 16+16=32), and several integer kinds are accepted.
// AdapterRAM of 4293918720 bytes is exactly 4095 MB. The nameless GPU row becomes "Unknown GPU",
// and its i64 AdapterRAM yields a null vram_mb.
TEST(SystemInfo, WmiRowsOverrideTheDefaults) {
  Json m = base_machine();
  m["wmi"]["ROOT\\CIMV2"][wql::kProcessor] = Json::parse(R"J([
    {"Name": {"str": "   "}, "NumberOfCores": {"u32": 8}, "NumberOfLogicalProcessors": {"u32": 16}, "MaxClockSpeed": {"u32": 4200}},
    {"Name": {"str": "  AMD Ryzen 7 7800X3D  "}, "NumberOfCores": {"i32": 8}, "NumberOfLogicalProcessors": {"u16": 16}, "MaxClockSpeed": {"u64": 5000}}
  ])J");
  m["wmi"]["ROOT\\CIMV2"][wql::kVideoController] = Json::parse(R"J([
    {"Name": {"str": "NVIDIA GeForce RTX 4070"}, "AdapterRAM": {"u32": 4293918720}, "DriverVersion": {"str": "31.0.15.4601"}},
    {"AdapterRAM": {"i64": 1073741824}}
  ])J");
  test::SimRig rig(m);
  auto r = rig.call("get_system_info").value();
  EXPECT_EQ(r["cpu"], Json::parse(R"J({"brand": "AMD Ryzen 7 7800X3D", "cores": 16, "logical_processors": 32,
                                      "frequency_mhz": 5000})J"));
  EXPECT_EQ(r["gpus"], Json::parse(R"J([
    {"model": "NVIDIA GeForce RTX 4070", "vram_mb": 4095, "driver_version": "31.0.15.4601"},
    {"model": "Unknown GPU", "vram_mb": null, "driver_version": null}])J"));
}

TEST(SystemInfo, ProcessorRowRules) {
  CpuInfo defaults{"Default", 6, 12, 3000};
  // Builds a WmiRow by converting each property through parse_sim_wmi_value, the same parser the
  // simulated WMI data uses.
  auto row = [](Json props) {
    WmiRow r;
    for (auto it = props.begin(); it != props.end(); ++it)
      r.props[it.key()] = platform::parse_sim_wmi_value(Json::parse(it->dump())).value();
    return r;
  };
  struct Case {
    const char* what;
    std::vector<WmiRow> rows;
    CpuInfo expected;
  };
  // Zero cores and a blank name leave the defaults in place, and so do negative, float or text
  // values. A zero clock, however, replaces the default 3000.
  std::vector<Case> cases = {
      {"no rows keep the defaults", {}, defaults},
      {"all blank names, zero cores",
       {row({{"Name", {{"str", " "}}}, {"NumberOfCores", {{"u32", 0}}}})},
       {"Default", 6, 12, 3000}},
      {"negative and non-integer counts ignored",
       {row({{"NumberOfCores", {{"i32", -4}}},
             {"NumberOfLogicalProcessors", {{"f64", 8.0}}},
             {"MaxClockSpeed", {{"str", "4000"}}}})},
       {"Default", 6, 12, 3000}},
      {"two packages",
       {row({{"NumberOfCores", {{"u32", 8}}}, {"MaxClockSpeed", {{"u32", 3800}}}}),
        row({{"NumberOfCores", {{"u32", 8}}}, {"MaxClockSpeed", {{"u32", 4100}}}})},
       {"Default", 16, 12, 4100}},
      {"a zero clock still counts", {row({{"MaxClockSpeed", {{"u32", 0}}}})}, {"Default", 6, 12, 0}},
  };
  for (const auto& c : cases) {
    auto got = processor_from_rows(defaults, c.rows);
    EXPECT_EQ(got.brand, c.expected.brand) << c.what;
    EXPECT_EQ(got.cores, c.expected.cores) << c.what;
    EXPECT_EQ(got.logical_processors, c.expected.logical_processors) << c.what;
    EXPECT_EQ(got.frequency_mhz, c.expected.frequency_mhz) << c.what;
  }
}

// Major 10 is shown as 11 once the build reaches 22000, so 21999 stays 10. A missing major becomes
// 0 unless the build, including a leading "+", reaches 22000. The build text is shown as given,
// and empty when absent.
TEST(SystemInfo, OsVersionText) {
  struct Case {
    std::optional<std::string> build;
    std::optional<uint32_t> major;
    const char* expected;
  };
  std::vector<Case> cases = {
      {"19045", 10, "10 (19045)"}, {"22631", 10, "11 (22631)"},      {"+22000", std::nullopt, "11 (+22000)"},
      {std::nullopt, 10, "10 ()"}, {"abc", std::nullopt, "0 (abc)"}, {"21999", 10, "10 (21999)"},
  };
  for (const auto& c : cases) EXPECT_EQ(os_version_text(c.build, c.major), c.expected) << c.build.value_or("<none>");
}

// An empty machine gives "Unknown" as the version when the registry key is absent, and "Unknown"
// with zeros for the CPU.
TEST(SystemInfo, UnknownVersionWithoutTheKeyAndEmptyFacility) {
  test::SimRig rig(Json::object());
  auto r = rig.call("get_system_info").value();
  EXPECT_EQ(r["os"]["version"], "Unknown");
  EXPECT_EQ(r["cpu"],
            Json::parse(R"J({"brand": "Unknown", "cores": 0, "logical_processors": 0, "frequency_mhz": 0})J"));
}

}  // namespace
}  // namespace halvex::sysinfo
