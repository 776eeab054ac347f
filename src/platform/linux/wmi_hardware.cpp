// WMI answers for the hardware analysis: memory modules from SMBIOS, disks from /sys/block,
// display adapters from /sys/class/drm. A source that cannot be read is reported, never invented.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "lib/text.h"
#include "lib/vdf.h"
#include "lib/files.h"
#include "platform/linux/hardware_sources.h"
#include "platform/linux/linux_services.h"
#include "platform/wql.h"

namespace halvex::platform::linux_impl {

namespace {

// The raw SMBIOS table the kernel exports; memory_rows_from_file reports a permission error, a
// missing file and any other read error on it with separate messages.
constexpr const char* kSmbiosTable = "/sys/firmware/dmi/tables/DMI";

// Reads the whole file in binary mode; nullopt comes only when it cannot be opened, so an empty
// file gives an empty string rather than nullopt.
std::optional<std::string> read_small(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::string s((std::istreambuf_iterator<char>(in)), {});
  return s;
}

// A one-line sysfs attribute without its trailing white space.
std::optional<std::string> attr(const fs::path& p) {
  auto s = read_small(p);
  if (!s) return std::nullopt;
  return std::string(text::trim(*s));
}

// Parses the trimmed attribute as an unsigned number in the given base. An empty value, trailing
// text such as "259:0" or an out-of-range value (errno set) gives nullopt, so callers never get a
// partial number; base 16 also accepts a leading 0x.
std::optional<uint64_t> attr_number(const fs::path& p, int base = 10) {
  auto s = attr(p);
  if (!s || s->empty()) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  unsigned long long v = std::strtoull(s->c_str(), &end, base);
  if (errno || end == s->c_str() || *end) return std::nullopt;
  return v;
}

// ---------------------------------------------------------------- SMBIOS memory devices

struct Structure {
  // The structure type from the header's first byte: 17 marks a memory device and 127 ends the
  // table.
  uint8_t type;
  std::string_view formatted;  // header included
  // The structure's text strings in table order; a string field holds a 1-based index into this
  // list.
  std::vector<std::string_view> strings;

