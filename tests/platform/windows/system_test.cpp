/*
 * Checks the Windows platform against the live system: processor and memory figures, per-process
 * load, environment variables, the clock and atomic file replacement. Processor usage and process
 * load are measured over the interval between two refreshes, so each such test refreshes, keeps
 * one thread busy, and refreshes again before reading. Wine shortcomings are logged through
 * wine_gap and fail only on Windows.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

#include "common/test_support.h"
#include "lib/files.h"
#include "platform/windows/windows_platform.h"
#include "wine_support.h"

namespace halvex::platform {
namespace {

// Busy-waits instead of sleeping, so the thread really uses processor time. The volatile counter
// keeps the compiler from removing the loop.
void spin_for(std::chrono::milliseconds d) {
  auto end = std::chrono::steady_clock::now() + d;
  volatile uint64_t x = 0;
  while (std::chrono::steady_clock::now() < end) x = x + 1;
}

TEST(SystemMonitor, ProcessorsMemoryAndCores) {
  WindowsPlatform p;
  auto m = p.system_monitor();
  // The first refresh_cpu opens the measuring window and the second, after 150 ms of spinning,
  // closes it.
  m->refresh_cpu();
  m->refresh_memory();
  spin_for(std::chrono::milliseconds(150));
  m->refresh_cpu();

  auto cpus = m->cpus();
  // One entry per active logical processor, counted across all processor groups.
  ASSERT_EQ(cpus.size(), GetActiveProcessorCount(ALL_PROCESSOR_GROUPS));
  ASSERT_FALSE(cpus[0].brand.empty());
  EXPECT_NE(cpus[0].brand.front(), ' ');  // the padding of the processor's brand string is trimmed
  EXPECT_NE(cpus[0].brand.back(), ' ');
  if (cpus[0].mhz == 0 && !test::wine_gap("~MHz of processor 0 is missing")) ADD_FAILURE() << "no MHz";

  float usage = m->cpu_usage_percent();
  EXPECT_GE(usage, 0.0f);
  EXPECT_LE(usage, 100.0f);
  EXPECT_GT(usage, 0.0f) << "a spinning thread during the window shows as load";

  auto mem = m->memory();
  EXPECT_GT(mem.total_bytes, 0u);
  EXPECT_GT(mem.available_bytes, 0u);
  EXPECT_LE(mem.available_bytes, mem.total_bytes);
  EXPECT_LE(mem.swap_used_bytes, mem.swap_total_bytes);

  auto cores = m->physical_cores();
  ASSERT_TRUE(cores.has_value());
  EXPECT_GE(*cores, 1u);
  // Physical cores lie between 1 and the number of logical processors.
  EXPECT_LE(*cores, cpus.size());
}

TEST(SystemMonitor, ProcessLoadIsMeasuredOverTheWindowInOneProcessorsPercent) {
  WindowsPlatform p;
  auto m = p.system_monitor();
  m->refresh_processes();
  auto first = m->processes();
  const auto pid = GetCurrentProcessId();
  auto self_in = [&](const std::vector<ProcessFigures>& list) -> const ProcessFigures* {
    for (const auto& f : list)
      if (f.pid == pid) return &f;
    return nullptr;
  };
  ASSERT_NE(self_in(first), nullptr);
  // After a single refresh there is no earlier sample, so every load reads 0.
  EXPECT_EQ(self_in(first)->cpu_percent, 0.0f) << "no window yet";

  spin_for(std::chrono::milliseconds(300));
  m->refresh_processes();
  auto second = m->processes();
  const auto* me = self_in(second);
  ASSERT_NE(me, nullptr);
  EXPECT_EQ(me->name, path_text(path_from_utf8(test::own_exe_path()).filename()));
  EXPECT_GT(me->rss_bytes, 1u << 20);
  // One busy thread: close to 100 % of one processor, never the share of all of them.
  EXPECT_GT(me->cpu_percent, 20.0f);
  // Load is a percentage of one processor, so the ceiling is 100 times the processor count. The
  // extra processor and 10 points leave room for measuring noise.
  EXPECT_LT(me->cpu_percent, 100.0f * static_cast<float>(m->cpus().size() + 1) + 10.0f);
}

TEST(Environment, ReadsUtf16ValuesAsUtf8) {
  WindowsPlatform p;
  SetEnvironmentVariableW(L"HALVEX_TEST_VAR", L"C:\\Пользователи\\✓");
  EXPECT_EQ(p.env("HALVEX_TEST_VAR"), "C:\\Пользователи\\✓");
  EXPECT_EQ(p.env("halvex_test_var"), "C:\\Пользователи\\✓");  // names ignore case on Windows
  // An empty value still counts as set and reads as "", not as absent.
  SetEnvironmentVariableW(L"HALVEX_TEST_VAR", L"");
  EXPECT_EQ(p.env("HALVEX_TEST_VAR"), "");
  // A lone surrogate is not text: the variable counts as not set.
  const wchar_t broken[] = {L'a', static_cast<wchar_t>(0xD800), L'b', 0};
  SetEnvironmentVariableW(L"HALVEX_TEST_VAR", broken);
  EXPECT_EQ(p.env("HALVEX_TEST_VAR"), std::nullopt);
  SetEnvironmentVariableW(L"HALVEX_TEST_VAR", nullptr);
  EXPECT_EQ(p.env("HALVEX_TEST_VAR"), std::nullopt);
  // An empty name and a name containing '=' cannot name a variable, so both read as absent.
  EXPECT_EQ(p.env(""), std::nullopt);
  EXPECT_EQ(p.env("A=B"), std::nullopt);

  std::wstring long_value(5000, L'x');
  SetEnvironmentVariableW(L"HALVEX_TEST_VAR", long_value.c_str());
  EXPECT_EQ(p.env("HALVEX_TEST_VAR"), std::string(5000, 'x'));
  SetEnvironmentVariableW(L"HALVEX_TEST_VAR", nullptr);

  EXPECT_TRUE(p.env("APPDATA").has_value());
}

TEST(Clock, WallTimeAndSleeps) {
  WindowsPlatform p;
  auto now = p.now_ms();
  // std::time gives whole seconds, so now_ms is compared with it in milliseconds within a 2 s
  // margin.
  auto sys = static_cast<uint64_t>(std::time(nullptr)) * 1000;
  EXPECT_LT(now > sys ? now - sys : sys - now, 2000u);
  EXPECT_EQ(p.now_secs(), p.now_ms() / 1000);
  auto t0 = std::chrono::steady_clock::now();
  p.sleep_ms(50);
  // 49 ms leaves 1 ms of slack for timer rounding.
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(49));
}

// The atomic replacement and path text on Windows names.
TEST(Files, ReplacesAtomicallyUnderWideNames) {
  test::TempDir dir;
  auto target = dir / path_from_utf8("autoexec — Профиль.cfg");
  ASSERT_TRUE(write_file_atomic(target, "old"));
  ASSERT_TRUE(write_file_atomic(target, "new\ncontent"));
  EXPECT_EQ(*read_file(target), "new\ncontent");
  size_t entries = 0;
  // Exactly one entry means the temporary file used for the replacement was renamed or removed.
  for (auto& e : fs::directory_iterator(dir.path())) ++entries, (void)e;
  EXPECT_EQ(entries, 1u) << "no temporary file is left behind";
  EXPECT_EQ(path_text(target.filename()), "autoexec — Профиль.cfg");

  // A name with a lone surrogate still replaces and prints with U+FFFD.
  std::wstring odd = L"x";
  odd.push_back(static_cast<wchar_t>(0xDC00));
  odd += L".cfg";
  auto odd_written = write_file_atomic(dir / fs::path(odd), "z");
  if (!odd_written && !test::wine_gap("a file name with a lone surrogate cannot be created: " + odd_written.error()))
    ADD_FAILURE() << odd_written.error();
  // U+FFFD is encoded in UTF-8 as EF BF BD, which replaces the lone surrogate in the printed name.
  EXPECT_EQ(path_text(fs::path(odd)), "x\xEF\xBF\xBD.cfg");

  // Two missing parent folders must make the write fail with the system code in the message, not
  // create them.
  auto missing_dir = dir / "no" / "such" / "file.cfg";
  auto failed = write_file_atomic(missing_dir, "x");
  ASSERT_FALSE(failed.has_value());
  EXPECT_NE(failed.error().find("(os error 3)"), std::string::npos) << failed.error();
}

}  // namespace
}  // namespace halvex::platform
