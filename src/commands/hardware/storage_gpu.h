#pragma once
// Disks (class, health, SMART temperature of the system disk) and the graphics adapter that matters.
#include <optional>
#include <string_view>
#include <vector>

#include "commands/hardware/records.h"
#include "platform/platform.h"
#include "platform/wql.h"

namespace halvex::hardware {

// Never fails: a failed query gives no disks.
std::vector<StorageDevice> read_disks(platform::WmiConnection& wmi);
StorageDevice storage_device_from_row(const platform::WmiRow& row, bool first);

// The first plausible temperature attribute (194 or 190) of the SMART rows.
std::optional<float> smart_temperature(const std::vector<platform::WmiRow>& rows);
// Own root\wmi connection; any failure means no temperature.
std::optional<float> read_smart_temperature(platform::Platform& p);

std::optional<GpuProfile> choose_gpu(const std::vector<platform::WmiRow>& rows);
std::optional<GpuProfile> read_gpu(platform::WmiConnection& wmi);

std::vector<HardwareIssue> storage_and_gpu_issues(const std::vector<StorageDevice>& disks,
                                                  const std::optional<GpuProfile>& gpu);

}  // namespace halvex::hardware
