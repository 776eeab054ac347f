#pragma once
// The records of a recorded session: its frames, its summary and the stutter causes.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/json.h"

namespace halvex::session {

enum class StutterCause {
  None,
  CpuSpike,
  GpuStall,
  SsdIoStall,
  PagefileHit,
  NvmeThermal,
  ThermalCpu,
  ThermalGpu,
  VramPressure,
  Starter,
  OsBackground,
  OsJitter,
};

inline constexpr std::array<std::string_view, 12> kStutterCauseNames = {
    "none",        "cpu_spike",   "gpu_stall",     "ssd_io_stall", "pagefile_hit",  "nvme_thermal",
    "thermal_cpu", "thermal_gpu", "vram_pressure", "starter",      "os_background", "os_jitter",
};

std::string_view cause_name(StutterCause c);
std::optional<StutterCause> cause_from_name(std::string_view name);

struct SessionFrame {
  uint64_t timestamp_ms = 0;
  uint64_t elapsed_ms = 0;
  uint64_t frame_time_ms = 0;
  float cpu_pct = 0;
  std::optional<float> gpu_pct;
  float ram_pct = 0;
  uint64_t ram_used_mb = 0;
  std::optional<uint64_t> gpu_vram_used_mb;
  std::optional<float> cpu_temp;
  std::optional<float> gpu_temp;
  float disk_read_mbps = 0;
  float disk_write_mbps = 0;
  std::optional<float> nvme_temp;
  uint64_t pagefile_mb = 0;
  bool is_stutter = false;
  StutterCause stutter_cause = StutterCause::None;
  std::optional<std::string> stutter_reason;

  Json to_json() const;
  static SessionFrame from_json(const Json& j);
};

struct SessionInfo {
  std::string id;
  uint64_t started_at = 0;
  std::optional<uint64_t> ended_at;
  uint64_t duration_ms = 0;
  uint64_t frame_count = 0;
  uint64_t stutter_count = 0;
  uint64_t micro_stutter_count = 0;
  float avg_cpu_pct = 0;
  float avg_gpu_pct = 0;
  float max_cpu_pct = 0;
  float max_gpu_pct = 0;
  uint64_t peak_ram_mb = 0;
  float avg_frame_ms = 0;
  uint64_t p99_frame_ms = 0;
  float jitter_ms = 0;
  uint64_t max_frame_ms = 0;
  std::map<std::string, uint64_t> stutter_causes;
  float peak_disk_read_mbps = 0;
  std::optional<float> avg_nvme_temp;

  Json to_json() const;
  static SessionInfo from_json(const Json& j);
};

struct SessionData {
  SessionInfo info;
  std::vector<SessionFrame> frames;

  Json to_json() const;
  static SessionData from_json(const Json& j);
  // The compact answer for charts: "info", one array per charted figure with an entry per frame,
  // and the stutter frames alone, each with its position ("index") before its usual keys.
  Json to_columns_json() const;
  // The same answer as compact JSON text, written straight from the records: for a long session
  // the document alone costs more than the rest of the command.
  std::string to_columns_json_text() const;
};

// Reads a session file's text: the same result and the same error texts as
// SessionData::from_json(Json::parse(text)), without holding every frame as a JSON value at once.
SessionData parse_session_data(const std::string& text);

// The two readers behind parse_session_data. The exact one runs the JSON library's event reader;
// the quick one reads files as our save writes them and answers nothing for anything it does not
// handle exactly as the exact one would.
SessionData read_session_exact(const std::string& text);
std::optional<SessionData> read_session_quick(std::string_view text);

}  // namespace halvex::session
