// The Linux answers to the hardware queries, read from small fake /sys trees.
#ifdef __linux__
#include <gtest/gtest.h>

#include "commands/hardware/memory_analysis.h"
#include "commands/hardware/storage_gpu.h"
#include "common/test_support.h"
#include "platform/linux/hardware_sources.h"

namespace halvex::platform::linux_impl {
namespace {

namespace fs = std::filesystem;

// One SMBIOS structure: formatted area of `len` bytes (header filled in), then its strings.
struct Smbios {
  // bytes is the whole table built so far; add appends one structure, and word and dword patch
  // little-endian fields at an offset from a structure's start.
  std::string bytes;
  // The formatted area is len zero bytes with the type and length in its first two bytes (the
  // handle stays 0), followed by the strings, each ending in NUL, and one more NUL to end the set;
  // a structure with no strings ends in two NULs.
  std::string& add(uint8_t type, uint8_t len, const std::vector<std::string>& strings) {
    std::string s(len, '\0');
    s[0] = static_cast<char>(type);
    s[1] = static_cast<char>(len);
    for (const auto& str : strings) s += str + '\0';
    s += strings.empty() ? std::string(2, '\0') : std::string(1, '\0');
    bytes += s;
    return bytes;
  }
  // Stores the low byte first: 6000 (0x1770) becomes 0x70, 0x17.
  void word(size_t at, size_t off, uint16_t v) {
    bytes[at + off] = static_cast<char>(v & 0xFF);
    bytes[at + off + 1] = static_cast<char>(v >> 8);
  }
  void dword(size_t at, size_t off, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + off + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  }
  // A memory device of SMBIOS 3.x layout; returns its offset.
  size_t memory_device(uint16_t size, uint16_t speed, uint16_t configured, uint8_t type, const std::string& locator) {
    // Strings are numbered from 1 in the order given (locator, bank, manufacturer, serial, asset
    // tag, part number), and the bytes at 0x10, 0x11 and 0x17 to 0x1A refer to them by that
    // number.
    size_t at = bytes.size();
    // The part number carries trailing spaces, which the module reading trims.
    add(17, 0x5C, {locator, "BANK 0", "Kingston", "0001", "Tag", "KF560C36-16       "});
    // The size in MB at 0x0C, the rated speed at 0x15 and the configured speed at 0x20 are 16-bit
    // words.
    word(at, 0x0C, size);
    bytes[at + 0x10] = 1;
    bytes[at + 0x11] = 2;
    // 0x12 is the memory type byte; 0x22 is expected to read back as DDR5.
    bytes[at + 0x12] = static_cast<char>(type);
    word(at, 0x15, speed);
    bytes[at + 0x17] = 3;
    bytes[at + 0x18] = 4;
    bytes[at + 0x19] = 5;
    bytes[at + 0x1A] = 6;
    word(at, 0x20, configured);
    return at;
  }
};

// The table holds a BIOS structure, four memory devices and the end marker; the empty slot (size
// 0) is dropped, which leaves three rows.
TEST(LinuxMemorySource, SmbiosMemoryDevicesBecomeModules) {
  Smbios t;
  t.add(0, 0x18, {"Vendor", "1.0"});
  t.memory_device(16384, 6000, 3200, 0x22, "DIMM_A1");
  t.memory_device(0, 0, 0, 0x22, "DIMM_A2");  // empty slot
  // 0x7FFF in the size word and 0xFFFF in the speed word send the reader to the extended fields:
  // 65536 MB at 0x1C and 8000 at 0x54.
  size_t big = t.memory_device(0x7FFF, 0xFFFF, 0, 0x22, "DIMM_B1");
  t.dword(big, 0x1C, 65536);  // extended size in MB
  t.dword(big, 0x54, 8000);   // extended speed
  // old marks where the short device starts; cutting the table at old + 10, inside that device,
  // leaves only the two complete modules before it.
  size_t old = t.bytes.size();
  // A 0x15-byte structure ends exactly where the speed field would begin, so Speed, and the
  // manufacturer at 0x17, come back absent.
  t.add(17, 0x15, {"ChannelB-DIMM0"});  // SMBIOS 2.1: no speed fields
  // With bit 15 set the size counts KB; 512 KB is under one MB and reads as 0.
  t.word(old, 0x0C, 0x8000 | 512);      // 512 KB units
  t.bytes[old + 0x10] = 1;
  t.add(127, 4, {});

  auto rows = memory_rows_from_smbios(t.bytes);
  ASSERT_EQ(rows.size(), 3u);
  std::vector<hardware::RamModule> modules;
  for (const auto& r : rows)
    if (auto m = hardware::ram_module_from_row(r)) modules.push_back(*m);
  ASSERT_EQ(modules.size(), 3u);
  EXPECT_EQ(modules[0].slot, "DIMM_A1");
  EXPECT_EQ(modules[0].size_mb, 16384u);
  EXPECT_EQ(modules[0].speed_mhz, 6000u);
  EXPECT_EQ(modules[0].configured_mhz, 3200u);
  EXPECT_EQ(modules[0].mem_type, "DDR5");
  EXPECT_EQ(modules[0].manufacturer, "Kingston");
  EXPECT_EQ(modules[0].part_number, "KF560C36-16");
  EXPECT_EQ(modules[1].slot, "DIMM_B1");
  EXPECT_EQ(modules[1].size_mb, 65536u);
  EXPECT_EQ(modules[1].speed_mhz, 8000u);
  EXPECT_EQ(modules[1].configured_mhz, 8000u);  // unknown configured speed: the rated one
  EXPECT_EQ(modules[2].slot, "ChannelB-DIMM0");
  EXPECT_EQ(modules[2].size_mb, 0u);  // 512 KB
  EXPECT_TRUE(rows[2].get("Speed").absent());
  EXPECT_EQ(rows[2].get("Manufacturer").absent(), true);

  // A truncated table yields what was complete, never a made-up module.
  EXPECT_EQ(memory_rows_from_smbios(t.bytes.substr(0, old + 10)).size(), 2u);
}

// The error names what is missing and the path that was tried.
TEST(LinuxMemorySource, UnreadableTableFailsWithWhatIsMissing) {
  test::TempDir dir;
  auto missing = memory_rows_from_file(dir / "DMI");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("publishes no SMBIOS memory records"), std::string::npos) << missing.error();
  EXPECT_NE(missing.error().find((dir / "DMI").string()), std::string::npos);
}

// A block device as sysfs shows it: /sys/block/NAME → ../devices/…/NAME.
void block(const fs::path& root, const std::string& name, const std::string& devpath,
           const std::map<std::string, std::string>& files) {
  // The device's files live under devices/devpath/name, and block/name is a link to that folder,
  // so the reader must follow the link to reach device/model and the rest.
  fs::path real = root / "devices" / devpath / name;
  fs::create_directories(real / "queue");
  for (const auto& [f, text] : files) test::write_text(real / f, text);
  fs::create_directories(root / "block");
  fs::create_symlink(real, root / "block" / name);
}

// Six devices give four rows, because loop0 and sr0 are left out. The system disk named in
// BlockSources comes first. Sizes count 512-byte sectors, so 3907029168 × 512 ≈ 2.0004 × 10^12
// bytes gives 2000, and the NVMe's 1953525168 gives 1000.
TEST(LinuxDiskSource, PhysicalDisksWithTheirClasses) {
  test::TempDir sys;
  block(sys.path(), "nvme0n1", "pci0000:00/0000:00:01.0/nvme/nvme0",
        {{"device/model", "Samsung SSD 980 PRO 1TB                 \n"},
         {"device/state", "live\n"},
         {"size", "1953525168\n"},
         {"dev", "259:0\n"},
         {"queue/rotational", "0\n"}});
  block(sys.path(), "sda", "pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block",
        {{"device/model", "ST2000DM008-2FR1\n"},
         {"device/state", "running\n"},
         {"size", "3907029168\n"},
         {"dev", "8:0\n"},
         {"queue/rotational", "1\n"}});
  block(sys.path(), "sdb", "pci0000:00/0000:00:17.0/ata2/host1/target1:0:0/1:0:0:0/block",
        {{"device/model", "KINGSTON SA400S3\n"},
         {"device/state", "offline\n"},
         {"size", "468862128\n"},
         {"dev", "8:16\n"},
         {"queue/rotational", "0\n"}});
  block(sys.path(), "sdc", "pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block",
        {{"device/model", "Cruzer Blade\n"}, {"size", "0\n"}, {"dev", "8:32\n"}, {"queue/rotational", "1\n"}});
  block(sys.path(), "sr0", "pci0000:00/0000:00:17.0/ata3/host2/target2:0:0/2:0:0:0/block",
        {{"device/model", "DVD-RW\n"}, {"device/type", "5\n"}, {"size", "0\n"}});
  block(sys.path(), "loop0", "virtual/block", {{"size", "0\n"}});
  // udev knows the full model of the SATA disk that sysfs cuts to 16 characters.
  test::write_text(
      sys / "udev" / "b8:16",
      "S:disk/by-id/x\nE:ID_MODEL=KINGSTON_SA400S37240G\nE:ID_MODEL_ENC=KINGSTON\\x20SA400S37240G\\x20\\x20\n");

  BlockSources src{sys / "block", sys / "udev", std::string("sda")};
  auto rows = disk_rows(src);
  ASSERT_EQ(rows.size(), 4u);
  std::vector<hardware::StorageDevice> disks;
  // The second argument marks only the first row as the system disk.
  for (size_t k = 0; k < rows.size(); ++k) disks.push_back(hardware::storage_device_from_row(rows[k], k == 0));

  EXPECT_EQ(disks[0].model, "ST2000DM008-2FR1");  // the system disk comes first
  EXPECT_EQ(disks[0].interface, "HDD");
  EXPECT_EQ(disks[0].size_gb, 2000u);
  // A device/state of live or running reads Good, offline reads Warning, and a missing state reads
  // Unknown.
  EXPECT_EQ(disks[0].health, "Good");
  EXPECT_EQ(disks[1].model, "Samsung SSD 980 PRO 1TB");
  EXPECT_EQ(disks[1].interface, "NVMe PCIe");
  EXPECT_EQ(disks[1].size_gb, 1000u);
  EXPECT_EQ(disks[2].model, "KINGSTON SA400S37240G");
  EXPECT_EQ(disks[2].interface, "Unknown (sata)");  // a nameless SSD is not taken for a hard disk
  EXPECT_EQ(disks[2].health, "Warning");
  EXPECT_EQ(disks[3].interface, "Unknown (usb)");
  EXPECT_EQ(disks[3].health, "Unknown");
}

void card(const fs::path& root, const std::string& name, const std::string& bus, const std::string& driver,
          const std::map<std::string, std::string>& files) {
  // Each card is a device folder whose subsystem and driver are links into bus/ and drivers/; the
  // drm/name/device link is the path by which the reader reaches it.
  fs::path dev = root / "devices" / name;
  fs::create_directories(dev);
  fs::create_directories(root / "bus" / bus);
  fs::create_directories(root / "drivers" / driver);
  fs::create_symlink(root / "bus" / bus, dev / "subsystem");
  fs::create_symlink(root / "drivers" / driver, dev / "driver");
  for (const auto& [f, text] : files) test::write_text(dev / f, text);
  fs::create_directories(root / "drm" / name);
  fs::create_symlink(dev, root / "drm" / name / "device");
}

// pci.ids lists vendors flush left, their devices after one tab and subsystems after two. The
// expectations show a name built from the vendor's short form plus the bracketed device name, or
// the whole device name when there is no bracket: Navi 31 [Radeon RX 7900 XT/7900 XTX] under AMD
// gives AMD Radeon RX 7900 XT/7900 XTX.
TEST(LinuxVideoSource, AdaptersNamedFromThePciDatabase) {
  test::TempDir sys;
  const char* ids =
      "# pci.ids\n"
      "1002  Advanced Micro Devices, Inc. [AMD/ATI]\n"
      "\t744c  Navi 31 [Radeon RX 7900 XT/7900 XTX]\n"
      "\t\t1da2 e471  NITRO+ RX 7900 XTX Vapor-X\n"
      "10de  NVIDIA Corporation\n"
      "\t2786  AD104 [GeForce RTX 4070]\n"
      "\t2787  Unlisted\n"
      "1234  Technical Corp.\n"
      "\t1111  QEMU Virtual Video Controller\n"
      "8086  Intel Corporation\n"
      "\t4680  Alder Lake-S GT1 [UHD Graphics 770]\n";
  test::write_text(sys / "pci.ids", ids);
  card(sys.path(), "card0", "platform", "simpledrm", {});
  card(sys.path(), "card1", "pci", "amdgpu",
       {{"vendor", "0x1002\n"}, {"device", "0x744c\n"}, {"mem_info_vram_total", "21458059264\n"}});
  card(sys.path(), "card2", "pci", "nvidia", {{"vendor", "0x10de\n"}, {"device", "0x2786\n"}});
  card(sys.path(), "card10", "pci", "i915", {{"vendor", "0x8086\n"}, {"device", "0x9999\n"}});
  // card1-DP-1 and renderD128 have no device link and yield no rows, so the four cards give four
  // rows.
  fs::create_directories(sys / "drm" / "card1-DP-1");
  fs::create_directories(sys / "drm" / "renderD128");
  test::write_text(sys / "module" / "nvidia" / "version", "550.54.14\n");

  // The first database is missing, so the second one is read.
  DrmSources src{sys / "drm", sys / "module", {sys / "missing.ids", sys / "pci.ids"}};
  // pci_only drops the platform simpledrm card, which leaves three rows; driver_version adds the
  // nvidia module version, and the AMD card, whose driver has no version file here, gets none.
  auto pci = video_rows(src, {.pci_only = true, .driver_version = true});
  ASSERT_EQ(pci.size(), 3u);
  EXPECT_EQ(*pci[0].get("Name").text(), "AMD Radeon RX 7900 XT/7900 XTX");
  // 21458059264 bytes exceeds 32 bits, so AdapterRAM is clamped to 4294967295.
  EXPECT_EQ(pci[0].get("AdapterRAM").as<uint32_t>(), 4294967295u);  // 32-bit, saturated
  EXPECT_TRUE(pci[0].get("DriverVersion").absent());
  EXPECT_EQ(*pci[1].get("Name").text(), "NVIDIA GeForce RTX 4070");
  EXPECT_EQ(*pci[1].get("DriverVersion").text(), "550.54.14");
  EXPECT_TRUE(pci[1].get("AdapterRAM").absent());
  // An unknown device id falls back to the hex vendor:device pair.
  EXPECT_EQ(*pci[2].get("Name").text(), "PCI device 8086:9999");

  auto all = video_rows(src, {.pci_only = false, .driver_version = false});
  ASSERT_EQ(all.size(), 4u);
  // A card that is not on PCI is named after its driver.
  EXPECT_EQ(*all[0].get("Name").text(), "simpledrm");
  EXPECT_TRUE(all[2].get("DriverVersion").absent());

  // The analysis then picks the GeForce and sizes it from its list.
  auto gpu = hardware::choose_gpu(pci);
  ASSERT_TRUE(gpu);
  EXPECT_EQ(gpu->model, "NVIDIA GeForce RTX 4070");
  EXPECT_EQ(gpu->vram_mb, 12288u);

  // Technical Corp. is shortened to Technical, and the device name, which has no bracket, is used
  // whole.
  EXPECT_EQ(pci_device_name(ids, 0x1234, 0x1111), "Technical QEMU Virtual Video Controller");
  EXPECT_EQ(pci_device_name(ids, 0x8086, 0x4680), "Intel UHD Graphics 770");
  EXPECT_EQ(pci_device_name(ids, 0x10de, 0x2788), std::nullopt);
  EXPECT_EQ(pci_device_name(ids, 0x1da2, 0xe471), std::nullopt);  // a subsystem line is not a vendor
}

}  // namespace
}  // namespace halvex::platform::linux_impl
#endif