  // Offsets count from the header, so they match the SMBIOS field offsets; a field beyond the
  // structure's length, as in a shorter, older structure, gives nullopt.
  std::optional<uint8_t> byte(size_t off) const {
    if (off + 1 > formatted.size()) return std::nullopt;
    return static_cast<uint8_t>(formatted[off]);
  }
  // Little-endian: the bytes 0x00 0x20 at off give 0x2000.
  std::optional<uint16_t> word(size_t off) const {
    if (off + 2 > formatted.size()) return std::nullopt;
    return static_cast<uint16_t>(static_cast<uint8_t>(formatted[off]) |
                                 (static_cast<uint8_t>(formatted[off + 1]) << 8));
  }
  // Assembles four little-endian bytes from the highest down, so the bytes 01 02 03 04 give
  // 0x04030201.
  std::optional<uint32_t> dword(size_t off) const {
    if (off + 4 > formatted.size()) return std::nullopt;
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(formatted[off + i]);
    return v;
  }
  // Index 0 means no string, and an index beyond the string list is treated as absent.
  std::optional<std::string> string(size_t off) const {
    auto idx = byte(off);
    if (!idx || *idx == 0 || *idx > strings.size()) return std::nullopt;
    return utf8_lossy(strings[*idx - 1]);
  }
};

// Walks the table one structure at a time: a formatted area whose length is its second byte, then
// its string set. Parsing stops at a length under 4 or past the end, at a string set with no
// double-NUL terminator, or after type 127, and returns the structures read so far.
std::vector<Structure> smbios_structures(std::string_view t) {
  std::vector<Structure> out;
  size_t i = 0;
  while (i + 4 <= t.size()) {
    uint8_t type = static_cast<uint8_t>(t[i]);
    size_t len = static_cast<uint8_t>(t[i + 1]);
    if (len < 4 || i + len > t.size()) break;
    Structure s{type, t.substr(i, len), {}};
    size_t p = i + len;
    // The string set ends with two NULs (also when there are no strings).
    size_t end = t.find(std::string_view("\0\0", 2), p);
    if (end == std::string_view::npos) break;
    // Splits the string set at each NUL; a set with no strings has end == p, so nothing is added.
    while (p < end) {
      size_t nul = t.find('\0', p);
      s.strings.push_back(t.substr(p, nul - p));
      p = nul + 1;
    }
    out.push_back(std::move(s));
    if (type == 127) break;  // end of table
    // Skips the double NUL to reach the next structure's header.
    i = end + 2;
  }
  return out;
}

// Size in bytes of a memory device: 0 = no module in the slot, none = unknown.
std::optional<uint64_t> device_bytes(const Structure& s) {
  // The size word at 0x0C: 0xFFFF is unknown, 0x7FFF defers to the 32-bit extended field at 0x1C,
  // bit 15 set means the rest counts KiB, and otherwise it counts MiB. For example 0x2000 gives
  // 8192 MiB, that is 8589934592 bytes.
  auto size = s.word(0x0C);
  if (!size || *size == 0xFFFF) return std::nullopt;
  if (*size == 0x7FFF) {
    auto ext = s.dword(0x1C);
    if (!ext) return std::nullopt;
    // The extended size counts MiB with its top bit masked off.
    return static_cast<uint64_t>(*ext & 0x7FFFFFFF) << 20;
  }
  // For example 0x8200 gives 512 KiB, that is 524288 bytes.
  if (*size & 0x8000) return static_cast<uint64_t>(*size & 0x7FFF) << 10;
  return static_cast<uint64_t>(*size) << 20;
}

// A speed in MT/s; 0 means unknown and 0xFFFF defers to the 32-bit extended field.
std::optional<uint32_t> device_speed(const Structure& s, size_t off, size_t ext_off) {
  // A field missing from a shorter structure, or a zero, gives nullopt, so the property is left
  // out of the row.
  auto v = s.word(off);
  if (!v || *v == 0) return std::nullopt;
  if (*v == 0xFFFF) {
    auto ext = s.dword(ext_off);
    if (!ext || *ext == 0) return std::nullopt;
    // The top bit of the extended field is masked off, as for the extended size.
    return *ext & 0x7FFFFFFF;
  }
  return *v;
}

// ---------------------------------------------------------------- block devices

// "Samsung\x20SSD\x20980" → "Samsung SSD 980", as udev encodes its properties.
std::string udev_unescape(std::string_view s) {
  // Replaces each \xHH escape whose two characters parse fully as hex with that byte; a backslash
  // in any other form is copied unchanged.
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x') {
      auto hex = std::string(s.substr(i + 2, 2));
      char* end = nullptr;
      long v = std::strtol(hex.c_str(), &end, 16);
      if (end == hex.c_str() + 2) {
        out.push_back(static_cast<char>(v));
        // Skips the x and both digits; the loop's ++i then moves past the last digit.
        i += 3;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

// Looks up the udev database entry named "b" plus the dev attribute, e.g. b259:0, and returns the
// first ID_MODEL_ENC value that is not empty once unescaped and trimmed.
std::optional<std::string> udev_model(const BlockSources& src, const fs::path& block) {
  auto dev = attr(block / "dev");  // "259:0"
  if (!dev) return std::nullopt;
  auto text = read_small(src.udev_data / ("b" + *dev));
  if (!text) return std::nullopt;
  for (auto line : text::split_lines(*text))
    if (line.starts_with("E:ID_MODEL_ENC=")) {
      // 15 is the length of the E:ID_MODEL_ENC= prefix; escaped spaces at the ends are trimmed
      // only after unescaping.
      auto model = std::string(text::trim(udev_unescape(line.substr(15))));
      if (!model.empty()) return utf8_lossy(model);
    }
  return std::nullopt;
}

// The analysis classes a disk by InterfaceType and model words. NVMe and VirtIO disks answer SCSI, as
// on Windows; a rotating disk answers IDE so that it is classed a hard disk whatever its name; a
// non-rotating SATA disk answers SATA, so that an SSD without "ssd" in its name is never taken for
// a hard disk (it stays an unknown class rather than a wrong one).
std::optional<std::string> interface_type(const std::string& device_path, bool rotational) {
  // The checks run in order and the first match wins: a path containing both /usb and /host
  // answers USB, and a path under /ata is decided before the generic /host rule.
  auto has = [&](std::string_view s) { return device_path.find(s) != std::string::npos; };
  if (has("/usb")) return "USB";
  if (has("/nvme") || has("/virtio")) return "SCSI";
  if (has("/ata")) return rotational ? "IDE" : "SATA";
  // Other host-attached disks answer IDE when rotating and SCSI otherwise; a path matching no
  // pattern leaves InterfaceType out.
  if (has("/host")) return rotational ? "IDE" : "SCSI";
  return std::nullopt;
}

// A state of running or live maps to OK and any other value to Error; a missing state attribute
// leaves Status out.
std::optional<std::string> disk_status(const fs::path& block) {
  auto state = attr(block / "device" / "state");
  if (!state) return std::nullopt;
  if (*state == "running" || *state == "live") return "OK";
  return "Error";
}

// ---------------------------------------------------------------- display adapters

std::string vendor_short(std::string_view vendor) {
  // A bracketed short form wins, cut at its first slash, so "Foo, Inc. [FOO/Bar]" gives FOO; an
  // unclosed bracket takes the rest of the string.
  if (size_t open = vendor.find('['); open != std::string_view::npos) {
    size_t close = vendor.find(']', open);
    auto inner = vendor.substr(open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1);
    return std::string(inner.substr(0, inner.find('/')));
  }
  std::string v(vendor);
  // Otherwise only the first matching suffix is removed; ", Inc." is checked before " Inc." so
  // that "Foo, Inc." gives Foo and not "Foo,". "Foo Corporation" gives Foo.
  for (std::string_view suffix : {", Inc.", " Inc.", " Corporation", " Corp.", " Co., Ltd.", " Ltd."})
    if (v.ends_with(suffix)) {
      v.resize(v.size() - suffix.size());
      break;
    }
  return v;
}

// Takes the text between the first [ and the last ], so "Chip 1 [Card X]" gives "Card X"; without
// such a pair the whole name is kept.
std::string device_short(std::string_view device) {
  size_t open = device.find('[');
  size_t close = device.rfind(']');
  if (open != std::string_view::npos && close != std::string_view::npos && close > open)
    return std::string(device.substr(open + 1, close - open - 1));
  return std::string(device);
}

std::optional<uint16_t> hex_id(std::string_view s) {
  // Exactly four hex digits in either case, e.g. 1a2b gives 0x1A2B; anything else is nullopt,
  // which never compares equal to an id.
  if (s.size() != 4) return std::nullopt;
  uint16_t v = 0;
  for (char c : s) {
    int d = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                   : -1;
    if (d < 0) return std::nullopt;
    v = static_cast<uint16_t>(v * 16 + d);
  }
  return v;
}

// Only the first database file that can be read is consulted; if it lacks the id the result is
// nullopt, even when a later file has it.
std::optional<std::string> pci_name_from_db(const DrmSources& src, uint16_t vendor, uint16_t device) {
  for (const auto& p : src.pci_ids)
    if (auto text = read_small(p)) return pci_device_name(*text, vendor, device);
  return std::nullopt;
}

}  // namespace

// ---------------------------------------------------------------- memory

std::vector<WmiRow> memory_rows_from_smbios(std::string_view table) {
  std::vector<WmiRow> rows;
  // Only type 17 structures, the memory devices, become rows.
  for (const auto& s : smbios_structures(table)) {
    if (s.type != 17) continue;
    auto bytes = device_bytes(s);
    if (bytes && *bytes == 0) continue;  // empty slot: Windows lists installed modules only
    WmiRow row;
    if (auto v = s.string(0x10)) row.props["DeviceLocator"] = *v;
    // A module of unknown size still gets a row, just without Capacity.
    if (bytes) row.props["Capacity"] = *bytes;
    // 0x15 and 0x54 are the speed and its extended field, 0x20 and 0x58 the configured speed and
    // its extended field.
    if (auto v = device_speed(s, 0x15, 0x54)) row.props["Speed"] = *v;
    if (auto v = device_speed(s, 0x20, 0x58)) row.props["ConfiguredClockSpeed"] = *v;
    // The memory type byte at 0x12 is passed through as a number.
    if (auto v = s.byte(0x12)) row.props["SMBIOSMemoryType"] = static_cast<uint32_t>(*v);
    if (auto v = s.string(0x17)) row.props["Manufacturer"] = *v;
    if (auto v = s.string(0x1A)) row.props["PartNumber"] = *v;
    rows.push_back(std::move(row));
  }
  return rows;
}

Result<std::vector<WmiRow>> memory_rows_from_file(const fs::path& path) {
  // errno is saved right after open so the checks below see the open error; on success the read
  // outcome replaces it.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  int err = errno;
  std::string table;
  if (fd >= 0) {
    char buf[65536];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) table.append(buf, static_cast<size_t>(n));
    // The loop ends at end of file (n == 0, err cleared) or at a read error (n < 0, its errno
    // kept); a table only partly read before an error is discarded.
    err = n < 0 ? errno : 0;
    ::close(fd);
  }
  if (fd < 0 || err) {
    std::string where = path.string();
    // Permission and absence each get their own message; any other error is reported with
    // strerror.
    if (err == EACCES || err == EPERM)
      return fail("Memory modules cannot be read: the SMBIOS table " + where +
                  " is readable by root only. Run Halvex as root (for example with sudo) or grant this user read "
                  "access to that file.");
    if (err == ENOENT)
      return fail("Memory modules cannot be read: " + where +
                  " does not exist, so this machine's firmware publishes no SMBIOS memory records to Linux.");
    return fail("Memory modules cannot be read from " + where + ": " + std::strerror(err));
  }
  return memory_rows_from_smbios(table);
}

// ---------------------------------------------------------------- disks

std::optional<std::string> root_disk_name() {
  // Maps the device number of / to its node under /sys/dev/block, e.g. 259:2, then walks down to
  // the whole disk.
  struct stat st {};
  if (::stat("/", &st) != 0) return std::nullopt;
  std::error_code ec;
  fs::path node = fs::canonical(
      fs::path("/sys/dev/block") / (std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev))), ec);
  for (int depth = 0; !ec && depth < 8; ++depth) {
    // A partition's parent directory is its disk, e.g. nvme0n1p2 leads to nvme0n1.
    if (fs::exists(node / "partition")) node = node.parent_path();
    fs::path slaves = node / "slaves";
    // A stacked device lists its members under slaves. The first member by sorted path is followed
    // and the loop repeats; after 8 levels the result is nullopt.
    if (fs::is_directory(slaves, ec) && !fs::is_empty(slaves, ec)) {
      std::vector<fs::path> under;
      for (const auto& e : fs::directory_iterator(slaves, ec)) under.push_back(e.path());
      std::sort(under.begin(), under.end());
      node = fs::canonical(under.front(), ec);
      continue;
    }
    // A node without slaves is the disk, and its directory name is returned.
    return node.filename().string();
  }
  return std::nullopt;
}

