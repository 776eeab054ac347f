/*
 * Tests SimPlatform, a simulated Windows machine built from JSON by test::sim or from_json. It
 * covers typed WMI values and queries, a case-insensitive registry, scripted program runs, a
 * virtual clock, environment, HTTP answers and system-monitor samples. When "system" is a list,
 * its samples are taken in turn as monitors refresh, and a sample's stall_ms moves the virtual
 * clock, so live statistics and recording can be driven through a scripted sequence. Malformed
 * machine files must fail with messages that name the bad part.
 */
#include "common/test_support.h"

namespace halvex::platform {
namespace {

TEST(SimWmi, ValueKindsKeepWidthAndSignedness) {
  struct Case {
    const char* json;
    WmiValue expected;
  };
  // Each kind tag fixes the C++ type exactly. 4293918720 needs the full unsigned 32-bit range, and
  // 18446744073709551615 is the largest u64.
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
  // A negative number given to an unsigned kind is rejected, not wrapped.
  EXPECT_FALSE(parse_sim_wmi_value(Json{{"u32", -8}}));
  // Rejected in turn: out of range for the kind, below the signed range, negative for unsigned, a
  // string kind holding a number, and an unknown tag.
  for (const char* bad : {R"({"u8": 256})", R"({"i8": -129})", R"({"u32": -1})", R"({"str": 5})", R"({"x": 1})"})
    EXPECT_FALSE(parse_sim_wmi_value(Json::parse(bad))) << bad;
}

TEST(SimWmi, NamespacesAndQueries) {
  auto p = test::sim(Json::parse(R"({"wmi": {
      "ROOT\\CIMV2": {"SELECT Name FROM Win32_Processor": [{"Name": {"str": "CPU"}}]},
      "root\\OpenHardwareMonitor": null}})"));
  // A namespace mapped to null fails to connect, like one that is not listed at all. Query text,
  // by contrast, must match exactly.
  auto c = p->wmi_connect("root\\cimv2");  // namespaces compare case-insensitively
  ASSERT_TRUE(c);
  auto rows = (*c)->query("SELECT Name FROM Win32_Processor");
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ(*(*rows)[0].get("Name").text(), "CPU");
  // A column the row lacks reads as absent, not as an error.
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
  // Key paths and value names match regardless of case.
  auto k = p->reg_open(Hive::LocalMachine, "software\\valve\\STEAM", RegAccess::Read);
  ASSERT_TRUE(k);
  EXPECT_EQ(reg_text(*(*k)->read("installpath")), "C:\\Steam");
  EXPECT_EQ((*k)->read("Nope").error().code, kErrorFileNotFound);
  // Read handles refuse writes; ancestors exist and list their direct subkeys.
  EXPECT_EQ((*k)->set_dword("X", 1).error().code, kErrorAccessDenied);
  auto sw = p->reg_open(Hive::LocalMachine, "SOFTWARE", RegAccess::Read);
  ASSERT_TRUE(sw);
  // Only direct children are listed. Windows sits under Microsoft, not under SOFTWARE.
  EXPECT_EQ(*(*sw)->subkeys(), (std::vector<std::string>{"Microsoft", "Valve"}));

  auto m = p->reg_open(Hive::CurrentUser, "Software\\Multi", RegAccess::Read);
  // The multi-string comes back joined by newlines, and the big-endian DWORD as the plain number
  // 258.
  EXPECT_EQ(reg_text(*(*m)->read("M")), "a\nb");
  EXPECT_EQ(reg_dword(*(*m)->read("B")), 258u);

