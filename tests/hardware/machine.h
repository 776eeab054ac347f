/*
 * Builds the JSON machine description that the simulated platform reads. Small helpers produce
 * tagged WMI values and typical rows for processors, memory modules, disks, video controllers and
 * SMART buffers. MachineSetup holds per-test overrides whose defaults describe a working desktop.
 * machine() files each set of rows under the WQL query text it answers, inside the ROOT\\CIMV2 or
 * root\\wmi namespace. row_of turns the same notation into a WmiRow for tests that call the
 * parsers directly.
 */
#pragma once
// Simulated machines for the hardware analysis: scripted WMI rows on a virtual clock.
#include <optional>
#include <string>

#include "commands/hardware/cpu_profile.h"
#include "commands/hardware/memory_analysis.h"
#include "commands/hardware/storage_gpu.h"
#include "lib/json.h"
#include "platform/sim/sim_platform.h"
#include "platform/wql.h"

namespace halvex::test {

// A WMI row from the machine file's notation.
inline platform::WmiRow row_of(const Json& j) {
  platform::WmiRow row;
  // Every property goes through the simulator's own value parser, so fixtures and machine files
  // share one notation. A value it rejects throws, failing the test during setup.
  for (auto it = j.begin(); it != j.end(); ++it) {
    auto v = platform::parse_sim_wmi_value(*it);
    if (!v) throw std::runtime_error(v.error());
    row.props[it.key()] = std::move(*v);
  }
  return row;
}

// Each value is tagged with its WMI type; for example wu32(8) gives {"u32": 8}.
inline Json wstr(const std::string& s) { return {{"str", s}}; }
inline Json wu32(uint32_t v) { return {{"u32", v}}; }
inline Json wu64(uint64_t v) { return {{"u64", v}}; }

inline Json cpu_row(const std::string& name, uint32_t max_clock, uint32_t cores = 8, uint32_t logical = 16) {
  return {{"Name", wstr(name)},
          {"NumberOfCores", wu32(cores)},
          {"NumberOfLogicalProcessors", wu32(logical)},
          {"MaxClockSpeed", wu32(max_clock)}};
}
// Capacity is given in GiB and shifted to bytes: 16 << 30 = 17179869184. The default type 34 is
// read back as DDR5 by the memory tests. Manufacturer and part number carry padding so that the
// readers' trimming is exercised.
inline Json module_row(const std::string& slot, uint64_t gib, uint32_t speed, uint32_t configured, uint32_t type = 34) {
  return {{"DeviceLocator", wstr(slot)},
          {"Capacity", wu64(gib << 30)},
          {"Speed", wu32(speed)},
          {"ConfiguredClockSpeed", wu32(configured)},
          {"SMBIOSMemoryType", wu32(type)},
          {"Manufacturer", wstr("Kingston ")},
          {"PartNumber", wstr(" KF560C36-16 ")}};
}
inline Json disk_row(const std::string& model, const std::string& iface, const std::string& status = "OK") {
  return {
      {"Model", wstr(model)}, {"InterfaceType", wstr(iface)}, {"Size", wu64(1000204886016)}, {"Status", wstr(status)}};
}
inline Json gpu_row(const std::string& name, std::optional<uint32_t> ram = std::nullopt) {
  Json r = {{"Name", wstr(name)}, {"DriverVersion", wstr("32.0.15.6094")}};
  // AdapterRAM is set only when a value is passed, including 0; otherwise the row lacks the
  // property.
  if (ram) r["AdapterRAM"] = wu32(*ram);
  return r;
}
// A SMART buffer: the revision word, then 12-byte attribute entries (id, flags, value, worst, raw…).
inline Json smart_row(uint8_t id, uint8_t raw0, size_t pad_to = 0) {
  Json bytes = Json::array();
  // The first two bytes form the revision word and the entry that follows is twelve bytes, so the
  // unpadded buffer is 14 bytes. raw0 lands at offset 7, the entry's first raw byte.
  std::vector<uint8_t> b = {16, 0, id, 0x22, 0, 100, 100, raw0, 0, 0, 0, 0, 0, 0};
  while (b.size() < pad_to) b.push_back(0);
  // Each byte is tagged u8, and the whole list is wrapped as one array value.
  for (auto x : b) bytes.push_back({{"u8", x}});
  return {{"VendorSpecific", {{"arr", bytes}}}};
}

struct MachineSetup {
  Json cpu = cpu_row("13th Gen Intel(R) Core(TM) i7-13700K", 3400);
  // This is the single PercentProcessorPerformance value the machine offers.
  std::optional<uint64_t> percent = 160;  // none: the counter query fails
  Json memory = Json::array({module_row("DIMM_A1", 16, 5600, 5600), module_row("DIMM_B1", 16, 5600, 5600)});
  bool memory_fails = false;
  Json disks = Json::array({disk_row("Samsung SSD 990 PRO 2TB", "SCSI")});
  Json gpus = Json::array({gpu_row("NVIDIA GeForce RTX 4070", 4293918720u)});
  std::optional<Json> smart;  // rows of the root\wmi query; none: namespace missing
  // Sets the number of entries in the system cpus list, each reporting 4000 MHz.
  size_t logical_cpus = 8;
};

inline Json machine(const MachineSetup& m) {
  using namespace hardware;
  Json cim = Json::object();
  // A single processor row is wrapped in an array, so a test may also pass several rows.
  cim[std::string(wql::kProcessor)] = m.cpu.is_array() ? m.cpu : Json::array({m.cpu});
  // A failing query is simulated by leaving its class out, not by giving it empty rows.
  if (m.percent)
    cim[std::string(wql::kProcessorPerformance)] = Json::array({{{"PercentProcessorPerformance", wu64(*m.percent)}}});
  if (!m.memory_fails) cim[std::string(wql::kPhysicalMemory)] = m.memory;
  cim[std::string(wql::kDiskDrive)] = m.disks;
  cim[std::string(wql::kPciVideoController)] = m.gpus;
  Json wmi = {{"ROOT\\CIMV2", cim}};
  // The root\\wmi namespace exists only when SMART rows are given.
  if (m.smart) wmi["root\\wmi"] = {{std::string(wql::kFailurePredictData), *m.smart}};
  Json cpus = Json::array();
  for (size_t i = 0; i < m.logical_cpus; ++i) cpus.push_back({{"brand", "cpu"}, {"mhz", 4000}});
  return {{"clock", {{"start_ms", 1700000000000ull}}}, {"system", {{"cpus", cpus}}}, {"wmi", wmi}};
}

}  // namespace halvex::test