std::vector<WmiRow> disk_rows(const BlockSources& src) {
  std::vector<std::string> names;
  std::error_code ec;
  // A missing or unreadable directory leaves ec set and the loop empty, so no rows are returned.
  for (const auto& e : fs::directory_iterator(src.sys_block, ec)) {
    auto name = e.path().filename().string();
    // Physical disks only: virtual devices have no "device", optical drives are not disk drives.
    if (!fs::exists(e.path() / "device", ec)) continue;
    if (name.starts_with("sr") || name.starts_with("fd")) continue;
    // SCSI peripheral type 5 is the CD/DVD type.
    if (attr(e.path() / "device" / "type") == "5") continue;
    names.push_back(name);
  }
  // Sorted for a stable order; then the system disk, if found, is rotated to the front and the
  // rest stay sorted: {nvme0n1, sda} with system disk sda becomes {sda, nvme0n1}.
  std::sort(names.begin(), names.end());
  if (src.system_disk) {
    auto it = std::find(names.begin(), names.end(), *src.system_disk);
    if (it != names.end()) std::rotate(names.begin(), it, it + 1);
  }

  std::vector<WmiRow> rows;
  for (const auto& name : names) {
    fs::path block = src.sys_block / name;
    WmiRow row;
    auto model = udev_model(src, block);
    // Fallbacks in order: udev's encoded model, the device's model attribute, then its name
    // attribute.
    if (!model) model = attr(block / "device" / "model");
    if (!model || model->empty()) model = attr(block / "device" / "name");  // MMC cards
    if (model && !model->empty()) row.props["Model"] = utf8_lossy(*model);
    // Only an exact 1 counts as rotating; a missing attribute counts as non-rotating.
    bool rotational = attr(block / "queue" / "rotational") == "1";
    // Resolves the /sys/block symlink to the full device path that interface_type matches on; if
    // resolving fails, the unresolved path is used.
    std::string real = fs::canonical(block, ec).string();
    if (auto iface = interface_type(ec ? block.string() : real, rotational)) row.props["InterfaceType"] = *iface;
    // For example 1000215216 sectors give 512110190592 bytes.
    if (auto sectors = attr_number(block / "size")) row.props["Size"] = *sectors * 512;  // always 512-byte units
    if (auto status = disk_status(block)) row.props["Status"] = *status;
    rows.push_back(std::move(row));
  }
  return rows;
}

