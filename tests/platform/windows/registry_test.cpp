/*
 * Exercises RegKey through WindowsPlatform on a fresh key under HKEY_CURRENT_USER. The fixture
 * picks a random key path in SetUp and deletes the whole tree in TearDown. Values are written
 * through the wrapper or directly with the Win32 registry calls, then read back through separate
 * handles and decoded with reg_text and reg_dword. Failures are checked for their system code and
 * the access rights of read-only and write-only handles.
 */
#include <gtest/gtest.h>

#include <random>

#include "platform/windows/windows_platform.h"
#include "wine_support.h"

namespace halvex::platform {
namespace {

using test::to_wide;

// A fresh key under HKEY_CURRENT_USER, removed with everything below it at the end.
class RegistryTest : public ::testing::Test {
 protected:
  // A random number in the name keeps each test's key apart from those of other tests and earlier
  // runs.
  void SetUp() override { path = "Software\\HalvexTest-" + std::to_string(std::random_device{}()); }
  // Runs even after failed assertions, removing the key together with every subkey and value below
  // it.
  void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, to_wide(path).c_str()); }

  // An empty sub means the fixture's key itself. On failure it records a non-fatal error and
  // returns nullptr, so callers stop with ASSERT_TRUE on the pointer.
  std::unique_ptr<RegKey> create(const std::string& sub = "") {
    auto k = p.reg_create(Hive::CurrentUser, sub.empty() ? path : path + "\\" + sub);
    EXPECT_TRUE(k.has_value()) << (k ? "" : k.error().message);
    return k ? std::move(*k) : nullptr;
  }

  WindowsPlatform p;
  std::string path;
};

TEST_F(RegistryTest, ValuesRoundTripWithTheirTypesAndBytes) {
  auto key = create();
  ASSERT_TRUE(key);
  // Mixes Cyrillic, a BMP symbol and a character outside the BMP that needs a UTF-16 surrogate
  // pair.
  const std::string text = "C:\\Игры\\Steam ✓ 𝄞";
  ASSERT_TRUE(key->set_sz("InstallPath", text));
  ASSERT_TRUE(key->set_dword("Cloud", 0x80000001u));

  // Read back through a separate read-only handle, as callers do.
  auto ro = p.reg_open(Hive::CurrentUser, path, RegAccess::Read);
  ASSERT_TRUE(ro.has_value()) << ro.error().message;
  auto sz = (*ro)->read("installpath");  // names compare case-insensitively
  ASSERT_TRUE(sz.has_value()) << sz.error().message;
  EXPECT_EQ(sz->type, kRegSz);
  EXPECT_EQ(sz->data, utf16le_bytes(text, true));
  EXPECT_EQ(reg_text(*sz), text);
  auto dw = (*ro)->read("Cloud");
  ASSERT_TRUE(dw.has_value());
  EXPECT_EQ(dw->type, kRegDword);
  // DWORDs are stored little-endian: 0x80000001 becomes 01 00 00 80. The set high bit checks that
  // the value does not come back sign-extended.
  EXPECT_EQ(dw->data, (std::vector<uint8_t>{0x01, 0x00, 0x00, 0x80}));
  EXPECT_EQ(reg_dword(*dw), 0x80000001u);

  // Overwriting replaces type and data.
  ASSERT_TRUE(key->set_dword("InstallPath", 5));
  // The read-only handle opened earlier sees the new type and value.
  EXPECT_EQ(reg_dword(*(*ro)->read("InstallPath")), 5u);
}

TEST_F(RegistryTest, MultiAndExpandStringsDecodeAsDocumented) {
  auto key = create();
  ASSERT_TRUE(key);
  HKEY h = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, to_wide(path).c_str(), 0, KEY_SET_VALUE, &h), ERROR_SUCCESS);
  // The literal adds its own NUL after the explicit double terminator, and sizeof counts it. The
  // stored list still decodes to just two entries joined by a newline.
  const wchar_t multi[] = L"one\0два\0\0";
  const wchar_t expand[] = L"%ProgramFiles%\\Steam";
  RegSetValueExW(h, L"Multi", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(multi), sizeof multi);
  RegSetValueExW(h, L"Expand", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(expand), sizeof expand);
  // Big-endian 00 00 01 02 must decode to 0x0102, not to the little-endian reading.
  const BYTE big_endian[4] = {0x00, 0x00, 0x01, 0x02};
  RegSetValueExW(h, L"Big", 0, REG_DWORD_BIG_ENDIAN, big_endian, 4);
  RegCloseKey(h);

  EXPECT_EQ(reg_text(*key->read("Multi")), "one\nдва");
  EXPECT_EQ(reg_text(*key->read("Expand")), "%ProgramFiles%\\Steam");  // never expanded
  EXPECT_EQ(reg_dword(*key->read("Big")), 0x0102u);
}

