#include "common/test_support.h"

namespace halvex::platform {
namespace {

TEST(SimWmi, ValueKindsKeepWidthAndSignedness) {
  struct Case {
    const char* json;
    WmiValue expected;
  };
  const Case cases[] = {
      {R"({"str": "RTX"})", WmiValue(std::string("RTX"))},
      {R"({"bool": true})", WmiValue(true)},
      {R"({"u32": 4293918720})", WmiValue(uint32_t{4293918720u})},
      {R"({"u64": 18446744073709551615})", WmiValue(uint64_t{18446744073709551615ull})},
      {R"({"i16": -5})", WmiValue(int16_t{-5})},
      {R"({"u8": 255})", WmiValue(uint8_t{255})},
      {R"({"f32": 1.5})", WmiValue(1.5f)},
      {R"({"f64": 2.25})", WmiValue(2.25)},
      {R"(null)", WmiValue()},
      {R"({"null": null})", WmiValue()},
      {R"({"arr": [{"u8": 194}, {"u8": 0}]})", WmiValue(WmiArray{WmiValue(uint8_t{194}), WmiValue(uint8_t{0})})},
  };
  for (const auto& c : cases) {
    auto v = parse_sim_wmi_value(Json::parse(c.json));
    ASSERT_TRUE(v) << c.json << ": " << v.error();
    EXPECT_EQ(*v, c.expected) << c.json;
  }
  // A u32 is not a u64: callers asking for the other kind see it as absent.
  auto v = *parse_sim_wmi_value(Json::parse(R"({"u32": 7})"));
  EXPECT_EQ(v.as<uint32_t>(), 7u);
  EXPECT_FALSE(v.as<uint64_t>());
  // Values built in code hold non-negative numbers as signed integers.
  EXPECT_EQ(*parse_sim_wmi_value(Json{{"u32", 8}}), WmiValue(uint32_t{8}));
  EXPECT_FALSE(parse_sim_wmi_value(Json{{"u32", -8}}));
  for (const char* bad : {R"({"u8": 256})", R"({"i8": -129})", R"({"u32": -1})", R"({"str": 5})", R"({"x": 1})"})
    EXPECT_FALSE(parse_sim_wmi_value(Json::parse(bad))) << bad;
}

TEST(SimWmi, NamespacesAndQueries) {
  auto p = test::sim(Json::parse(R"({"wmi": {
      "ROOT\\CIMV2": {"SELECT Name FROM Win32_Processor": [{"Name": {"str": "CPU"}}]},
      "root\\OpenHardwareMonitor": null}})"));
  auto c = p->wmi_connect("root\\cimv2");  // namespaces compare case-insensitively
  ASSERT_TRUE(c);
  auto rows = (*c)->query("SELECT Name FROM Win32_Processor");
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ(*(*rows)[0].get("Name").text(), "CPU");
  EXPECT_TRUE((*rows)[0].get("Missing").absent());
  EXPECT_FALSE((*c)->query("SELECT Other FROM Win32_Processor"));
  EXPECT_FALSE(p->wmi_connect("root\\OpenHardwareMonitor"));
  EXPECT_FALSE(p->wmi_connect("root\\wmi"));
}

TEST(SimRegistry, CaseInsensitiveTreeWithWritesAndDeniedKeys) {
  auto p = test::sim(Json::parse(R"({"registry": {
      "HKEY_LOCAL_MACHINE\\SOFTWARE\\Valve\\Steam": {"InstallPath": {"REG_SZ": "C:\\Steam"}},
      "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\Dwm": {"denied": true},
      "HKEY_CURRENT_USER\\Software\\Multi": {"M": {"REG_MULTI_SZ": ["a", "b"]}, "B": {"REG_DWORD_BIG_ENDIAN": 258}}}})"));
  auto k = p->reg_open(Hive::LocalMachine, "software\\valve\\STEAM", RegAccess::Read);
  ASSERT_TRUE(k);
  EXPECT_EQ(reg_text(*(*k)->read("installpath")), "C:\\Steam");
  EXPECT_EQ((*k)->read("Nope").error().code, kErrorFileNotFound);
  // Read handles refuse writes; ancestors exist and list their direct subkeys.
  EXPECT_EQ((*k)->set_dword("X", 1).error().code, kErrorAccessDenied);
  auto sw = p->reg_open(Hive::LocalMachine, "SOFTWARE", RegAccess::Read);
  ASSERT_TRUE(sw);
  EXPECT_EQ(*(*sw)->subkeys(), (std::vector<std::string>{"Microsoft", "Valve"}));

  auto m = p->reg_open(Hive::CurrentUser, "Software\\Multi", RegAccess::Read);
  EXPECT_EQ(reg_text(*(*m)->read("M")), "a\nb");
  EXPECT_EQ(reg_dword(*(*m)->read("B")), 258u);

