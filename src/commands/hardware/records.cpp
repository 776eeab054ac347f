/*
 * Writes each hardware record as a JSON object and decodes it back field for field under the same
 * key names. Decoding starts with expect_object and reads each field with field<T>. Nested records
 * and lists reuse the element types' own to_json, and severity travels as lower-case text.
 */
#include "commands/hardware/records.h"

namespace halvex::hardware {

namespace {

// These are the lower-case names that severity_from accepts; a value outside the four enumerators
// falls back to "info".
const char* severity_text(IssueSeverity s) {
  switch (s) {
    case IssueSeverity::Critical: return "critical";
    case IssueSeverity::Warning: return "warning";
    case IssueSeverity::Info: return "info";
    case IssueSeverity::Ok: return "ok";
  }
  return "info";
}

// The reverse of severity_text; any other text throws DecodeError naming the four accepted values,
// so an unknown severity fails the decode instead of defaulting.
IssueSeverity severity_from(const Json& j) {
  auto s = decode<std::string>(j);
  if (s == "critical") return IssueSeverity::Critical;
  if (s == "warning") return IssueSeverity::Warning;
  if (s == "info") return IssueSeverity::Info;
  if (s == "ok") return IssueSeverity::Ok;
  throw DecodeError("unknown variant `" + s + "`, expected one of `critical`, `warning`, `info`, `ok`");
}

// Plain string lists go straight into a Json array.
Json strings_json(const std::vector<std::string>& v) { return Json(v); }

// Builds an array from each element's to_json, so T must provide one.
template <class T>
Json list_json(const std::vector<T>& v) {
  Json out = Json::array();
  for (const auto& e : v) out.push_back(e.to_json());
  return out;
}

}  // namespace

// Takes the strings by value and moves them into the record.
HardwareIssue make_issue(IssueSeverity severity, std::string component, std::string title, std::string description,
                         std::vector<std::string> fixes) {
  return HardwareIssue{severity, std::move(component), std::move(title), std::move(description), std::move(fixes)};
}

Json HardwareIssue::to_json() const {
  Json j = Json::object();
  j["severity"] = severity_text(severity);
  j["component"] = component;
  j["title"] = title;
  j["description"] = description;
  j["fixes"] = strings_json(fixes);
  return j;
}

// Severity is looked up by hand because it needs severity_from rather than field<T>; when it is
// absent, this throws its own "missing field" error.
HardwareIssue HardwareIssue::from_json(const Json& j) {
  expect_object(j, "struct HardwareIssue");
  HardwareIssue r;
  auto it = j.find("severity");
  if (it == j.end()) throw DecodeError("missing field `severity`");
  r.severity = severity_from(*it);
  r.component = field<std::string>(j, "component");
  r.title = field<std::string>(j, "title");
  r.description = field<std::string>(j, "description");
  r.fixes = field<std::vector<std::string>>(j, "fixes");
  return r;
}

// Every key here must match the name CpuProfile::from_json reads, or the round trip loses that
// field.
Json CpuProfile::to_json() const {
  Json j = Json::object();
  j["model"] = model;
  j["base_clock_mhz"] = base_clock_mhz;
  j["current_max_clock_mhz"] = current_max_clock_mhz;
  j["expected_boost_mhz"] = expected_boost_mhz;
  j["boost_deficit_mhz"] = boost_deficit_mhz;
  j["cores"] = cores;
  j["logical"] = logical;
  j["architecture"] = architecture;
  j["recommended_ram_mhz"] = recommended_ram_mhz;
  j["recommended_ram_gen"] = recommended_ram_gen;
  j["is_x3d"] = is_x3d;
  j["x3d_chiplet_layout"] = x3d_chiplet_layout;
  j["x3d_advice"] = strings_json(x3d_advice);
  return j;
}

CpuProfile CpuProfile::from_json(const Json& j) {
  expect_object(j, "struct CpuProfile");
  CpuProfile r;
  r.model = field<std::string>(j, "model");
  r.base_clock_mhz = field<uint32_t>(j, "base_clock_mhz");
  r.current_max_clock_mhz = field<uint32_t>(j, "current_max_clock_mhz");
  r.expected_boost_mhz = field<uint32_t>(j, "expected_boost_mhz");
  // Read as int32_t to match the signed field, so a negative deficit survives the round trip.
  r.boost_deficit_mhz = field<int32_t>(j, "boost_deficit_mhz");
  r.cores = field<uint32_t>(j, "cores");
  r.logical = field<uint32_t>(j, "logical");
  r.architecture = field<std::string>(j, "architecture");
  r.recommended_ram_mhz = field<uint32_t>(j, "recommended_ram_mhz");
  r.recommended_ram_gen = field<std::string>(j, "recommended_ram_gen");
  r.is_x3d = field<bool>(j, "is_x3d");
  r.x3d_chiplet_layout = field<std::string>(j, "x3d_chiplet_layout");
  r.x3d_advice = field<std::vector<std::string>>(j, "x3d_advice");
  return r;
}

// size_mb is uint64_t on both sides, so large capacities are not narrowed.
Json RamModule::to_json() const {
  Json j = Json::object();
  j["slot"] = slot;
  j["size_mb"] = size_mb;
  j["speed_mhz"] = speed_mhz;
  j["configured_mhz"] = configured_mhz;
  j["mem_type"] = mem_type;
  j["manufacturer"] = manufacturer;
  j["part_number"] = part_number;
  j["cas_latency_ns"] = f32_json(cas_latency_ns);
  return j;
}

RamModule RamModule::from_json(const Json& j) {
  expect_object(j, "struct RamModule");
  RamModule r;
  r.slot = field<std::string>(j, "slot");
  r.size_mb = field<uint64_t>(j, "size_mb");
  r.speed_mhz = field<uint32_t>(j, "speed_mhz");
  r.configured_mhz = field<uint32_t>(j, "configured_mhz");
  r.mem_type = field<std::string>(j, "mem_type");
  r.manufacturer = field<std::string>(j, "manufacturer");
  r.part_number = field<std::string>(j, "part_number");
  r.cas_latency_ns = field<float>(j, "cas_latency_ns");
  return r;
}

// The floats of this record, access_latency_ns here and each module's cas_latency_ns, are written
// through f32_json and read back with field<float>.
Json RamAnalysis::to_json() const {
  Json j = Json::object();
  // Modules are written as an array of RamModule objects and read back through
  // field<std::vector<RamModule>>.
  j["modules"] = list_json(modules);
  j["total_mb"] = total_mb;
  j["channel_mode"] = channel_mode;
  j["running_mhz"] = running_mhz;
  j["xmp_rated_mhz"] = xmp_rated_mhz;
  j["xmp_enabled"] = xmp_enabled;
  j["mem_type"] = mem_type;
  j["fabric_ratio"] = fabric_ratio;
  j["access_latency_ns"] = f32_json(access_latency_ns);
  return j;
}

RamAnalysis RamAnalysis::from_json(const Json& j) {
  expect_object(j, "struct RamAnalysis");
  RamAnalysis r;
  r.modules = field<std::vector<RamModule>>(j, "modules");
  r.total_mb = field<uint64_t>(j, "total_mb");
  r.channel_mode = field<std::string>(j, "channel_mode");
  r.running_mhz = field<uint32_t>(j, "running_mhz");
  r.xmp_rated_mhz = field<uint32_t>(j, "xmp_rated_mhz");
  r.xmp_enabled = field<bool>(j, "xmp_enabled");
  r.mem_type = field<std::string>(j, "mem_type");
  r.fabric_ratio = field<std::string>(j, "fabric_ratio");
  r.access_latency_ns = field<float>(j, "access_latency_ns");
  return r;
}

Json StorageDevice::to_json() const {
  Json j = Json::object();
  j["model"] = model;
  j["interface"] = interface;
  j["size_gb"] = size_gb;
  j["health"] = health;
  // The optional temperature is written through opt_json and read back as std::optional<float>.
  j["temp_celsius"] = opt_json(temp_celsius);
  j["is_system_drive"] = is_system_drive;
  return j;
}

StorageDevice StorageDevice::from_json(const Json& j) {
  expect_object(j, "struct StorageDevice");
  StorageDevice r;
  r.model = field<std::string>(j, "model");
  r.interface = field<std::string>(j, "interface");
  r.size_gb = field<uint64_t>(j, "size_gb");
  r.health = field<std::string>(j, "health");
  r.temp_celsius = field<std::optional<float>>(j, "temp_celsius");
  r.is_system_drive = field<bool>(j, "is_system_drive");
  return r;
}

Json GpuProfile::to_json() const {
  Json j = Json::object();
  j["model"] = model;
  j["vram_mb"] = vram_mb;
  j["driver_version"] = driver_version;
  j["vram_tier"] = vram_tier;
  j["vram_ok_for_cs2"] = vram_ok_for_cs2;
  return j;
}

GpuProfile GpuProfile::from_json(const Json& j) {
  expect_object(j, "struct GpuProfile");
  GpuProfile r;
  r.model = field<std::string>(j, "model");
  r.vram_mb = field<uint64_t>(j, "vram_mb");
  r.driver_version = field<std::string>(j, "driver_version");
  r.vram_tier = field<std::string>(j, "vram_tier");
  r.vram_ok_for_cs2 = field<bool>(j, "vram_ok_for_cs2");
  return r;
}

Json HardwareAnalysis::to_json() const {
  Json j = Json::object();
  j["cpu"] = cpu.to_json();
  j["ram"] = ram.to_json();
  j["storage"] = list_json(storage);
  // Without a GPU the key is still written, as JSON null, and is read back through
  // field<std::optional<GpuProfile>>.
  j["gpu"] = gpu ? gpu->to_json() : Json(nullptr);
  j["issues"] = list_json(issues);
  j["score"] = score;
  j["summary"] = summary;
  return j;
}

HardwareAnalysis HardwareAnalysis::from_json(const Json& j) {
  expect_object(j, "struct HardwareAnalysis");
  HardwareAnalysis r;
  r.cpu = field<CpuProfile>(j, "cpu");
  r.ram = field<RamAnalysis>(j, "ram");
  r.storage = field<std::vector<StorageDevice>>(j, "storage");
  r.gpu = field<std::optional<GpuProfile>>(j, "gpu");
  r.issues = field<std::vector<HardwareIssue>>(j, "issues");
  r.score = field<uint32_t>(j, "score");
  r.summary = field<std::string>(j, "summary");
  return r;
}

}  // namespace halvex::hardware
