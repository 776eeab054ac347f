/*
 * Checks WMI access through WindowsPlatform::wmi_connect and the WmiRow accessors against the live
 * system. Rows are read with get(), which yields text, arrays, an absent marker, or numbers
 * through as<T>. as<T> succeeds only for the property's declared kind, whatever variant type
 * carried the value. The helper connects afresh for every query. Properties that Wine lacks are
 * logged as gaps and fail only on Windows.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/windows/windows_platform.h"
#include "wine_support.h"
#include "platform/wql.h"

namespace halvex::platform {
namespace {

using test::wine_gap;

// Records connection or query failures as non-fatal and returns no rows. Callers that need data
// stop on ASSERT_FALSE(rows.empty()).
std::vector<WmiRow> query(const std::string& ns, const std::string& wql) {
  WindowsPlatform p;
  auto c = p.wmi_connect(ns);
  EXPECT_TRUE(c.has_value()) << (c ? "" : c.error());
  if (!c) return {};
  auto rows = (*c)->query(wql);
  EXPECT_TRUE(rows.has_value()) << wql << ": " << (rows ? "" : rows.error());
  return rows ? *rows : std::vector<WmiRow>{};
}

// Each property must arrive with the kind WMI declares for it, whatever variant carried it.
TEST(Wmi, PropertiesKeepTheirDeclaredWidthAndSignedness) {
  auto cpu =
      query("ROOT\\CIMV2",
            "SELECT Name, NumberOfCores, NumberOfLogicalProcessors, MaxClockSpeed, Architecture FROM Win32_Processor");
  ASSERT_FALSE(cpu.empty());
  const auto& r = cpu[0];
  // text() returns a pointer, which is null when the property is not text.
  ASSERT_NE(r.get("Name").text(), nullptr);
  EXPECT_FALSE(r.get("Name").text()->empty());
  EXPECT_TRUE(r.get("NumberOfCores").as<uint32_t>().has_value());
  EXPECT_GE(r.get("NumberOfLogicalProcessors").as<uint32_t>().value_or(0), 1u);
  EXPECT_TRUE(r.get("MaxClockSpeed").as<uint32_t>().has_value());
  EXPECT_TRUE(r.get("Architecture").as<uint16_t>().has_value());

  // uint32 travels in a signed variant: a large value must not turn negative.
  auto gpu = query("ROOT\\CIMV2", std::string(wql::kVideoController));
  ASSERT_FALSE(gpu.empty());
  EXPECT_TRUE(gpu[0].get("AdapterRAM").as<uint32_t>().has_value());
  // AdapterRAM is declared uint32, so asking for int32 must fail even though the value travels in
  // a signed variant.
  EXPECT_FALSE(gpu[0].get("AdapterRAM").as<int32_t>().has_value());
  EXPECT_NE(gpu[0].get("Name").text(), nullptr);

  // uint64 travels as text and comes back as a number.
  auto mem = query("ROOT\\CIMV2", "SELECT Capacity, Speed, SMBIOSMemoryType, Manufacturer FROM Win32_PhysicalMemory");
  ASSERT_FALSE(mem.empty());
  EXPECT_GT(mem[0].get("Capacity").as<uint64_t>().value_or(0), 0u);
  if (!mem[0].get("Speed").as<uint32_t>() && !wine_gap("Win32_PhysicalMemory.Speed is missing"))
    ADD_FAILURE() << "Speed is not a uint32";
  if (!mem[0].get("SMBIOSMemoryType").as<uint32_t>() && !wine_gap("Win32_PhysicalMemory.SMBIOSMemoryType is missing"))
    ADD_FAILURE() << "SMBIOSMemoryType is not a uint32";
  if (!mem[0].get("Manufacturer").text() && !wine_gap("Win32_PhysicalMemory.Manufacturer is missing"))
    ADD_FAILURE() << "Manufacturer is not text";

  auto disk = query("ROOT\\CIMV2", "SELECT Model, Size, MediaType, Status FROM Win32_DiskDrive");
  ASSERT_FALSE(disk.empty());
  EXPECT_GT(disk[0].get("Size").as<uint64_t>().value_or(0), 0u);
  EXPECT_NE(disk[0].get("Model").text(), nullptr);
  if (!disk[0].get("Status").text() && !wine_gap("Win32_DiskDrive.Status is missing"))
    ADD_FAILURE() << "Status is not text";
}

TEST(Wmi, MissingPropertiesReadAsAbsentAndStarListsAll) {
  auto rows = query("ROOT\\CIMV2", "SELECT Name, NoSuchProperty FROM Win32_Processor");
  // Returns instead of asserting, because the helper has already recorded the failure.
  if (rows.empty()) return;  // the query itself failed: reported above
  EXPECT_TRUE(rows[0].get("NoSuchProperty").absent());
  EXPECT_NE(rows[0].get("Name").text(), nullptr);

  // Names are kept as spelled in the query.
  rows = query("root\\cimv2", "select name from win32_processor");
  ASSERT_FALSE(rows.empty());
  EXPECT_NE(rows[0].get("name").text(), nullptr);

  rows = query("ROOT\\CIMV2", "SELECT * FROM Win32_Processor");
  ASSERT_FALSE(rows.empty());
  EXPECT_NE(rows[0].get("Name").text(), nullptr);
  EXPECT_TRUE(rows[0].get("MaxClockSpeed").as<uint32_t>().has_value());
}

TEST(Wmi, ArraysKeepTheirElementKind) {
  struct Case {
    const char* wql;
    const char* property;
  };
  const Case cases[] = {
      {"SELECT BIOSVersion FROM Win32_BIOS", "BIOSVersion"},
      {"SELECT Description, IPAddress FROM Win32_NetworkAdapterConfiguration", "IPAddress"},
  };
  for (const auto& c : cases) {
    const WmiArray* arr = nullptr;
    auto rows = query("ROOT\\CIMV2", c.wql);
    // Takes the first row where the property is an array. The pointer stays valid because rows
    // lives through this loop body.
    for (const auto& r : rows)
      if (!arr) arr = r.get(c.property).array();
    if (!arr) {
      if (!wine_gap(std::string(c.property) + " is in no row an array")) ADD_FAILURE() << c.property;
      continue;
    }
    EXPECT_FALSE(arr->empty()) << c.property;
    // Every element of these arrays must be text.
    for (const auto& item : *arr) EXPECT_NE(item.text(), nullptr) << c.property;
  }
}

TEST(Wmi, FailuresAreErrorTexts) {
  WindowsPlatform p;
  auto none = p.wmi_connect("root\\OpenHardwareMonitor");
  ASSERT_FALSE(none.has_value());
  EXPECT_NE(none.error().find("root\\OpenHardwareMonitor"), std::string::npos) << none.error();
  // The error names the namespace and the failing HRESULT in hex.
  EXPECT_NE(none.error().find("0x8004100E"), std::string::npos) << none.error();

  auto c = p.wmi_connect("ROOT\\CIMV2");
  ASSERT_TRUE(c.has_value()) << c.error();
  auto bad = (*c)->query("SELEKT nonsense");
  EXPECT_FALSE(bad.has_value());
  auto unknown = (*c)->query("SELECT Name FROM Win32_NoSuchClass");
  if (unknown.has_value()) {
    // Under Wine an unknown class may answer with rows. On Windows it must fail with its HRESULT
    // in the message.
    if (!wine_gap("an unknown class answers " + std::to_string(unknown->size()) + " rows instead of failing"))
      ADD_FAILURE() << "an unknown class must fail";
  } else {
    EXPECT_NE(unknown.error().find("0x80041010"), std::string::npos) << unknown.error();
  }
}

// Every command runs on its own worker thread, which must set up COM for itself.
TEST(Wmi, ConnectsFromSeveralThreadsAtOnce) {
  std::vector<std::thread> threads;
  std::atomic<int> ok{0};
  // Four threads each make their own platform and connection, and only runs that return at least
  // one row are counted.
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&] {
      WindowsPlatform p;
      if (auto c = p.wmi_connect("ROOT\\CIMV2"))
        if (auto rows = (*c)->query("SELECT Name FROM Win32_Processor"); rows && !rows->empty()) ++ok;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(ok.load(), 4);
}

}  // namespace
}  // namespace halvex::platform