  // Denied: reads work, writing, creating beneath and deleting do not.
  EXPECT_TRUE(p->reg_open(Hive::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\Dwm", RegAccess::Read));
  EXPECT_EQ(p->reg_open(Hive::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\Dwm", RegAccess::Write).error().code,
            kErrorAccessDenied);
  EXPECT_EQ(p->reg_create(Hive::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\Dwm").error().code, kErrorAccessDenied);
  EXPECT_EQ(p->reg_create(Hive::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\Dwm\\Sub").error().code,
            kErrorAccessDenied);

  // Create makes every missing key; writes are visible to later handles.
  auto c = p->reg_create(Hive::CurrentUser, "Software\\New\\Deep");
  ASSERT_TRUE(c);
  ASSERT_TRUE((*c)->set_dword("V", 5));
  ASSERT_TRUE((*c)->set_sz("S", "текст"));
  auto again = p->reg_open(Hive::CurrentUser, "SOFTWARE\\NEW\\DEEP", RegAccess::ReadWrite);
  EXPECT_EQ(reg_dword(*(*again)->read("v")), 5u);
  EXPECT_EQ(reg_text(*(*again)->read("S")), "текст");
  ASSERT_TRUE((*again)->delete_value("V"));
  EXPECT_TRUE(is_not_found_code((*again)->delete_value("V").error().code));
  EXPECT_TRUE(is_not_found_code(p->reg_open(Hive::CurrentUser, "Software\\Absent", RegAccess::Read).error().code));
}

TEST(SimPrograms, FirstMatchingAnswerWins) {
  auto p = test::sim(Json::parse(R"({"programs": {"powercfg": [
      {"args": ["/getactivescheme"], "exit": 0, "stdout": "scheme"},
      {"args": null, "exit": 1, "stdout": "", "stderr": "bad"},
      {"args": ["/list"], "exit": 0, "stdout": "never reached"}]}})"));
  auto a = p->run("powercfg", {"/getactivescheme"});
  ASSERT_TRUE(a);
  EXPECT_EQ(a->out, "scheme");
  EXPECT_TRUE(a->success());
  auto b = p->run("powercfg", {"/list"});
  EXPECT_EQ(b->exit_code, 1);
  EXPECT_EQ(b->err, "bad");
  EXPECT_FALSE(p->run("sc", {}));
}

TEST(SimClock, VirtualTimeMovesOnlyBySleepsAndAdvances) {
  auto p = test::sim(Json{{"clock", {{"start_ms", 1700000000000}}}});
  EXPECT_EQ(p->now_ms(), 1700000000000u);
  p->sleep_ms(100);
  p->advance_ms(2500);
  EXPECT_EQ(p->now_ms(), 1700000002600u);
  EXPECT_EQ(p->now_secs(), 1700000002u);
}

TEST(SimMachine, SystemEnvAndHttp) {
  auto p = test::sim(Json::parse(R"({
      "env": {"APPDATA": "/x", "HOME": null},
      "system": {"cpus": [{"brand": "R7", "mhz": 4200}, {"brand": "R7", "mhz": 4100}], "physical_cores": 1,
                 "cpu_usage_percent": 12.5, "memory": {"total_bytes": 100, "available_bytes": 40},
                 "processes": [{"pid": 4, "name": "a.exe", "cpu_percent": 24.0, "rss_bytes": 9}]},
      "http": {"https://h/players/x/": {"status": 404, "body": "gone"}}})"));
  EXPECT_EQ(p->env("APPDATA"), "/x");
  EXPECT_FALSE(p->env("HOME"));
  auto m = p->system_monitor();
  m->refresh_cpu();
  m->refresh_memory();
  m->refresh_processes();
  EXPECT_EQ(m->cpus().size(), 2u);
  EXPECT_EQ(m->cpu_usage_percent(), 12.5f);
  EXPECT_EQ(m->memory().available_bytes, 40u);
  EXPECT_EQ(m->processes().at(0).name, "a.exe");
  auto ok = p->http_get("https://h/players/x/", "UA", 10);
  EXPECT_EQ(ok->status, 404);
  EXPECT_EQ(ok->body, "gone");
  EXPECT_EQ(p->http_get("https://h/other", "UA", 10).error().stage, HttpError::Network);
}

TEST(SimMachine, BadFilesGiveClearErrors) {
  EXPECT_NE(SimPlatform::from_json(Json::parse(R"({"registry": {"HKEY_BOGUS\\X": {}}})")).error().find("HKEY_BOGUS"),
            std::string::npos);
  EXPECT_NE(SimPlatform::from_json(Json::parse(R"({"registry": {"HKCU\\X": {"V": {"REG_DWORD": -1}}}})"))
                .error()
                .find("\"V\""),
            std::string::npos);
  EXPECT_FALSE(SimPlatform::from_json(Json::parse(R"({"clock": {"start_ms": "soon"}})")));
  test::TempDir dir;
  test::write_text(dir / "m.json", "{not json");
  EXPECT_NE(SimPlatform::from_file(dir / "m.json").error().find("not valid JSON"), std::string::npos);
}

}  // namespace
}  // namespace halvex::platform
