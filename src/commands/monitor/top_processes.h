#pragma once
// The processes using the most processor time, with the known game interferers flagged.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/context.h"
#include "lib/json.h"
#include "lib/result.h"

namespace halvex::monitor {

struct ProcessInfo {
  uint32_t pid = 0;
  std::string name;
  float cpu_pct = 0;
  uint64_t ram_mb = 0;
  bool is_known_interferer = false;
  std::optional<std::string> interferer_reason;

  Json to_json() const;
  static ProcessInfo from_json(const Json& j);
};

struct ProcessList {
  std::vector<ProcessInfo> items;
  Json to_json() const;
};

// The catalogue's reason for a lower-cased executable name, or none.
std::optional<std::string_view> lookup_interferer(std::string_view lower_name);

// Ranks measured processes: top 15 by load, then the flagged ones beyond them.
std::vector<ProcessInfo> rank_processes(const std::vector<platform::ProcessFigures>& figures, size_t logical_cpus);

Result<ProcessList> get_top_processes(Context& ctx);

}  // namespace halvex::monitor