  // Denied: reads work, writing, creating beneath and deleting do not.
  EXPECT_TRUE(p->reg_open(Hive::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\Dwm", RegAccess::Read));
  EXPECT_EQ(p->reg_open(Hive::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\Dwm", RegAccess::Write).error().code,
            kErrorAccessDenied);
  EXPECT_EQ(p->reg_create(Hive::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\Dwm").error().code, kErrorAccessDenied);
  // Creating a key beneath a denied key is refused as well.
  EXPECT_EQ(p->reg_create(Hive::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\Dwm\\Sub").error().code,
            kErrorAccessDenied);

  // Create makes every missing key; writes are visible to later handles.
  auto c = p->reg_create(Hive::CurrentUser, "Software\\New\\Deep");
  ASSERT_TRUE(c);
  ASSERT_TRUE((*c)->set_dword("V", 5));
  // Non-ASCII text must round-trip unchanged.
  ASSERT_TRUE((*c)->set_sz("S", "текст"));
  auto again = p->reg_open(Hive::CurrentUser, "SOFTWARE\\NEW\\DEEP", RegAccess::ReadWrite);
  EXPECT_EQ(reg_dword(*(*again)->read("v")), 5u);
  EXPECT_EQ(reg_text(*(*again)->read("S")), "текст");
  ASSERT_TRUE((*again)->delete_value("V"));
  // Deleting the same value twice gives a not-found code the second time.
  EXPECT_TRUE(is_not_found_code((*again)->delete_value("V").error().code));
  EXPECT_TRUE(is_not_found_code(p->reg_open(Hive::CurrentUser, "Software\\Absent", RegAccess::Read).error().code));
}

TEST(SimPrograms, FirstMatchingAnswerWins) {
  auto p = test::sim(Json::parse(R"({"programs": {"powercfg": [
      {"args": ["/getactivescheme"], "exit": 0, "stdout": "scheme"},
      {"args": null, "exit": 1, "stdout": "", "stderr": "bad"},
      {"args": ["/list"], "exit": 0, "stdout": "never reached"}]}})"));
  // Entries are tried in order. "args": null matches any arguments, so "/list" stops at the second
  // entry with exit 1, and the third entry is never used.
  auto a = p->run("powercfg", {"/getactivescheme"});
  ASSERT_TRUE(a);
  EXPECT_EQ(a->out, "scheme");
  EXPECT_TRUE(a->success());
  auto b = p->run("powercfg", {"/list"});
  EXPECT_EQ(b->exit_code, 1);
  EXPECT_EQ(b->err, "bad");
  // A program with no entries fails instead of returning an exit code.
  EXPECT_FALSE(p->run("sc", {}));
}

TEST(SimClock, VirtualTimeMovesOnlyBySleepsAndAdvances) {
  auto p = test::sim(Json{{"clock", {{"start_ms", 1700000000000}}}});
  EXPECT_EQ(p->now_ms(), 1700000000000u);
  p->sleep_ms(100);
  p->advance_ms(2500);
  // Only the sleep and the advance moved the clock: 100 + 2500 = 2600 ms past the start. now_secs
  // truncates to whole seconds.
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
  // An environment variable mapped to null reads as unset.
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
  // A listed URL returns its status and body as a successful result, even for 404.
  EXPECT_EQ(ok->status, 404);
  EXPECT_EQ(ok->body, "gone");
  // A URL that is not listed fails at the Network stage.
  EXPECT_EQ(p->http_get("https://h/other", "UA", 10).error().stage, HttpError::Network);
}

TEST(SimMachine, BadFilesGiveClearErrors) {
  // Errors must name the offending key or value, reject a clock start that is not a number, and
  // report an unparsable file.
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

// A machine whose figures move: three samples taken in turn, the second stalling its refresh.
Json moving_machine() {
  // Builds one sample with a single 4700 MHz CPU, 1000 bytes of memory and one process whose CPU
  // figure equals the overall usage.
  auto sample = [](double cpu, uint64_t available, const char* proc) {
    return Json{{"cpus", {{{"brand", "R5"}, {"mhz", 4700}}}},
                {"cpu_usage_percent", cpu},
                {"memory", {{"total_bytes", 1000}, {"available_bytes", available}}},
                {"processes", {{{"pid", 1}, {"name", proc}, {"cpu_percent", cpu}, {"rss_bytes", 5}}}}};
  };
  Json stalled = sample(96, 300, "b.exe");
  // Taking this sample moves the virtual clock on by 2500 ms.
  stalled["stall_ms"] = 2500;
  return Json{{"clock", {{"start_ms", 1700000000000ull}}},
              {"system", {sample(20, 600, "a.exe"), stalled, sample(40, 900, "c.exe")}},
              {"programs",
               {{"nvidia-smi", {{{"args", nullptr}, {"stdout", {"62, 61, 3120, 12282\n", "5, 60, 3000, 12282\n"}}}}}}}};
}

TEST(SimMoving, SystemSamplesAreTakenInTurnOnePerRefresh) {
  auto p = test::sim(moving_machine());
  // Trace of the samples: the first round gives a.exe with the clock unchanged, the second gives
  // b.exe and adds the stall, the third gives c.exe, the fourth wraps round to a.exe, and the
  // fifth gives b.exe again, adding a second 2500 ms.
  auto m = p->system_monitor();  // kept, as the live sampler keeps its own
  struct Step {
    float cpu;
    uint64_t available;
    const char* process;
    uint64_t clock_after;
  };
  const Step steps[] = {{20, 600, "a.exe", 1700000000000},
                        {96, 300, "b.exe", 1700000002500},
                        {40, 900, "c.exe", 1700000002500},
                        {20, 600, "a.exe", 1700000002500},
                        {96, 300, "b.exe", 1700000005000}};
  for (const auto& s : steps) {
    m->refresh_cpu();
    m->refresh_memory();
    m->refresh_processes();
    EXPECT_EQ(m->cpu_usage_percent(), s.cpu);
    EXPECT_EQ(m->memory().available_bytes, s.available);
    EXPECT_EQ(m->processes().at(0).name, s.process);
    EXPECT_EQ(p->now_ms(), s.clock_after) << "a stalled sample holds its refresh up";
  }
  // Monitors made later read the current sample; only memory refreshes move the machine on.
  auto other = p->system_monitor();
  other->refresh_cpu();
  other->refresh_processes();
  EXPECT_EQ(other->cpu_usage_percent(), 96.0f);
  EXPECT_EQ(m->cpu_usage_percent(), 96.0f);
}

TEST(SimMoving, PlainSystemObjectStaysPut) {
  // A single object instead of a list is one fixed sample that every refresh returns.
  auto p = test::sim(
      Json::parse(R"({"system": {"cpu_usage_percent": 12.5, "memory": {"total_bytes": 100, "available_bytes": 40}}})"));
  auto m = p->system_monitor();
  for (int i = 0; i < 3; ++i) {
    m->refresh_cpu();
    m->refresh_memory();
    EXPECT_EQ(m->cpu_usage_percent(), 12.5f);
    EXPECT_EQ(m->memory().available_bytes, 40u);
  }
}

TEST(SimMoving, ToolAnswersTakenInTurn) {
  auto p = test::sim(moving_machine());
  std::vector<std::string> outs;
  for (int i = 0; i < 3; ++i) outs.push_back(p->run("nvidia-smi", {"--x"})->out);
  // Two scripted outputs alternate, so the third run wraps round to the first.
  EXPECT_EQ(outs, (std::vector<std::string>{"62, 61, 3120, 12282\n", "5, 60, 3000, 12282\n", "62, 61, 3120, 12282\n"}));
}

TEST(SimMoving, LiveStatisticsAndRecordingFollowTheMachine) {
  // Each iteration moves the virtual clock on 1000 ms, takes live statistics, and records them as
  // a frame. record_frame answers whether that frame is a stutter.
  test::SimRig rig(moving_machine());
  ASSERT_TRUE(rig.call("start_recording", Json::object()));
  std::vector<Json> stats;
  std::vector<bool> stutters;
  for (int i = 0; i < 3; ++i) {
    rig.platform->advance_ms(1000);
    auto s = rig.call("get_realtime_stats", Json::object());
    ASSERT_TRUE(s) << s.error();
    stats.push_back(*s);
    auto r = rig.call("record_frame", {{"stats", *s}});
    ASSERT_TRUE(r) << r.error();
    stutters.push_back(r->get<bool>());
  }
  EXPECT_EQ(stats[0]["cpu_usage_percent"], 20.0);
  EXPECT_EQ(stats[0]["gpu_usage_percent"], 62.0);
  EXPECT_EQ(stats[1]["cpu_usage_percent"], 96.0);
  EXPECT_EQ(stats[1]["gpu_usage_percent"], 5.0);
  EXPECT_EQ(stats[2]["cpu_usage_percent"], 40.0);
  // The stall makes the second gap 1000 + 2500 + 100 ms; the graphics collapse from 62 % to 5 %
  // is classified first.
  EXPECT_EQ(stutters, (std::vector<bool>{false, true, false}));
  auto session = rig.call("stop_recording", Json::object());
  ASSERT_TRUE(session);
  // The 3600 ms gap is the second frame's time, and it is the one marked as a stutter.
  EXPECT_EQ((*session)["frames"][1]["frame_time_ms"], 3600u);
  EXPECT_EQ((*session)["frames"][1]["stutter_cause"], "gpu_stall");
}

TEST(SimMoving, BadSampleListsGiveClearErrors) {
  // The messages must name the problem: an empty sample list, the index of a bad sample, and an
  // output list with no text.
  EXPECT_NE(SimPlatform::from_json(Json::parse(R"({"system": []})")).error().find("no sample"), std::string::npos);
  EXPECT_NE(SimPlatform::from_json(Json::parse(R"({"system": [{}, {"cpu_usage_percent": "high"}]})"))
                .error()
                .find("\"system\"[1]"),
            std::string::npos);
  EXPECT_NE(SimPlatform::from_json(Json::parse(R"({"programs": {"nvidia-smi": [{"stdout": []}]}})"))
                .error()
                .find("lists no text"),
            std::string::npos);
}

}  // namespace
}  // namespace halvex::platform
