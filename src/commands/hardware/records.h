/*
 * Declares the plain records of a hardware analysis: issues, the CPU profile, memory modules and
 * their analysis, storage devices and the GPU, all gathered in HardwareAnalysis. Each pairs
 * to_json with a static from_json and a defaulted operator==, which lets a decoded record be
 * compared member by member with the one that was encoded.
 */
#pragma once
// The hardware analysis record. The interface hands it back to recommend_video_settings, so every
// record reads back from its own JSON unchanged.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/json.h"

namespace halvex::hardware {

// Serialized as lower-case text, from "critical" to "ok".
enum class IssueSeverity { Critical, Warning, Info, Ok };

struct HardwareIssue {
  IssueSeverity severity = IssueSeverity::Info;
  std::string component;
  std::string title;
  std::string description;
  std::vector<std::string> fixes;

  Json to_json() const;
  static HardwareIssue from_json(const Json& j);
  bool operator==(const HardwareIssue&) const = default;
};

struct CpuProfile {
  std::string model;
  uint32_t base_clock_mhz = 0;
  uint32_t current_max_clock_mhz = 0;
  uint32_t expected_boost_mhz = 0;
  // Signed, unlike the other clocks, so it can go negative.
  int32_t boost_deficit_mhz = 0;
  uint32_t cores = 0;
  uint32_t logical = 0;
  std::string architecture;
  uint32_t recommended_ram_mhz = 0;
  std::string recommended_ram_gen;
  bool is_x3d = false;
  std::string x3d_chiplet_layout;
  std::vector<std::string> x3d_advice;

  Json to_json() const;
  static CpuProfile from_json(const Json& j);
  bool operator==(const CpuProfile&) const = default;
};

struct RamModule {
  std::string slot;
  // Whole MB from the byte capacity, e.g. 16384 for a 16 GB module.
  uint64_t size_mb = 0;
  uint32_t speed_mhz = 0;
  uint32_t configured_mhz = 0;
  std::string mem_type;
  std::string manufacturer;
  std::string part_number;
  float cas_latency_ns = 0;

  Json to_json() const;
  static RamModule from_json(const Json& j);
  bool operator==(const RamModule&) const = default;
};

// Filled by analyze_memory: running_mhz is the slowest configured module speed and xmp_rated_mhz
// the fastest rated one; channel_mode is "Single", "Dual", "Quad" or "Unknown", and fabric_ratio
// is "N/A" for non-AMD processors.
struct RamAnalysis {
  std::vector<RamModule> modules;
  uint64_t total_mb = 0;
  std::string channel_mode;
  uint32_t running_mhz = 0;
  uint32_t xmp_rated_mhz = 0;
  // True by default, the same value analyze_memory reports for an empty module list.
  bool xmp_enabled = true;
  std::string mem_type;
  std::string fabric_ratio;
  float access_latency_ns = 0;

  Json to_json() const;
  static RamAnalysis from_json(const Json& j);
  bool operator==(const RamAnalysis&) const = default;
};

struct StorageDevice {
  std::string model;
  std::string interface;
  uint64_t size_gb = 0;
  std::string health;
  std::optional<float> temp_celsius;
  bool is_system_drive = false;

  Json to_json() const;
  static StorageDevice from_json(const Json& j);
  bool operator==(const StorageDevice&) const = default;
};

struct GpuProfile {
  std::string model;
  uint64_t vram_mb = 0;
  std::string driver_version;
  std::string vram_tier;
  bool vram_ok_for_cs2 = true;

  Json to_json() const;
  static GpuProfile from_json(const Json& j);
  bool operator==(const GpuProfile&) const = default;
};

struct HardwareAnalysis {
  CpuProfile cpu;
  RamAnalysis ram;
  std::vector<StorageDevice> storage;
  // Empty when no GPU was recorded, and encoded as JSON null.
  std::optional<GpuProfile> gpu;
  std::vector<HardwareIssue> issues;
  uint32_t score = 0;
  std::string summary;

  Json to_json() const;
  static HardwareAnalysis from_json(const Json& j);
  bool operator==(const HardwareAnalysis&) const = default;
};

// Builds an issue; severity and component first, as the rules read.
HardwareIssue make_issue(IssueSeverity severity, std::string component, std::string title, std::string description,
                         std::vector<std::string> fixes);

}  // namespace halvex::hardware
