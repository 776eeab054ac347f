#pragma once
// Linux sources of the hardware analysis' WMI rows: SMBIOS memory devices, block devices and DRM
// display adapters. Each reader takes its root so that tests can point it at a small tree.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace halvex::platform::linux_impl {

namespace fs = std::filesystem;

// Win32_PhysicalMemory rows from a raw SMBIOS structure table: one per installed memory device.
std::vector<WmiRow> memory_rows_from_smbios(std::string_view table);
// The table read from `path`; an unreadable table fails with what access would be needed.
Result<std::vector<WmiRow>> memory_rows_from_file(const fs::path& path);

struct BlockSources {
  fs::path sys_block = "/sys/block";
  fs::path udev_data = "/run/udev/data";
  std::optional<std::string> system_disk;  // name under sys_block listed first, when known
};
// Win32_DiskDrive rows (Model, InterfaceType, Size, Status) for the physical disks.
std::vector<WmiRow> disk_rows(const BlockSources& src);
// The disk under /sys/block that holds the root file system, when it can be told.
std::optional<std::string> root_disk_name();

struct DrmSources {
  fs::path drm = "/sys/class/drm";
  fs::path modules = "/sys/module";
  std::vector<fs::path> pci_ids = {"/usr/share/misc/pci.ids", "/usr/share/hwdata/pci.ids"};
};
struct VideoQueryShape {
  bool pci_only = false;
  bool driver_version = true;
};
// Win32_VideoController rows with the queried properties only.
std::vector<WmiRow> video_rows(const DrmSources& src, VideoQueryShape shape);
// "NVIDIA GeForce RTX 4070" from the PCI id database text; none when the ids are not listed.
std::optional<std::string> pci_device_name(std::string_view pci_ids_text, uint16_t vendor, uint16_t device);

}  // namespace halvex::platform::linux_impl
