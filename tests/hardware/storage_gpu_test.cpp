/*
 * Tests the disk and graphics readers and the issues built from them. storage_device_from_row
 * classifies a drive's interface and health from its WMI row, and smart_temperature scans SMART
 * buffers for a temperature. choose_gpu picks one adapter and its memory size from the controller
 * rows. storage_and_gpu_issues turns the system drive and the chosen adapter into issues. Every
 * input passes through row_of, so the values use the simulated platform's tagged notation.
 */
#include <gtest/gtest.h>

#include "commands/hardware/storage_gpu.h"
#include "machine.h"

namespace halvex::hardware {
namespace {

using test::row_of;

std::vector<platform::WmiRow> rows_of(const std::vector<Json>& js) {
  std::vector<platform::WmiRow> out;
  for (const auto& j : js) out.push_back(row_of(j));
  return out;
}

// The interface class depends on the model text as well as InterfaceType: the same SCSI value
// yields NVMe for four names and SATA SSD for another. Status is trimmed, and Degraded or Error
// give Warning. Both spellings of a predicted failure give Critical, and Unknown stays Unknown.
TEST(Disks, InterfaceClassAndHealth) {
  struct Case {
    const char* model;
    const char* iface;
    const char* status;
    const char* interface;
    const char* health;
  } cases[] = {
      {"Samsung SSD 980 PRO 1TB", "SCSI", "OK", "NVMe PCIe", "Good"},
      {"WD_BLACK SN850X 2000GB", "SCSI", "OK", "NVMe PCIe", "Good"},
      {"Micron 2450 NVMe 512GB", "SCSI", "Degraded", "NVMe PCIe", "Warning"},
      {"Samsung SSD 870 EVO 1TB", "SCSI", "Error", "NVMe PCIe", "Warning"},
      {"Micron 2210 512GB", "SCSI", "OK", "SATA SSD", "Good"},
      {"CT500MX500SSD1", "IDE", " OK ", "SATA SSD", "Good"},
      {"WDC WDS500G2B0A", "IDE", "Pred Fail", "HDD", "Critical"},
      {"ST2000DM008 Barracuda", "USB", "pred_fail", "HDD", "Critical"},
      {"SanDisk Cruzer Blade", "USB", "Unknown", "Unknown (usb)", "Unknown"},
  };
  for (const auto& c : cases) {
    auto d = storage_device_from_row(row_of(test::disk_row(c.model, c.iface, c.status)), false);
    EXPECT_EQ(d.interface, c.interface) << c.model;
    EXPECT_EQ(d.health, c.health) << c.model;
  }
  // An empty row gets placeholders, with the empty InterfaceType shown in parentheses. The
  // system-drive flag comes only from the argument.
  auto bare = storage_device_from_row(row_of(Json::object()), true);
  EXPECT_EQ(bare.model, "Unknown");
  EXPECT_EQ(bare.interface, "Unknown ()");
  EXPECT_EQ(bare.size_gb, 0u);
  EXPECT_EQ(bare.health, "Unknown");
  EXPECT_TRUE(bare.is_system_drive);
  // Size text is read as bytes and cut to whole GB, so 512110190592 gives 512; text with a unit
  // gives 0.
  EXPECT_EQ(storage_device_from_row(row_of({{"Size", test::wstr("512110190592")}}), false).size_gb, 512u);
  EXPECT_EQ(storage_device_from_row(row_of({{"Size", test::wstr("512 GB")}}), false).size_gb, 0u);
}

TEST(Disks, SmartTemperature) {
  // Attribute ids 194 and 190 are both read, and the entry's first raw byte is taken as degrees.
  EXPECT_EQ(smart_temperature(rows_of({test::smart_row(194, 41)})), 41.0f);
  EXPECT_EQ(smart_temperature(rows_of({test::smart_row(190, 119)})), 119.0f);
  // A raw byte that is not 1..119 as a signed byte does not count; neither does another attribute.
  EXPECT_EQ(smart_temperature(rows_of({test::smart_row(194, 200)})), std::nullopt);
  EXPECT_EQ(smart_temperature(rows_of({test::smart_row(9, 40)})), std::nullopt);
  // The second row supplies it when the first has none.
  EXPECT_EQ(smart_temperature(rows_of({test::smart_row(194, 0), test::smart_row(194, 52)})), 52.0f);
  // 13 bytes hold no complete entry.
  Json short_buffer = test::smart_row(194, 45);
  // Erasing index 13, the last byte, leaves 13 bytes: the two-byte revision word and eleven bytes
  // of an entry.
  short_buffer["VendorSpecific"]["arr"].erase(13);
  EXPECT_EQ(smart_temperature(rows_of({short_buffer})), std::nullopt);
  // Elements of another kind are skipped, shifting the bytes that follow.
  Json mixed = test::smart_row(194, 45);
  auto& arr = mixed["VendorSpecific"]["arr"];
  arr.insert(arr.begin(), Json::parse(R"({"u16": 7})"));
  EXPECT_EQ(smart_temperature(rows_of({mixed})), 45.0f);
}

TEST(Gpu, ChoiceAndMemory) {
  // The basic display adapter loses to the discrete card. The card's listed 12288 MB is used over
  // its AdapterRAM.
  auto g =
      choose_gpu(rows_of({test::gpu_row("Microsoft Basic Display Adapter"), test::gpu_row("NVIDIA GeForce RTX 4070")}));
  ASSERT_TRUE(g);
  EXPECT_EQ(g->model, "NVIDIA GeForce RTX 4070");
  EXPECT_EQ(g->vram_mb, 12288u);
  EXPECT_EQ(g->vram_tier, "12+ ГБ");
  EXPECT_EQ(g->driver_version, "32.0.15.6094");

  // 536870912 bytes is exactly 512 MiB. That is below 4 GB, so vram_ok_for_cs2 is false.
  auto igpu = choose_gpu(rows_of({test::gpu_row("AMD Radeon(TM) Graphics", 536870912)}));
  EXPECT_EQ(igpu->vram_mb, 512u);
  EXPECT_EQ(igpu->vram_tier, "< 4 ГБ");
  EXPECT_FALSE(igpu->vram_ok_for_cs2);

  // 4293918720 bytes is 4095 MiB, at or above the 4090 MiB cutoff, so the size counts as unknown.
  // That gives 0 MB and the unknown tier, and vram_ok_for_cs2 stays true.
  auto saturated = choose_gpu(rows_of({test::gpu_row("Some Future Card", 4293918720u)}));
  EXPECT_EQ(saturated->vram_mb, 0u);
  EXPECT_EQ(saturated->vram_tier, "Неизвестно");
  EXPECT_TRUE(saturated->vram_ok_for_cs2);

  // Equal priority: the later row wins. The list beats AdapterRAM; its order picks XTX before XT.
  EXPECT_EQ(choose_gpu(rows_of({test::gpu_row("Card One"), test::gpu_row("Card Two")}))->model, "Card Two");
  EXPECT_EQ(choose_gpu(rows_of({test::gpu_row("AMD Radeon RX 7900 XTX", 268435456)}))->vram_mb, 24576u);
  EXPECT_EQ(choose_gpu(rows_of({test::gpu_row("AMD Radeon RX 7900 XT")}))->vram_mb, 20480u);
  EXPECT_EQ(choose_gpu(rows_of({test::gpu_row("NVIDIA GeForce RTX 4070 Ti SUPER")}))->vram_mb, 16384u);
  // A discrete card beats an integrated one whichever comes last.
  EXPECT_EQ(choose_gpu(rows_of({test::gpu_row("NVIDIA GeForce GTX 1650"), test::gpu_row("Intel(R) UHD Graphics 770")}))
                ->model,
            "NVIDIA GeForce GTX 1650");
  // When every row is a virtual or remote adapter, nothing is chosen.
  EXPECT_FALSE(choose_gpu(rows_of({test::gpu_row("Parsec Virtual Display Adapter"), test::gpu_row("Remote Display")})));

  // AdapterRAM counts below 4090 MiB only; larger amounts come from the list.
  struct Tier {
    const char* name;
    uint32_t mib;
    uint64_t vram;
    const char* tier;
  } tiers[] = {{"Card", 4089, 4089, "< 4 ГБ"},
               {"Card", 4090, 0, "Неизвестно"},
               {"Card", 1, 1, "< 4 ГБ"},
               {"NVIDIA GeForce RTX 4060", 0, 8192, "8 ГБ"},
               {"AMD Radeon RX 6700", 0, 10240, "12+ ГБ"}};
  // mib * 1048576u is computed in 32 bits, and 4090 MiB still fits below 2^32 bytes. The two
  // listed names take their size from the list despite an AdapterRAM of 0, and 10240 MB already
  // lands in the 12+ tier.
  for (auto t : tiers) {
    auto g = choose_gpu(rows_of({test::gpu_row(t.name, t.mib * 1048576u)}));
    EXPECT_EQ(g->vram_mb, t.vram) << t.mib;
    EXPECT_EQ(g->vram_tier, t.tier) << t.mib;
  }
}

TEST(StorageAndGpuIssues, OnlyTheSystemDiskCounts) {
  // The temperature is set after reading, since a disk row carries none. Only the drive flagged as
  // the system drive is judged.
  auto disk = [](const char* model, const char* iface, const char* status, std::optional<float> t, bool sys) {
    auto d = storage_device_from_row(row_of(test::disk_row(model, iface, status)), sys);
    d.temp_celsius = t;
    return d;
  };
  // One HDD system drive raises three issues in order: the HDD placement, the SMART failure status
  // and the 80°C overheat. The overheat issue uses the NVMe wording whatever the class.
  auto issues = storage_and_gpu_issues({disk("ST2000DM008", "IDE", "Pred Fail", 80.0f, true)}, std::nullopt);
  ASSERT_EQ(issues.size(), 3u);
  EXPECT_EQ(issues[0].title, "CS2 установлен на HDD — гарантированные стартеры и долгая загрузка");
  EXPECT_NE(issues[0].description.find("Жёсткий диск «ST2000DM008»"), std::string::npos);
  EXPECT_EQ(issues[1].title, "SMART предупреждение: накопитель «ST2000DM008» может выйти из строя");
  EXPECT_EQ(issues[2].title, "Критический перегрев NVMe: 80°C");
  EXPECT_EQ(
      issues[2].description,
      "NVMe «ST2000DM008» при 80°C активно снижает скорость (throttle от 70°C). Прямая причина фризов где CPU и GPU выглядят нормально.");

  // 75°C is above the 70°C throttle point and gets the milder title, while 65°C raises nothing.
  auto at75 = storage_and_gpu_issues({disk("Samsung SSD 990 PRO", "SCSI", "OK", 75.0f, true)}, std::nullopt);
  ASSERT_EQ(at75.size(), 1u);
  EXPECT_EQ(at75[0].title, "Повышенная температура NVMe: 75°C (порог throttle 70°C)");
  EXPECT_TRUE(storage_and_gpu_issues({disk("Samsung SSD 990 PRO", "SCSI", "OK", 65.0f, true)}, std::nullopt).empty());

  // The second drive fails SMART at 90°C but is not the system drive, so only the SATA SSD note
  // for the first drive remains.
  auto sata = storage_and_gpu_issues(
      {disk("CT500MX500SSD1", "IDE", "OK", std::nullopt, true), disk("WDC WD10EZEX", "IDE", "Pred Fail", 90.0f, false)},
      std::nullopt);
  ASSERT_EQ(sata.size(), 1u);
  EXPECT_EQ(sata[0].severity, IssueSeverity::Info);
  EXPECT_EQ(sata[0].title, "SATA SSD «CT500MX500SSD1» — хорошо, NVMe даст заметный прирост");

  auto gpu = choose_gpu(rows_of({test::gpu_row("AMD Radeon(TM) Graphics", 536870912)}));
  // With no disks, the 512 MB adapter alone yields the one low-VRAM issue, filed under the gpu
  // component.
  auto low = storage_and_gpu_issues({}, gpu);
  ASSERT_EQ(low.size(), 1u);
  EXPECT_EQ(low[0].component, "gpu");
  EXPECT_EQ(low[0].title, "Мало VRAM: 512 МБ (< 4 ГБ) — CS2 может не хватать");
  EXPECT_TRUE(low[0].description.starts_with("«AMD Radeon(TM) Graphics» имеет 512 МБ VRAM."));
}

}  // namespace
}  // namespace halvex::hardware
