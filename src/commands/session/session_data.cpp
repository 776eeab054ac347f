#include "commands/session/session_data.h"

namespace halvex::session {

std::string_view cause_name(StutterCause c) { return kStutterCauseNames[static_cast<size_t>(c)]; }

std::optional<StutterCause> cause_from_name(std::string_view name) {
  for (size_t i = 0; i < kStutterCauseNames.size(); ++i)
    if (kStutterCauseNames[i] == name) return static_cast<StutterCause>(i);
  return std::nullopt;
}

Json SessionFrame::to_json() const {
  Json j = Json::object();
  j["timestamp_ms"] = timestamp_ms;
  j["elapsed_ms"] = elapsed_ms;
  j["frame_time_ms"] = frame_time_ms;
  j["cpu_pct"] = f32_json(cpu_pct);
  j["gpu_pct"] = opt_json(gpu_pct);
  j["ram_pct"] = f32_json(ram_pct);
  j["ram_used_mb"] = ram_used_mb;
  j["gpu_vram_used_mb"] = opt_json(gpu_vram_used_mb);
  j["cpu_temp"] = opt_json(cpu_temp);
  j["gpu_temp"] = opt_json(gpu_temp);
  j["disk_read_mbps"] = f32_json(disk_read_mbps);
  j["disk_write_mbps"] = f32_json(disk_write_mbps);
  j["nvme_temp"] = opt_json(nvme_temp);
  j["pagefile_mb"] = pagefile_mb;
  j["is_stutter"] = is_stutter;
  j["stutter_cause"] = cause_name(stutter_cause);
  j["stutter_reason"] = opt_json(stutter_reason);
  return j;
}

SessionFrame SessionFrame::from_json(const Json& j) {
  expect_object(j, "struct SessionFrame");
  SessionFrame f;
  f.timestamp_ms = field<uint64_t>(j, "timestamp_ms");
  f.elapsed_ms = field<uint64_t>(j, "elapsed_ms");
  f.frame_time_ms = field<uint64_t>(j, "frame_time_ms");
  f.cpu_pct = field<float>(j, "cpu_pct");
  f.gpu_pct = field<std::optional<float>>(j, "gpu_pct");
  f.ram_pct = field<float>(j, "ram_pct");
  f.ram_used_mb = field<uint64_t>(j, "ram_used_mb");
  f.gpu_vram_used_mb = field<std::optional<uint64_t>>(j, "gpu_vram_used_mb");
  f.cpu_temp = field<std::optional<float>>(j, "cpu_temp");
  f.gpu_temp = field<std::optional<float>>(j, "gpu_temp");
  f.disk_read_mbps = field<float>(j, "disk_read_mbps");
  f.disk_write_mbps = field<float>(j, "disk_write_mbps");
  f.nvme_temp = field<std::optional<float>>(j, "nvme_temp");
  f.pagefile_mb = field<uint64_t>(j, "pagefile_mb");
  f.is_stutter = field<bool>(j, "is_stutter");
  auto cause = field<std::string>(j, "stutter_cause");
  auto c = cause_from_name(cause);
  if (!c) {
    std::string expected;
    for (auto n : kStutterCauseNames) expected += (expected.empty() ? "`" : ", `") + std::string(n) + "`";
    throw DecodeError("unknown variant `" + cause + "`, expected one of " + expected);
  }
  f.stutter_cause = *c;
  f.stutter_reason = field<std::optional<std::string>>(j, "stutter_reason");
  return f;
}

Json SessionInfo::to_json() const {
  Json j = Json::object();
  j["id"] = id;
  j["started_at"] = started_at;
  j["ended_at"] = opt_json(ended_at);
  j["duration_ms"] = duration_ms;
  j["frame_count"] = frame_count;
  j["stutter_count"] = stutter_count;
  j["micro_stutter_count"] = micro_stutter_count;
  j["avg_cpu_pct"] = f32_json(avg_cpu_pct);
  j["avg_gpu_pct"] = f32_json(avg_gpu_pct);
  j["max_cpu_pct"] = f32_json(max_cpu_pct);
  j["max_gpu_pct"] = f32_json(max_gpu_pct);
  j["peak_ram_mb"] = peak_ram_mb;
  j["avg_frame_ms"] = f32_json(avg_frame_ms);
  j["p99_frame_ms"] = p99_frame_ms;
  j["jitter_ms"] = f32_json(jitter_ms);
  j["max_frame_ms"] = max_frame_ms;
  Json causes = Json::object();
  for (const auto& [name, count] : stutter_causes) causes[name] = count;
  j["stutter_causes"] = std::move(causes);
  j["peak_disk_read_mbps"] = f32_json(peak_disk_read_mbps);
  j["avg_nvme_temp"] = opt_json(avg_nvme_temp);
  return j;
}

SessionInfo SessionInfo::from_json(const Json& j) {
  expect_object(j, "struct SessionInfo");
  SessionInfo i;
  i.id = field<std::string>(j, "id");
  i.started_at = field<uint64_t>(j, "started_at");
  i.ended_at = field<std::optional<uint64_t>>(j, "ended_at");
  i.duration_ms = field<uint64_t>(j, "duration_ms");
  i.frame_count = field<uint64_t>(j, "frame_count");
  i.stutter_count = field<uint64_t>(j, "stutter_count");
  i.micro_stutter_count = field<uint64_t>(j, "micro_stutter_count");
  i.avg_cpu_pct = field<float>(j, "avg_cpu_pct");
  i.avg_gpu_pct = field<float>(j, "avg_gpu_pct");
  i.max_cpu_pct = field<float>(j, "max_cpu_pct");
  i.max_gpu_pct = field<float>(j, "max_gpu_pct");
  i.peak_ram_mb = field<uint64_t>(j, "peak_ram_mb");
  i.avg_frame_ms = field<float>(j, "avg_frame_ms");
  i.p99_frame_ms = field<uint64_t>(j, "p99_frame_ms");
  i.jitter_ms = field<float>(j, "jitter_ms");
  i.max_frame_ms = field<uint64_t>(j, "max_frame_ms");
  i.stutter_causes = field<std::map<std::string, uint64_t>>(j, "stutter_causes");
  i.peak_disk_read_mbps = field<float>(j, "peak_disk_read_mbps");
  i.avg_nvme_temp = field<std::optional<float>>(j, "avg_nvme_temp");
  return i;
}

Json SessionData::to_json() const {
  Json j = Json::object();
  j["info"] = info.to_json();
  Json list = Json::array();
  for (const auto& f : frames) list.push_back(f.to_json());
  j["frames"] = std::move(list);
  return j;
}

SessionData SessionData::from_json(const Json& j) {
  expect_object(j, "struct SessionData");
  SessionData d;
  d.info = field<SessionInfo>(j, "info");
  d.frames = field<std::vector<SessionFrame>>(j, "frames");
  return d;
}

}  // namespace halvex::session