// ---------------------------------------------------------------- display adapters

std::optional<std::string> pci_device_name(std::string_view text, uint16_t vendor, uint16_t device) {
  // Reads a pci.ids-style text: first the vendor line "vvvv  name" that matches vendor, then that
  // vendor's tab-indented device lines "\tdddd  name"; double-tabbed lines under a device are
  // skipped.
  std::optional<std::string> vendor_name;
  for (auto line : text::split_lines(text)) {
    if (line.empty() || line.front() == '#') continue;
    if (!vendor_name) {
      if (line.front() == '\t' || line.size() < 7 || line.substr(4, 2) != "  ") continue;
      // Once the vendor is found, no further vendor lines are considered, so a vendor without the
      // device ends the search at the next vendor line.
      if (hex_id(line.substr(0, 4)) == vendor) vendor_name = std::string(line.substr(6));
      continue;
    }
    if (line.front() != '\t') break;  // the next vendor
    if (line.size() < 8 || line[1] == '\t' || line.substr(5, 2) != "  ") continue;
    if (hex_id(line.substr(1, 4)) != device) continue;
    std::string v = vendor_short(*vendor_name);
    std::string d = device_short(line.substr(7));
    // The vendor is prefixed unless the short device name already begins with it: vendor Foo with
    // device "Foo X1" stays "Foo X1", and device X1 becomes "Foo X1".
    return d.starts_with(v) ? d : v + " " + d;
  }
  return std::nullopt;
}