TEST_F(RegistryTest, EnumeratesSubkeysAndValues) {
  auto key = create();
  ASSERT_TRUE(key);
  // Creates Apps and 730 below it. subkeys lists only direct children, so it shows Apps but not
  // 730.
  ASSERT_TRUE(create("Apps\\730"));
  ASSERT_TRUE(create("Профиль"));
  ASSERT_TRUE(key->set_dword("A", 1));
  ASSERT_TRUE(key->set_sz("Б", "x"));

  auto subs = key->subkeys();
  ASSERT_TRUE(subs.has_value());
  // Sorted because enumeration order is not part of what is checked.
  std::sort(subs->begin(), subs->end());
  EXPECT_EQ(*subs, (std::vector<std::string>{"Apps", "Профиль"}));

  auto values = key->values();
  ASSERT_TRUE(values.has_value());
  std::map<std::string, RegValue> byname(values->begin(), values->end());
  ASSERT_EQ(byname.size(), 2u);
  EXPECT_EQ(reg_dword(byname["A"]), 1u);
  EXPECT_EQ(reg_text(byname["Б"]), "x");
}

TEST_F(RegistryTest, FailuresCarryTheSystemCode) {
  auto key = create();
  ASSERT_TRUE(key);
  ASSERT_TRUE(key->set_dword("Gone", 1));
  ASSERT_TRUE(key->delete_value("Gone"));

  // The value is already gone, so the second delete fails with the file-not-found code, and the
  // message carries it as "(os error 2)".
  auto again = key->delete_value("Gone");
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error().code, kErrorFileNotFound);
  EXPECT_TRUE(is_not_found_code(again.error().code));
  EXPECT_NE(again.error().message.find("(os error 2)"), std::string::npos) << again.error().message;

  auto missing_value = key->read("Nothing");
  ASSERT_FALSE(missing_value.has_value());
  EXPECT_TRUE(is_not_found_code(missing_value.error().code));

  auto missing_key = p.reg_open(Hive::CurrentUser, path + "\\No\\Such\\Key", RegAccess::Read);
  ASSERT_FALSE(missing_key.has_value());
  EXPECT_TRUE(is_not_found_code(missing_key.error().code)) << missing_key.error().code;

  // A read-only handle refuses every write.
  auto ro = p.reg_open(Hive::CurrentUser, path, RegAccess::Read);
  ASSERT_TRUE(ro.has_value());
  EXPECT_EQ((*ro)->set_dword("X", 1).error().code, kErrorAccessDenied);
  EXPECT_EQ((*ro)->set_sz("X", "y").error().code, kErrorAccessDenied);
  EXPECT_EQ((*ro)->delete_value("Gone").error().code, kErrorAccessDenied);

  // A write-only handle writes but does not read.
  auto wo = p.reg_open(Hive::CurrentUser, path, RegAccess::Write);
  ASSERT_TRUE(wo.has_value());
  EXPECT_TRUE((*wo)->set_dword("W", 2));
  // The value written through this handle is there, as the read-write handle below confirms. Only
  // the missing read right makes this read fail.
  EXPECT_FALSE((*wo)->read("W").has_value());
  auto rw = p.reg_open(Hive::CurrentUser, path, RegAccess::ReadWrite);
  ASSERT_TRUE(rw.has_value());
  EXPECT_EQ(reg_dword(*(*rw)->read("W")), 2u);
}

TEST(RegistryMachine, ReadsTheProcessorAndVersionKeys) {
  WindowsPlatform p;
  // Reads keys that exist on every Windows machine, under HKEY_LOCAL_MACHINE and with read access
  // only.
  auto cpu = p.reg_open(Hive::LocalMachine, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", RegAccess::Read);
  ASSERT_TRUE(cpu.has_value()) << cpu.error().message;
  auto name = (*cpu)->read("ProcessorNameString");
  ASSERT_TRUE(name.has_value()) << name.error().message;
  EXPECT_FALSE(reg_text(*name).value_or("").empty());

  auto ver = p.reg_open(Hive::LocalMachine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", RegAccess::Read);
  ASSERT_TRUE(ver.has_value()) << ver.error().message;
  auto product = (*ver)->read("ProductName");
  ASSERT_TRUE(product.has_value());
  std::cout << "ProductName: " << reg_text(*product).value_or("?") << '\n';
  EXPECT_FALSE(reg_text(*product).value_or("").empty());
}

}  // namespace
}  // namespace halvex::platform
