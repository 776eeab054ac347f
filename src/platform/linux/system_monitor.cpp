// Processor, memory and process figures from /proc and /sys.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <mutex>
#include <utility>

#include "platform/linux/cpu_sources.h"
#include "platform/linux/linux_services.h"

namespace halvex::platform::linux_impl {

namespace {

using Clock = std::chrono::steady_clock;

// Reads a pseudo-file relative to an open folder into a fixed buffer; returns the length or -1.
ssize_t read_at(int dirfd, const char* name, char* buf, size_t cap) {
  int fd = ::openat(dirfd, name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  ssize_t total = 0;
  while (static_cast<size_t>(total) < cap) {
    ssize_t n = ::read(fd, buf + total, cap - static_cast<size_t>(total));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    total += n;
  }
  ::close(fd);
  return total;
}

// A process's `stat` line (a few hundred bytes) comes whole from one read: no second read to see
// the end of the file. Read again at offset 0, an open `stat` file gives the figures of that moment.
ssize_t read_stat(int fd, char* buf, size_t cap) {
  ssize_t n;
  do n = ::pread(fd, buf, cap, 0);
  while (n < 0 && errno == EINTR);
  return n;
}

// How many `stat` files a monitor keeps open between scans: a quarter of the descriptors the
// process may open, so the rest of the program never runs short.
size_t stat_file_budget() {
  rlimit lim{};
  if (::getrlimit(RLIMIT_NOFILE, &lim) != 0) return 0;
  if (lim.rlim_cur == RLIM_INFINITY) return 16384;
  return std::min<size_t>(static_cast<size_t>(lim.rlim_cur / 4), 16384);
}

// Skips `n` blank-separated fields.
const char* skip_fields(const char* p, const char* end, int n) {
  while (n-- > 0 && p < end) {
    while (p < end && *p == ' ') ++p;
    while (p < end && *p != ' ') ++p;
  }
  while (p < end && *p == ' ') ++p;
  return p;
}

const char* parse_u64(const char* p, const char* end, uint64_t& v) {
  while (p < end && *p == ' ') ++p;
  v = 0;
  auto r = std::from_chars(p, end, v);
  return r.ptr;
}

// The record getdents64 fills (the C library declares none for the raw call).
struct Dirent64 {
  uint64_t d_ino;
  int64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[];
};

struct CpuTimes {
  uint64_t idle = 0;
  uint64_t total = 0;
};

// The aggregate "cpu" line of /proc/stat.
std::optional<CpuTimes> read_cpu_times() {
  char buf[512];
  int fd = ::open(sys_path("/proc/stat").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  ssize_t n = ::read(fd, buf, sizeof buf - 1);
  ::close(fd);
  if (n <= 4 || std::strncmp(buf, "cpu ", 4) != 0) return std::nullopt;
  const char* p = buf + 4;
  const char* end = buf + n;
  const char* eol = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
  if (eol) end = eol;
  // user nice system idle iowait irq softirq steal (guest time is already inside user/nice)
  uint64_t f[8] = {};
  for (int i = 0; i < 8 && p < end; ++i) p = parse_u64(p, end, f[i]);
  CpuTimes t;
  t.idle = f[3] + f[4];
  for (uint64_t x : f) t.total += x;
  return t;
}

MemoryFigures read_meminfo() {
  MemoryFigures m;
  std::string text;
  if (!read_small_file(sys_path("/proc/meminfo"), text)) return m;
  uint64_t swap_free = 0;
  bool have_available = false;
  uint64_t mem_free = 0, buffers = 0, cached = 0;
  std::string_view rest = text;
  while (!rest.empty()) {
    auto nl = rest.find('\n');
    auto line = rest.substr(0, nl);
    rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
    auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    auto key = line.substr(0, colon);
    uint64_t kib = 0;
    parse_u64(line.data() + colon + 1, line.data() + line.size(), kib);
    uint64_t bytes = kib * 1024;
    if (key == "MemTotal") m.total_bytes = bytes;
    else if (key == "MemAvailable") m.available_bytes = bytes, have_available = true;
    else if (key == "MemFree") mem_free = bytes;
    else if (key == "Buffers") buffers = bytes;
    else if (key == "Cached") cached = bytes;
    else if (key == "SwapTotal") m.swap_total_bytes = bytes;
    else if (key == "SwapFree") swap_free = bytes;
  }
  // Kernels before 3.14 have no MemAvailable; free + buffers + page cache is the old estimate.
  if (!have_available) m.available_bytes = std::min(m.total_bytes, mem_free + buffers + cached);
  m.swap_used_bytes = m.swap_total_bytes > swap_free ? m.swap_total_bytes - swap_free : 0;
  return m;
}

struct ProcSample {
  uint32_t pid = 0;
  std::string name;
  uint64_t start_ticks = 0;  // tells a reused pid apart
  uint64_t cpu_ticks = 0;
  uint64_t rss_bytes = 0;
  int stat_fd = -1;  // this process's `stat`, kept open for the next scan where the budget allows
};

// The open files of the last monitor that scanned processes: /proc, its listing buffer and each
// process's `stat`. A process list is taken by a fresh monitor each time (two scans 200 ms apart),
// so without this every call would open and close every `stat` file once more. Only handles are
// handed on, never figures: a fresh monitor still computes no usage before its own second scan.
struct ParkedScanFiles {
  int proc_fd = -1;
  std::vector<char> dents;
  std::vector<ProcSample> samples;  // ordered by pid; names, start times and open `stat` files
  size_t kept = 0;
};

std::mutex g_parked_mutex;
// Never destroyed: a worker may still finish a scan while the program exits.
ParkedScanFiles& g_parked = *new ParkedScanFiles;

void close_parked(ParkedScanFiles& p) {
  if (p.proc_fd >= 0) ::close(p.proc_fd);
  for (auto& s : p.samples)
    if (s.stat_fd >= 0) ::close(s.stat_fd);
  p = {};
}

class ProcMonitor final : public SystemMonitor {
 public:
  ProcMonitor()
      : ticks_per_sec_(static_cast<double>(::sysconf(_SC_CLK_TCK))),
        page_size_(::sysconf(_SC_PAGESIZE)),
        stat_budget_(stat_file_budget()) {}
  ~ProcMonitor() override {
    close_stat_files(next_);
    if (proc_fd_ < 0 && samples_.empty()) return;
    ParkedScanFiles mine{proc_fd_, std::move(dents_), std::move(samples_), kept_};
    std::lock_guard lock(g_parked_mutex);
    close_parked(g_parked);  // an older set, parked while this monitor ran
    g_parked = std::move(mine);
  }
  ProcMonitor(const ProcMonitor&) = delete;
  ProcMonitor& operator=(const ProcMonitor&) = delete;

  void refresh_cpu() override {
    auto t = read_cpu_times();
    if (t && prev_cpu_ && t->total > prev_cpu_->total) {
      double dt = static_cast<double>(t->total - prev_cpu_->total);
      double di = t->idle >= prev_cpu_->idle ? static_cast<double>(t->idle - prev_cpu_->idle) : 0.0;
      usage_ = static_cast<float>(std::clamp((1.0 - di / dt) * 100.0, 0.0, 100.0));
    }
    if (t) prev_cpu_ = t;
    freq_fresh_ = false;
  }

  void refresh_memory() override { memory_ = read_meminfo(); }

  // One pass over /proc: the folder stays open between scans and is read with getdents64 into a
  // buffer kept with it; each process's `stat` is read with one pread of the file kept open since
  // the last scan (opened only for a process new since then), parsed in place. The previous scan
  // is a vector ordered by pid (the order /proc lists them in), so matching a process with its
  // last figures needs neither hashing nor allocation.
  void refresh_processes() override {
    if (!have_procs_ && proc_fd_ < 0) adopt_parked();
    auto now = Clock::now();
    double window = have_procs_ ? std::chrono::duration<double>(now - procs_at_).count() : 0.0;
    next_.clear();
    processes_.clear();
    if (proc_fd_ < 0) proc_fd_ = ::open(sys_path("/proc").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (proc_fd_ >= 0 && ::lseek(proc_fd_, 0, SEEK_SET) == 0) {
      if (dents_.empty()) dents_.resize(64 * 1024);
      char stat[1024];
      bool ordered = true;
      for (;;) {
        long n = ::syscall(SYS_getdents64, proc_fd_, dents_.data(), dents_.size());
        if (n <= 0) break;
        for (long off = 0; off < n;) {
          const auto* d = reinterpret_cast<const Dirent64*>(dents_.data() + off);
          off += d->d_reclen;
          const char* name = d->d_name;
          if (*name < '1' || *name > '9') continue;
          uint32_t pid = 0;
          size_t len = std::strlen(name);
          auto r = std::from_chars(name, name + len, pid);
          if (r.ec != std::errc() || r.ptr != name + len) continue;
          char rel[24];
          std::memcpy(rel, name, len);
          std::memcpy(rel + len, "/stat", 6);
          // The last scan's file of this pid is read again in place: one call instead of three, and
          // no path lookup. It belongs to that process only: once it has ended the read fails, and
          // a new process under the same pid is opened afresh.
          ProcSample* prev = previous(pid);
          int fd = prev ? std::exchange(prev->stat_fd, -1) : -1;
          ssize_t got = fd >= 0 ? read_stat(fd, stat, sizeof stat) : -1;
          if (fd >= 0 && got <= 0) {
            ::close(fd);
            --kept_;
            fd = -1;
          }
          if (fd < 0) {
            fd = ::openat(proc_fd_, rel, O_RDONLY | O_CLOEXEC);
            if (fd < 0) continue;  // gone meanwhile
            got = read_stat(fd, stat, sizeof stat);
            if (got > 0 && kept_ < stat_budget_) {
              ++kept_;
            } else {
              ::close(fd);
              fd = -1;
            }
            if (got <= 0) continue;
          }
          ProcSample& s = next_.emplace_back();
          s.pid = pid;
          s.stat_fd = fd;
          if (!parse_stat(stat, static_cast<size_t>(got), s)) {
            close_stat_file(s);
            next_.pop_back();
            continue;
          }
          if (next_.size() > 1 && next_[next_.size() - 2].pid > pid) ordered = false;
          bool known = prev && prev->start_ticks == s.start_ticks;
          // The kernel keeps only 15 bytes of the name; the command line has the whole one.
          if (known) s.name.swap(prev->name);  // the last scan is dropped after this one
          else if (s.name.size() == 15) s.name = full_name(proc_fd_, pid, s.name);
          ProcessFigures& f = processes_.emplace_back();
          f.pid = pid;
          f.name = s.name;
          f.rss_bytes = s.rss_bytes;
          if (known && window > 0 && s.cpu_ticks >= prev->cpu_ticks)
            f.cpu_percent = static_cast<float>(static_cast<double>(s.cpu_ticks - prev->cpu_ticks) / ticks_per_sec_ /
                                               window * 100.0);
        }
      }
      if (!ordered) std::sort(next_.begin(), next_.end(), [](const auto& a, const auto& b) { return a.pid < b.pid; });
    }
    close_stat_files(samples_);  // processes that have ended since
    std::swap(samples_, next_);
    procs_at_ = now;
    have_procs_ = true;
  }

  std::vector<LogicalCpu> cpus() const override {
    const auto& entries = cpuinfo_once();
    if (!freq_fresh_) {
      mhz_.assign(entries.size(), 0);
      bool cpufreq = true;
      for (size_t i = 0; i < entries.size() && cpufreq; ++i) {
        auto cur = cpufreq_current_mhz(entries[i].processor);
        if (!cur) cpufreq = false;
        else mhz_[i] = *cur;
      }
      if (!cpufreq) {
        // Without cpufreq the kernel's own per-processor figure is the only current clock.
        auto fresh = read_cpuinfo();
        for (size_t i = 0; i < entries.size(); ++i) mhz_[i] = i < fresh.size() ? fresh[i].mhz.value_or(0) : 0;
      }
      freq_fresh_ = true;
    }
    std::vector<LogicalCpu> out;
    out.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) out.push_back({entries[i].brand, mhz_[i]});
    return out;
  }

  float cpu_usage_percent() const override { return usage_; }
  MemoryFigures memory() const override { return memory_; }
  std::vector<ProcessFigures> processes() const override { return processes_; }
  std::optional<uint32_t> physical_cores() const override {
    if (!cores_) cores_ = physical_core_count();
    return *cores_;
  }

 private:
  // "pid (comm) state ppid ... utime stime cutime cstime prio nice threads itreal starttime vsize rss"
  bool parse_stat(const char* buf, size_t n, ProcSample& s) const {
    const char* end = buf + n;
    const char* open = static_cast<const char*>(std::memchr(buf, '(', n));
    const char* close = nullptr;
    for (const char* p = end; p > buf;)
      if (*--p == ')') {
        close = p;
        break;
      }
    if (!open || !close || close < open) return false;
    s.name.assign(open + 1, close);
    // Fields after the name: 3 state ... 14 utime, 15 stime, 22 starttime, 24 rss.
    const char* p = skip_fields(close + 1, end, 11);
    uint64_t utime = 0, stime = 0, start = 0, rss_pages = 0;
    p = parse_u64(p, end, utime);
    p = parse_u64(p, end, stime);
    p = skip_fields(p, end, 6);
    p = parse_u64(p, end, start);
    p = skip_fields(p, end, 1);
    parse_u64(p, end, rss_pages);
    s.cpu_ticks = utime + stime;
    s.start_ticks = start;
    s.rss_bytes = rss_pages * static_cast<uint64_t>(page_size_);
    return true;
  }

  void close_stat_file(ProcSample& s) {
    if (s.stat_fd < 0) return;
    ::close(s.stat_fd);
    s.stat_fd = -1;
    --kept_;
  }
  void close_stat_files(std::vector<ProcSample>& v) {
    for (auto& s : v) close_stat_file(s);
  }

  // Takes over the files the last monitor left open, when no other monitor has taken them.
  void adopt_parked() {
    std::lock_guard lock(g_parked_mutex);
    if (g_parked.proc_fd < 0) return;
    proc_fd_ = std::exchange(g_parked.proc_fd, -1);
    dents_ = std::move(g_parked.dents);
    samples_ = std::move(g_parked.samples);
    kept_ = std::exchange(g_parked.kept, 0);
    g_parked = {};
  }

  ProcSample* previous(uint32_t pid) {
    auto it = std::lower_bound(samples_.begin(), samples_.end(), pid,
                               [](const ProcSample& s, uint32_t p) { return s.pid < p; });
    return it != samples_.end() && it->pid == pid ? &*it : nullptr;
  }

  static std::string full_name(int proc_fd, uint32_t pid, const std::string& comm) {
    char rel[48];
    char buf[4096];
    std::snprintf(rel, sizeof rel, "%u/cmdline", pid);
    ssize_t n = read_at(proc_fd, rel, buf, sizeof buf - 1);
    if (n <= 0) return comm;
    buf[n] = '\0';
    std::string_view argv0(buf);  // up to the first NUL
    auto slash = argv0.find_last_of('/');
    if (slash != std::string_view::npos) argv0.remove_prefix(slash + 1);
    auto win = argv0.find_last_of('\\');  // Wine shows Windows paths
    if (win != std::string_view::npos) argv0.remove_prefix(win + 1);
    if (argv0.size() > comm.size() && argv0.starts_with(comm)) return std::string(argv0);
    return comm;
  }

  double ticks_per_sec_;
  long page_size_;
  std::optional<CpuTimes> prev_cpu_;
  float usage_ = 0;
  MemoryFigures memory_;
  // The last scan's samples ordered by pid, and the one being built (kept to reuse their storage).
  std::vector<ProcSample> samples_, next_;
  std::vector<ProcessFigures> processes_;
  int proc_fd_ = -1;
  size_t stat_budget_ = 0;
  size_t kept_ = 0;  // `stat` files open now
  std::vector<char> dents_;
  Clock::time_point procs_at_{};
  bool have_procs_ = false;
  mutable bool freq_fresh_ = false;
  mutable std::vector<uint64_t> mhz_;
  mutable std::optional<std::optional<uint32_t>> cores_;
};

}  // namespace

std::unique_ptr<SystemMonitor> make_system_monitor() { return std::make_unique<ProcMonitor>(); }

}  // namespace halvex::platform::linux_impl