std::vector<WmiRow> video_rows(const DrmSources& src, VideoQueryShape shape) {
  std::vector<std::pair<int, fs::path>> cards;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(src.drm, ec)) {
    auto name = e.path().filename().string();
    // Only cardN entries pass: connector entries such as card0-DP-1 fail the digits check, and a
    // bare "card" fails the size check.
    if (!name.starts_with("card") || name.size() == 4) continue;
    if (!std::all_of(name.begin() + 4, name.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    cards.emplace_back(std::stoi(name.substr(4)), e.path());
  }
  // Sorted by card number, so card10 follows card2.
  std::sort(cards.begin(), cards.end());

  std::vector<WmiRow> rows;
  for (const auto& [number, card] : cards) {
    fs::path dev = card / "device";
    std::error_code e1, e2;
    // The card counts as PCI when its subsystem link resolves to a directory named pci; an error
    // counts as not PCI.
    bool pci = fs::canonical(dev / "subsystem", e1).filename() == "pci" && !e1;
    if (shape.pci_only && !pci) continue;
    std::string driver = fs::canonical(dev / "driver", e2).filename().string();
    // Without a driver link the driver is empty, so the card gets no driver-based Name and no
    // DriverVersion.
    if (e2) driver.clear();

    WmiRow row;
    if (pci) {
      auto vendor = attr_number(dev / "vendor", 16);
      auto device = attr_number(dev / "device", 16);
      // Both ids are read in base 16 and cut to 16 bits; if either is missing, Name is left out.
      if (vendor && device) {
        auto v = static_cast<uint16_t>(*vendor), d = static_cast<uint16_t>(*device);
        auto name = pci_name_from_db(src, v, d);
        if (!name) {
          char ids[32];
          // Without a database entry the raw ids name the card, e.g. "PCI device 1a2b:3c4d".
          std::snprintf(ids, sizeof ids, "PCI device %04x:%04x", v, d);
          name = ids;
        }
        row.props["Name"] = *name;
      }
    } else if (!driver.empty()) {
      // A non-PCI card is named after its driver.
      row.props["Name"] = driver;
    }
    // Only amdgpu publishes the memory size; WMI's AdapterRAM is 32-bit and saturates.
    if (auto vram = attr_number(dev / "mem_info_vram_total"))
      row.props["AdapterRAM"] = static_cast<uint32_t>(std::min<uint64_t>(*vram, UINT32_MAX));
    // The version comes from the module's version attribute under src.modules; a module without
    // one leaves DriverVersion out.
    if (shape.driver_version && !driver.empty())
      if (auto version = attr(src.modules / driver / "version"); version && !version->empty())
        row.props["DriverVersion"] = *version;
    rows.push_back(std::move(row));
  }
  return rows;
}

// ---------------------------------------------------------------- the queries

std::vector<WmiQuery> hardware_wmi_queries() {
  // Each entry pairs a namespace and a WQL text with the function that answers it; the three video
  // queries differ only in whether non-PCI cards are included and whether DriverVersion is read.
  return {
      {"ROOT\\CIMV2", wql::kPhysicalMemory, [] { return memory_rows_from_file(kSmbiosTable); }},
      {"ROOT\\CIMV2", wql::kDiskDrive,
       []() -> Result<std::vector<WmiRow>> {
         // system_disk lets disk_rows put the disk holding / first.
         BlockSources src;
         src.system_disk = root_disk_name();
         return disk_rows(src);
       }},
      {"ROOT\\CIMV2", wql::kPciVideoController,
       []() -> Result<std::vector<WmiRow>> {
         return video_rows(DrmSources{}, {.pci_only = true, .driver_version = true});
       }},
      {"ROOT\\CIMV2", wql::kVideoController,
       []() -> Result<std::vector<WmiRow>> {
         return video_rows(DrmSources{}, {.pci_only = false, .driver_version = true});
       }},
      {"ROOT\\CIMV2", wql::kVideoControllerMemory,
       []() -> Result<std::vector<WmiRow>> {
         return video_rows(DrmSources{}, {.pci_only = false, .driver_version = false});
       }},
  };
}

}  // namespace halvex::platform::linux_impl
