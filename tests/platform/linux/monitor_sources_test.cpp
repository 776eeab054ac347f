// The Linux answers from a fake /proc and /sys tree, and the real ones on this machine.
#include <gtest/gtest.h>

#include <filesystem>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "commands/monitor/realtime_stats.h"
#include "commands/monitor/top_processes.h"
#include "common/test_support.h"
#include "platform/linux/cpu_sources.h"
#include "platform/linux/linux_services.h"
#include "platform/wql.h"

namespace halvex::platform::linux_impl {
namespace {

using test::TempDir;
using test::write_text;

// Runs the answer of the first registered query whose namespace and text equal the arguments
// exactly, so namespace case must match the registration. A failed Result means either that no
// query covers the pair or that the answer itself failed; later tests use both as "refused".
Result<std::vector<WmiRow>> ask(std::string_view ns, std::string_view wql) {
  for (const auto& q : monitor_wmi_queries())
    if (q.ns == ns && q.wql == wql) return q.answer();
  return fail("not answered");
}

// While it lives, points every platform file read at a fresh temporary directory, and it resets to
// the real root when destroyed. A second FakeRoot made later re-points reads at its own empty
// directory.
struct FakeRoot {
  TempDir dir;
  FakeRoot() { set_fs_root_for_tests(dir.str()); }
  ~FakeRoot() { set_fs_root_for_tests(""); }
  // The path is relative to the fake root, such as "proc/cpuinfo", with no leading slash.
  void file(const std::string& rel, std::string_view text) { write_text(dir / rel, text); }
};

// Builds n processor blocks that all share physical id 0 and use core id i % 2. For n = 4 the core
// ids are 0, 1, 0, 1: four logical processors on two cores.
std::string cpuinfo(int n) {
  std::string text;
  for (int i = 0; i < n; ++i)
    text += "processor\t: " + std::to_string(i) + "\nmodel name\t: Fake CPU 9000\ncpu MHz\t\t: 2400.5\n" +
            "physical id\t: 0\ncore id\t\t: " + std::to_string(i % 2) + "\n\n";
  return text;
}

TEST(LinuxSources, ProcessorRowsAndClocks) {
  FakeRoot root;
  root.file("proc/cpuinfo", cpuinfo(4));
  auto rows = ask("ROOT\\CIMV2", wql::kProcessor);
  ASSERT_TRUE(rows) << rows.error();
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ(*(*rows)[0].get("Name").text(), "Fake CPU 9000");
  EXPECT_EQ((*rows)[0].get("NumberOfCores").as<uint32_t>(), 2u);  // hyper-threads share a core
  EXPECT_EQ((*rows)[0].get("NumberOfLogicalProcessors").as<uint32_t>(), 4u);
  EXPECT_TRUE((*rows)[0].get("MaxClockSpeed").absent());  // no cpufreq: left out, not guessed
  // With no cpufreq files the dedicated max-clock query fails rather than answering with empty
  // rows.
  EXPECT_FALSE(ask("ROOT\\CIMV2", wql::kMaxClockSpeed));
  // Only cpuinfo exists so far, and it gives the two distinct core ids 0 and 1.
  EXPECT_EQ(physical_core_count(), 2u);

  // Values are in kHz: base 3.6 GHz, maximum 5.1 GHz, CPUs 0 and 1 at 4 GHz, CPUs 2 and 3 at 5
  // GHz, and each CPU gets its own core id.
  for (int i = 0; i < 4; ++i) {
    std::string base = "sys/devices/system/cpu/cpu" + std::to_string(i) + "/";
    root.file(base + "cpufreq/base_frequency", "3600000\n");
    root.file(base + "cpufreq/cpuinfo_max_freq", "5100000\n");
    root.file(base + "cpufreq/scaling_cur_freq", i < 2 ? "4000000\n" : "5000000\n");
    root.file(base + "topology/physical_package_id", "0\n");
    root.file(base + "topology/core_id", std::to_string(i) + "\n");  // sysfs wins over cpuinfo
  }
  // cpuinfo still says two cores, but the sysfs core ids 0 to 3 are all distinct, so the count
  // becomes 4.
  EXPECT_EQ(physical_core_count(), 4u);
  auto max = ask("ROOT\\CIMV2", wql::kMaxClockSpeed);
  ASSERT_TRUE(max) << max.error();
  // 3600 MHz comes from base_frequency (3600000 kHz), not from cpuinfo_max_freq (5100000 kHz).
  EXPECT_EQ((*max)[0].get("MaxClockSpeed").as<uint32_t>(), 3600u);
  auto perf = ask("ROOT\\CIMV2", wql::kProcessorPerformance);
  ASSERT_TRUE(perf) << perf.error();
  // The mean current clock is (2 × 4000000 + 2 × 5000000) / 4 = 4500000 kHz, and 4500000 / 3600000
  // = 1.25, so 125 percent of base.
  EXPECT_EQ((*perf)[0].get("PercentProcessorPerformance").as<uint64_t>(), 125u);
  // What the sampler makes of the two answers: the current clock.
  EXPECT_EQ(monitor::clock_from_counters(*max, *perf), 4500u);
}

// card0 exposes a busy figure and used VRAM. card1 has only a vendor file. card0-DP-1 is a
// connector entry. The single engine row shows that neither of the last two adds a row.
TEST(LinuxSources, GraphicsFromDrmSysfs) {
  FakeRoot root;
  root.file("sys/class/drm/card0/device/gpu_busy_percent", "37\n");
  root.file("sys/class/drm/card0/device/mem_info_vram_used", "1073741824\n");
  root.file("sys/class/drm/card1/device/vendor", "0x8086\n");  // no load figure exposed
  root.file("sys/class/drm/card0-DP-1/status", "connected\n");
  auto engines = ask("ROOT\\CIMV2", wql::kGpuEngine);
  ASSERT_TRUE(engines);
  ASSERT_EQ(engines->size(), 1u);
  EXPECT_EQ(monitor::gpu_engine_load(*engines), 37.0f);
  auto mem = ask("ROOT\\CIMV2", wql::kGpuAdapterMemory);
  ASSERT_TRUE(mem);
  // 1073741824 bytes / 1048576 = 1024 MiB.
  EXPECT_EQ(monitor::dedicated_vram_mb(*mem), 1024u);
  EXPECT_FALSE(ask("ROOT\\CIMV2", wql::kVideoControllerMemory));  // not ours to answer

  // With no drm entries at all, the engine query succeeds with zero rows, unlike the clock query,
  // which fails outright.
  FakeRoot empty;
  auto none = ask("ROOT\\CIMV2", wql::kGpuEngine);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

TEST(LinuxSources, DriveTemperatureAsSelfMonitoringBytes) {
  FakeRoot root;
  // The sensor named k10temp is not a drive, so only the nvme sensor in hwmon3 can yield a row.
  root.file("sys/class/hwmon/hwmon0/name", "k10temp\n");
  root.file("sys/class/hwmon/hwmon0/temp1_input", "65000\n");
  root.file("sys/class/hwmon/hwmon3/name", "nvme\n");
  root.file("sys/class/hwmon/hwmon3/temp1_input", "41850\n");
  auto rows = ask("root\\wmi", wql::kFailurePredictData);
  ASSERT_TRUE(rows) << rows.error();
  ASSERT_EQ(rows->size(), 1u);
  // 41850 millidegrees is 41.85 °C, and the row carries whole degrees, so 42 comes back.
  EXPECT_EQ(monitor::smart_temperature(*rows), 42.0f);

  FakeRoot no_drive;
  no_drive.file("sys/class/hwmon/hwmon0/name", "k10temp\n");
  // With only a non-drive sensor present, the query fails rather than returning an empty list.
  EXPECT_FALSE(ask("root\\wmi", wql::kFailurePredictData));
}

TEST(LinuxSources, SwapAsPageFile) {
  FakeRoot root;
  // Sizes in /proc/swaps are KiB. The header line gives no row, and each entry gives one row in
  // file order.
  root.file("proc/swaps",
            "Filename\t\t\t\tType\t\tSize\t\tUsed\t\tPriority\n"
            "/swapfile                               file\t\t2097148\t\t10240\t\t-2\n"
            "/dev/nvme0n1p3                          partition\t1048576\t\t0\t\t-3\n");
  auto rows = ask("ROOT\\CIMV2", wql::kPageFileUsage);
  ASSERT_TRUE(rows) << rows.error();
  ASSERT_EQ(rows->size(), 2u);
  // 2097148 KiB / 1024 = 2047.99, truncated to 2047 MiB. Used is 10240 KiB, or 10 MiB.
  EXPECT_EQ((*rows)[0].get("AllocatedBaseSize").as<uint32_t>(), 2047u);
  EXPECT_EQ((*rows)[0].get("CurrentUsage").as<uint32_t>(), 10u);
  EXPECT_EQ((*rows)[1].get("AllocatedBaseSize").as<uint32_t>(), 1024u);
}

TEST(LinuxSources, DiskRatesCountWholeDisksOverTheInterval) {
  FakeRoot root;
  // vda is a whole disk with a device model. loop0 has size 0, and vda1 repeats vda's sector
  // counts. Counting either of them would push the rates far past the bounds below.
  root.file("sys/block/vda/device/model", "x");
  root.file("sys/block/loop0/size", "0");
  // Rewrites /proc/diskstats with cumulative counters. After the device name, the third field is
  // sectors read and the seventh is sectors written. Sectors are 512 bytes, so 2048 sectors make 1
  // MiB.
  auto diskstats = [&](uint64_t read_sectors, uint64_t written_sectors) {
    root.file("proc/diskstats",
              "   7       0 loop0 9 0 999999 0 0 0 999999 0 0 0 0 0 0 0 0 0 0\n"
              " 253       0 vda 100 0 " +
                  std::to_string(read_sectors) + " 50 20 0 " + std::to_string(written_sectors) +
                  " 10 0 60 60 0 0 0 0 0 0\n"
                  " 253       1 vda1 90 0 " +
                  std::to_string(read_sectors) + " 40 20 0 " + std::to_string(written_sectors) +
                  " 10 0 50 50 0 0 0 0 0 0\n");
  };
  diskstats(1000, 1000);
  auto first = ask("ROOT\\CIMV2", wql::kLogicalDiskRate);  // no earlier reading: a fresh short window, nothing moved
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ((*first)[0].get("DiskReadBytesPersec").as<uint64_t>(), 0u);
  // t0 is taken before the counters move, so the elapsed time measured later is at least the real
  // window between readings.
  auto t0 = std::chrono::steady_clock::now();
  diskstats(1000 + 2048 * 10, 1000 + 2048);  // 10 MiB read, 1 MiB written
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  auto second = ask("ROOT\\CIMV2", wql::kLogicalDiskRate);
  double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  ASSERT_TRUE(second) << second.error();
  auto read = *(*second)[0].get("DiskReadBytesPersec").as<uint64_t>();
  auto written = *(*second)[0].get("DiskWriteBytesPersec").as<uint64_t>();
  // 10 MiB over at least the 250 ms slept and at most the whole time since the first reading.
  EXPECT_LE(read, 10.0 * 1048576 / 0.25);
  // The extra 0.2 s allows for time spent inside the second query after its counters were read.
  EXPECT_GE(read, 10.0 * 1048576 / (elapsed + 0.2));
  // The read-to-write ratio of 10 MiB to 1 MiB does not depend on timing, so it can be checked
  // tightly.
  EXPECT_NEAR(static_cast<double>(read) / static_cast<double>(written), 10.0, 0.01);
}

// Returns the CPU time this whole process has used, in seconds, from CLOCK_PROCESS_CPUTIME_ID.
double process_cpu_secs() {
  timespec ts{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

TEST(LinuxMonitor, RealProcessesMemoryAndProcessors) {
  auto mon = make_system_monitor();
  // The first CPU and memory refreshes give later refreshes a reading to compare against.
  mon->refresh_cpu();
  mon->refresh_memory();
  double cpu0 = process_cpu_secs();
  auto wall0 = std::chrono::steady_clock::now();
  // This refresh opens the measured window and the one at 177 closes it. Each process's
  // cpu_percent comes from the difference between the two.
  mon->refresh_processes();
  // The busy loop writes to a volatile so that it cannot be removed, and it keeps one processor
  // busy for 400 ms of wall time.
  volatile uint64_t x = 1;
  while (std::chrono::steady_clock::now() < wall0 + std::chrono::milliseconds(400)) x = x * 6364136223846793005ull + 1;
  mon->refresh_processes();
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
  // What this process really used over the window, in percent of one processor (the machine is shared).
  double used = (process_cpu_secs() - cpu0) / wall * 100.0;
  // A second CPU refresh after the window, so overall usage is computed over two readings.
  mon->refresh_cpu();

  auto mem = mon->memory();
  EXPECT_GT(mem.total_bytes, 0u);
  EXPECT_LE(mem.available_bytes, mem.total_bytes);
  auto cpus = mon->cpus();
  ASSERT_FALSE(cpus.empty());
  // There is one entry per online processor, as sysconf reports them.
  EXPECT_EQ(cpus.size(), static_cast<size_t>(::sysconf(_SC_NPROCESSORS_ONLN)));
  EXPECT_GE(mon->physical_cores().value_or(1), 1u);
  EXPECT_GE(mon->cpu_usage_percent(), 0.0f);
  EXPECT_LE(mon->cpu_usage_percent(), 100.0f);

  const ProcessFigures* self = nullptr;
  auto procs = mon->processes();
  for (const auto& p : procs)
    if (p.pid == static_cast<uint32_t>(::getpid())) self = &p;
  ASSERT_NE(self, nullptr);
  // This executable's name is longer than the kernel's 15-byte process name.
  auto exe = std::filesystem::read_symlink("/proc/self/exe").filename().string();
  ASSERT_GT(exe.size(), 15u);
  // The name comes from the executable link, not from the truncated kernel name.
  EXPECT_EQ(self->name, exe);
  EXPECT_GT(self->rss_bytes, 1u << 20);
  EXPECT_NEAR(self->cpu_percent, used, 15.0);  // clock ticks are 10 ms: a few percent of 400 ms
  EXPECT_GT(self->cpu_percent, 10.0f);
  EXPECT_GT(procs.size(), 1u);
}

// Counts the entries in /proc/self/fd, which is this process's open descriptors.
size_t open_files() {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

bool lists(const SystemMonitor& mon, pid_t pid) {
  for (const auto& p : mon.processes())
    if (p.pid == static_cast<uint32_t>(pid)) return true;
  return false;
}

// Scans keep each process's `stat` open for the next one: a process that ended in between drops
// out. A monitor that is gone leaves its files to the next one (one set, never one per monitor),
// and the next one computes no usage from the figures of the last.
TEST(LinuxMonitor, EndedProcessesDropOutAndFilesPassToTheNextMonitor) {
  // The child sleeps in pause() until it is killed. Only the parent goes on past this block.
  pid_t child = ::fork();
  if (child == 0) {
    for (;;) ::pause();
  }
  ASSERT_GT(child, 0);
  auto mon = make_system_monitor();
  mon->refresh_processes();
  EXPECT_TRUE(lists(*mon, child));
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  // The child has been killed and reaped, so its stat file is gone and this scan must drop it.
  mon->refresh_processes();
  EXPECT_FALSE(lists(*mon, child));
  EXPECT_TRUE(lists(*mon, ::getpid()));
  // The size of the process list sets how many extra open files the later checks tolerate.
  size_t procs = mon->processes().size();
  mon.reset();
  // Taken after the monitor is destroyed: this count includes the files it left behind.
  size_t parked = open_files();

  // Each round makes and destroys its own monitor, so files must pass from one monitor to the next
  // three times without piling up.
  for (int round = 0; round < 3; ++round) {
    auto next = make_system_monitor();
    // The burn gives processes CPU time to show, should a new monitor wrongly compare against the
    // last monitor's figures.
    volatile uint64_t x = 1;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    while (std::chrono::steady_clock::now() < until) x = x * 6364136223846793005ull + 1;
    next->refresh_processes();
    // Opening every `stat` again would double the open files; taking the parked ones over does not.
    EXPECT_LT(open_files(), parked + procs / 2) << "round " << round;
    // A new monitor's first scan has no earlier reading of its own, so every process shows zero.
    for (const auto& p : next->processes()) EXPECT_EQ(p.cpu_percent, 0.0f) << p.pid;
  }
  // `next` has been destroyed by now, yet the open files still stay near the parked count.
  EXPECT_LT(open_files(), parked + procs / 2);
}

TEST(LinuxMonitor, CommandsAnswerCompleteRecordsOnThisMachine) {
  // Runs the built program as a separate process on the real machine and parses its JSON output.
  auto stats = test::run_halvex({"--platform", "linux", "call", "get_realtime_stats", "{}"});
  ASSERT_EQ(stats.exit_code, 0) << stats.err;
  auto s = monitor::RealtimeStats::from_json(Json::parse(stats.out));
  EXPECT_GT(s.ram_total_mb, 0u);
  EXPECT_GT(s.cpu_freq_mhz, 0u);
  EXPECT_GE(s.cpu_usage_percent, 0.0f);
  EXPECT_GE(s.disk_read_mbps, 0.0f);
  EXPECT_GT(s.timestamp_ms, 1700000000000u);

  auto top = test::run_halvex({"--platform", "linux", "call", "get_top_processes", "{}"});
  ASSERT_EQ(top.exit_code, 0) << top.err;
  Json list = Json::parse(top.out);
  ASSERT_FALSE(list.empty());
  // Each listed process must parse as a record with cpu_pct within 0 to 100.
  for (const auto& p : list) {
    auto info = monitor::ProcessInfo::from_json(p);
    EXPECT_GE(info.cpu_pct, 0.0f);
    EXPECT_LE(info.cpu_pct, 100.0f);
  }
}

}  // namespace
}  // namespace halvex::platform::linux_impl
