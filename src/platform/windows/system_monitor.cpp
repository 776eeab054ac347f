// Processor, memory and process figures: GetSystemTimes for the total load, the processor
// descriptions the system keeps in the registry, GlobalMemoryStatusEx, and Toolhelp with the
// process times for per-process load.
#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <chrono>
#include <map>

#include "platform/windows/windows_services.h"

namespace halvex::platform::windows_impl {

namespace {

// Joins the two 32-bit halves into one count of 100 ns intervals.
uint64_t ticks(const FILETIME& t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

// Strips spaces and tabs at both ends; text made only of them becomes empty, so " abc\t" gives
// "abc".
std::string trimmed(std::string s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

uint32_t logical_count() {
  // ALL_PROCESSOR_GROUPS counts processors in every group; the native system info is a fallback
  // when that count is zero.
  DWORD n = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
  if (n == 0) {
    SYSTEM_INFO si;
    GetNativeSystemInfo(&si);
    n = si.dwNumberOfProcessors;
  }
  return n;
}

// Each processor's description is read on its own: a missing key leaves the defaults, and a
// missing or unreadable value leaves just that field unset.
LogicalCpu describe_cpu(uint32_t index) {
  LogicalCpu cpu;
  auto key = registry_open(
      Hive::LocalMachine, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\" + std::to_string(index), RegAccess::Read);
  if (!key) return cpu;
  if (auto v = (*key)->read("ProcessorNameString"))
    if (auto text = reg_text(*v)) cpu.brand = trimmed(*text);
  if (auto v = (*key)->read("~MHz"))
    if (auto mhz = reg_dword(*v)) cpu.mhz = *mhz;
  return cpu;
}

class WinMonitor final : public SystemMonitor {
 public:
  void refresh_cpu() override {
    uint32_t n = logical_count();
    cpus_.clear();
    for (uint32_t i = 0; i < n; ++i) cpus_.push_back(describe_cpu(i));

    FILETIME idle, kernel, user;
    if (!GetSystemTimes(&idle, &kernel, &user)) return;
    // Kernel time includes idle time.
    Times now{ticks(idle), ticks(kernel) + ticks(user)};
    // The first call only records a baseline, so usage_ stays 0 until a second call; a total that
    // has not grown leaves the previous figure.
    if (last_ && now.total > last_->total) {
      // With 300 idle ticks out of 1000 elapsed, busy is 0.7 and usage 70%.
      double busy = 1.0 - static_cast<double>(now.idle - last_->idle) / static_cast<double>(now.total - last_->total);
      usage_ = static_cast<float>(std::clamp(busy * 100.0, 0.0, 100.0));
    }
    last_ = now;
  }

  void refresh_memory() override {
    MEMORYSTATUSEX m{};
    m.dwLength = sizeof m;
    if (!GlobalMemoryStatusEx(&m)) return;
    memory_.total_bytes = m.ullTotalPhys;
    memory_.available_bytes = m.ullAvailPhys;
    // The commit limit is physical memory plus the page files.
    uint64_t commit_total = m.ullTotalPageFile, commit_free = m.ullAvailPageFile;
    // With 16 GiB physical and a 24 GiB commit limit, swap total is 8 GiB.
    memory_.swap_total_bytes = commit_total > m.ullTotalPhys ? commit_total - m.ullTotalPhys : 0;
    uint64_t commit_used = commit_total - std::min(commit_free, commit_total);
    uint64_t phys_used = m.ullTotalPhys - m.ullAvailPhys;
    // With 18 GiB committed and 12 GiB of physical memory in use, swap used is 6 GiB, capped at
    // the swap total.
    memory_.swap_used_bytes = std::min(commit_used > phys_used ? commit_used - phys_used : 0, memory_.swap_total_bytes);
  }

  void refresh_processes() override {
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE) return;
    auto now = std::chrono::steady_clock::now();
    // Stays 0 on the first scan, which leaves every cpu_percent at its default.
    double window_ticks = 0;  // 100 ns units
    if (last_scan_) window_ticks = std::chrono::duration<double>(now - *last_scan_).count() * 1e7;

    std::map<uint32_t, Sample> samples;
    std::vector<ProcessFigures> list;
    PROCESSENTRY32W e{};
    e.dwSize = sizeof e;
    for (BOOL ok = Process32FirstW(snap, &e); ok; ok = Process32NextW(snap, &e)) {
      ProcessFigures p;
      p.pid = e.th32ProcessID;
      p.name = narrow(e.szExeFile);
      // A process that cannot be opened is still listed, with only its id and name.
      if (HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, e.th32ProcessID)) {
        FILETIME created, exited, kernel, user;
        if (GetProcessTimes(h, &created, &exited, &kernel, &user)) {
          Sample s{ticks(created), ticks(kernel) + ticks(user)};
          auto prev = samples_.find(p.pid);
          // A reused id is a different process: it starts a new window.
          if (prev != samples_.end() && prev->second.created == s.created && window_ticks > 0 &&
              s.cpu >= prev->second.cpu)
            p.cpu_percent = static_cast<float>(static_cast<double>(s.cpu - prev->second.cpu) / window_ticks * 100.0);
          samples[p.pid] = s;
        }
        PROCESS_MEMORY_COUNTERS pmc{};
        if (GetProcessMemoryInfo(h, &pmc, sizeof pmc)) p.rss_bytes = pmc.WorkingSetSize;
        CloseHandle(h);
      }
      list.push_back(std::move(p));
    }
    CloseHandle(snap);
    // The map is rebuilt each scan, so processes that have exited drop out of the next comparison.
    samples_ = std::move(samples);
    processes_ = std::move(list);
    last_scan_ = now;
  }

  std::vector<LogicalCpu> cpus() const override { return cpus_; }
  float cpu_usage_percent() const override { return usage_; }
  MemoryFigures memory() const override { return memory_; }
  std::vector<ProcessFigures> processes() const override { return processes_; }

  std::optional<uint32_t> physical_cores() const override {
    // Every relationship kind, across all processor groups; the core records are counted.
    DWORD bytes = 0;
    GetLogicalProcessorInformationEx(RelationAll, nullptr, &bytes);
    // The first call only reports the buffer size the records need.
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || bytes == 0) return std::nullopt;
    std::vector<char> buf(bytes);
    auto* first = reinterpret_cast<SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX*>(buf.data());
    if (!GetLogicalProcessorInformationEx(RelationAll, first, &bytes)) return std::nullopt;
    uint32_t cores = 0;
    // The guard keeps the Relationship and Size fields of each record inside the buffer; records
    // differ in size, so each one's Size gives the next offset.
    for (DWORD off = 0; off + sizeof(DWORD) * 2 <= bytes;) {
      auto* rec = reinterpret_cast<SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX*>(buf.data() + off);
      // A zero-sized record would never advance the offset, so the walk stops there.
      if (rec->Size == 0) break;
      if (rec->Relationship == RelationProcessorCore) ++cores;
      off += rec->Size;
    }
    return cores;
  }

 private:
  struct Times {
    uint64_t idle;
    uint64_t total;
  };
  struct Sample {
    uint64_t created;
    uint64_t cpu;
  };
  std::vector<LogicalCpu> cpus_;
  // The previous system times, empty until the first successful refresh_cpu.
  std::optional<Times> last_;
  float usage_ = 0;
  MemoryFigures memory_;
  // The previous scan's creation time and processor time per process id.
  std::map<uint32_t, Sample> samples_;
  std::optional<std::chrono::steady_clock::time_point> last_scan_;
  std::vector<ProcessFigures> processes_;
};

}  // namespace

std::unique_ptr<SystemMonitor> make_system_monitor() { return std::make_unique<WinMonitor>(); }

}  // namespace halvex::platform::windows_impl
