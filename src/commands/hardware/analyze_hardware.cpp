/*
 * Runs the hardware checks and rates the outcome. run_hardware_analysis reads the processor,
 * memory, disks and graphics through one WMI connection. It then collects each area's issues into
 * one list and derives the score and the summary from that list. analyze_hardware runs it on a
 * separate thread and waits, turning anything thrown there into a failed Result.
 */
#include "commands/hardware/analyze_hardware.h"

#include <exception>
#include <future>
#include <thread>

#include "commands/hardware/cpu_profile.h"
#include "commands/hardware/format.h"
#include "commands/hardware/memory_analysis.h"
#include "commands/hardware/storage_gpu.h"
#include "commands/hardware/texts.h"
#include "lib/text.h"

namespace halvex::hardware {

namespace {

size_t count(const std::vector<HardwareIssue>& issues, IssueSeverity s) {
  size_t n = 0;
  // The comparison adds 1 or 0.
  for (const auto& i : issues) n += i.severity == s;
  return n;
}

template <class V>
void append(std::vector<HardwareIssue>& to, V&& from) {
  for (auto& i : from) to.push_back(std::move(i));
}

}  // namespace

uint32_t hardware_score(const std::vector<HardwareIssue>& issues) {
  // Each critical issue costs 25 points, each warning 10 and each info 3. One critical, two
  // warnings and one info cost 48, for a score of 52; five criticals cost 125, for a score of 0.
  uint64_t d = 25 * count(issues, IssueSeverity::Critical) + 10 * count(issues, IssueSeverity::Warning) +
               3 * count(issues, IssueSeverity::Info);
  return d <= 100 ? static_cast<uint32_t>(100 - d) : 0;
}

std::string hardware_summary(const std::vector<HardwareIssue>& issues) {
  // Criticals take precedence: warnings are counted in the summary only when there are no
  // criticals.
  if (size_t c = count(issues, IssueSeverity::Critical))
    return fmt_named(texts::kSummaryCritical, {{"c", std::to_string(c)}});
  if (size_t w = count(issues, IssueSeverity::Warning))
    return fmt_named(texts::kSummaryWarning, {{"w", std::to_string(w)}});
  return std::string(texts::kSummaryOptimal);
}

Result<HardwareAnalysis> run_hardware_analysis(platform::Platform& p) {
  auto wmi = p.wmi_connect("ROOT\\CIMV2");
  // The whole analysis fails without the connection, or when the processor or the memory modules
  // cannot be read. Disk and graphics readings cannot stop it.
  if (!wmi) return fail(wmi.error());
  auto& conn = **wmi;

  auto info = read_processor(conn);
  if (!info) return fail(info.error());
  uint32_t measured = measure_max_clock(p, conn, info->max_clock);
  auto built = build_cpu_profile(*info, measured);
  const CpuProfile& cpu = built.profile;
  std::string short_name = short_cpu_name(cpu.model);

  auto modules = read_memory_modules(conn);
  if (!modules) return fail(modules.error());
  RamAnalysis ram = analyze_memory(*modules, text::to_lower(cpu.model));

  auto disks = read_disks(conn);
  // A SMART temperature is given only to the first system drive.
  if (auto t = read_smart_temperature(p))
    for (auto& d : disks)
      if (d.is_system_drive) {
        d.temp_celsius = t;
        break;
      }
  auto gpu = read_gpu(conn);

  HardwareAnalysis a;
  append(a.issues, cpu_issues(cpu, short_name));
  append(a.issues, memory_issues(ram, cpu, short_name));
  append(a.issues, storage_and_gpu_issues(disks, gpu));
  a.score = hardware_score(a.issues);
  a.summary = hardware_summary(a.issues);
  a.cpu = cpu;
  a.ram = std::move(ram);
  a.storage = std::move(disks);
  a.gpu = std::move(gpu);
  return a;
}

Result<HardwareAnalysis> analyze_hardware(Context& ctx) {
  std::promise<Result<HardwareAnalysis>> done;
  auto result = done.get_future();
  auto& p = ctx.platform();
  try {
    // The lambda holds references to done and p; join returns before either of them goes out of
    // scope.
    std::thread worker([&done, &p] {
      try {
        done.set_value(run_hardware_analysis(p));
      } catch (const std::exception& e) {
        done.set_value(fail(e.what()));
      } catch (...) {
        done.set_value(fail("hardware analysis task failed"));
      }
    });
    worker.join();
  } catch (const std::system_error& e) {
    return fail(e.what());
  }
  // The value is ready by now, since the worker set the promise before join returned.
  return result.get();
}

}  // namespace halvex::hardware
