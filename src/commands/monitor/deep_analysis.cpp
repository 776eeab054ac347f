/*
 * deep_analyze turns one RealtimeStats sample and the process list into a scored DeepAnalysis
 * report. facts_of first reduces the inputs to a Facts value: percentages, sizes, sums and the
 * interfering processes. The kRules table is then walked in order, and in each group only the
 * first rule that holds adds an AnalysisIssue, whose texts Filler fills from the same facts. The
 * interfering-process rule also gets per-process fixes from culprit_fixes. Counts per severity
 * then set the health score and choose the summary.
 */
#include "commands/monitor/deep_analysis.h"

#include <algorithm>
#include <span>

#include "commands/monitor/deep_analysis_texts.h"
#include "lib/text.h"

namespace halvex::monitor {

// Copies each field one to one, with fixes as an array in the order they were added.
Json AnalysisIssue::to_json() const {
  Json j = Json::object();
  j["severity"] = severity;
  j["category"] = category;
  j["title"] = title;
  j["description"] = description;
  j["fixes"] = fixes;
  return j;
}

// Issues are written in the order they fired, which is always kRules order.
Json DeepAnalysis::to_json() const {
  Json j = Json::object();
  j["health_score"] = health_score;
  j["critical_count"] = critical_count;
  j["warning_count"] = warning_count;
  j["info_count"] = info_count;
  j["summary"] = summary;
  Json list = Json::array();
  for (const auto& i : issues) list.push_back(i.to_json());
  j["issues"] = std::move(list);
  return j;
}

namespace {

namespace tx = deep_texts;

// What the rules look at, derived once from the sample and the process list.
struct Facts {
  // Keeps a reference to the sample, not a copy, so a Facts must not outlive the sample it was
  // built from.
  explicit Facts(const RealtimeStats& sample) : s(sample) {}
  const RealtimeStats& s;
  float cpu = 0, ram = 0, gpu0 = 0, vram = 0, read = 0, write = 0;
  uint64_t used = 0, size = 0, free = 0;
  float top3 = 0;  // load of the first three processes listed
  // Pointers into the caller's process vector, valid only while that vector stays unchanged;
  // deep_analyze uses them before returning.
  std::vector<const ProcessInfo*> culprits;
  float culprit_cpu = 0;
};

Facts facts_of(const RealtimeStats& s, const std::vector<ProcessInfo>& processes) {
  Facts f(s);
  f.cpu = s.cpu_usage_percent;
  f.ram = s.ram_usage_percent;
  // A missing load counts as 0, so rules on gpu0 read an unknown load as idle; rule F tests the
  // optional itself instead.
  f.gpu0 = s.gpu_usage_percent.value_or(0.0f);
  f.used = s.gpu_vram_used_mb.value_or(0);
  // Without a known, non-zero size the share is meaningless, so the video-memory rules stay silent.
  f.size = s.gpu_vram_total_mb.value_or(0);
  // Example: 6144 MB used of 8192 gives exactly 75.0, which does not pass the strict ">75"
  // warning.
  f.vram = f.size == 0 ? 0.0f : static_cast<float>(f.used) / static_cast<float>(f.size) * 100.0f;
  // Clamped to 0 when used reaches or exceeds total, so the unsigned subtraction cannot wrap.
  f.free = s.ram_total_mb > s.ram_used_mb ? s.ram_total_mb - s.ram_used_mb : 0;
  f.read = s.disk_read_mbps;
  f.write = s.disk_write_mbps;
  // Sums at most the first three entries in the order the caller lists them; with fewer processes
  // it sums fewer, and with none top3 stays 0.
  for (size_t i = 0; i < std::min<size_t>(3, processes.size()); ++i) f.top3 += processes[i].cpu_pct;
  for (const auto& p : processes)
    if (p.is_known_interferer && p.cpu_pct > 1.0f) {
      f.culprits.push_back(&p);
      f.culprit_cpu += p.cpu_pct;
    }
  return f;
}

// An absent reading never holds, so each temperature rule stays silent without a sensor value.
bool above(const std::optional<float>& t, float limit) { return t && *t > limit; }

struct Rule {
  // Rules of one group are alternatives: only the first that holds fires.
  char group;
  // A plain function pointer: the table's captureless lambdas convert to it, and they read
  // everything they need from the Facts.
  bool (*holds)(const Facts&);
  const char* severity;
  const char* category;
  // These views point at constants in deep_texts, which live for the whole program, so the table
  // holds no dangling text.
  std::string_view title;
  std::string_view description;
  // Empty for the interfering-process rule, whose fixes are added per process instead.
  std::span<const std::string_view> fixes;
  // When set and holding, the issue is a warning whatever `severity` says.
  bool (*escalates)(const Facts&) = nullptr;
};

// The rules in the order their issues are listed. All comparisons are strict.
const Rule kRules[] = {
    {'A', [](const Facts& f) { return above(f.s.cpu_temp_celsius, 95.0f); }, "critical", "thermal",
     tx::kCpuHotCriticalTitle, tx::kCpuHotCriticalDesc, tx::kCpuHotCriticalFixes},
    {'A', [](const Facts& f) { return above(f.s.cpu_temp_celsius, 85.0f); }, "warning", "thermal",
     tx::kCpuHotWarningTitle, tx::kCpuHotWarningDesc, tx::kCpuHotWarningFixes},
    {'A', [](const Facts& f) { return above(f.s.cpu_temp_celsius, 75.0f); }, "info", "thermal", tx::kCpuWarmTitle,
     tx::kCpuWarmDesc, tx::kCpuWarmFixes},
    {'B', [](const Facts& f) { return above(f.s.gpu_temp_celsius, 87.0f); }, "critical", "thermal",
     tx::kGpuHotCriticalTitle, tx::kGpuHotCriticalDesc, tx::kGpuHotCriticalFixes},
    {'B', [](const Facts& f) { return above(f.s.gpu_temp_celsius, 80.0f); }, "warning", "thermal",
     tx::kGpuHotWarningTitle, tx::kGpuHotWarningDesc, tx::kGpuHotWarningFixes},
    {'C', [](const Facts& f) { return f.vram > 90.0f; }, "critical", "vram", tx::kVramCriticalTitle,
     tx::kVramCriticalDesc, tx::kVramCriticalFixes},
    {'C', [](const Facts& f) { return f.vram > 75.0f; }, "warning", "vram", tx::kVramWarningTitle, tx::kVramWarningDesc,
     tx::kVramWarningFixes},
    {'D', [](const Facts& f) { return f.ram > 88.0f; }, "critical", "ram", tx::kRamCriticalTitle, tx::kRamCriticalDesc,
     tx::kRamCriticalFixes},
    {'D', [](const Facts& f) { return f.ram > 75.0f; }, "warning", "ram", tx::kRamWarningTitle, tx::kRamWarningDesc,
     tx::kRamWarningFixes},
    {'E', [](const Facts& f) { return f.cpu > 90.0f; }, "critical", "cpu", tx::kCpuLoadCriticalTitle,
     tx::kCpuLoadCriticalDesc, tx::kCpuLoadCriticalFixes},
    {'E', [](const Facts& f) { return f.cpu > 75.0f && f.gpu0 < 50.0f; }, "warning", "cpu", tx::kCpuBoundTitle,
     tx::kCpuBoundDesc, tx::kCpuBoundFixes},
    {'F', [](const Facts& f) { return f.s.gpu_usage_percent && f.cpu > 30.0f && *f.s.gpu_usage_percent < 5.0f; },
     "warning", "gpu", tx::kGpuIdleTitle, tx::kGpuIdleDesc, tx::kGpuIdleFixes},
    // Its fixes come per process (culprit_fixes).
    {'G',
     [](const Facts& f) { return !f.culprits.empty(); },
     "info",
     "process",
     tx::kCulpritsTitle,
     tx::kCulpritsDesc,
     {},
     [](const Facts& f) { return f.culprit_cpu > 20.0f || f.culprits.size() >= 4; }},
    {'H', [](const Facts& f) { return f.cpu > 60.0f && f.top3 < 20.0f; }, "info", "os", tx::kHiddenLoadTitle,
     tx::kHiddenLoadDesc, tx::kHiddenLoadFixes},
    {'I', [](const Facts& f) { return f.read > 300.0f; }, "warning", "ssd", tx::kDiskReadTitle, tx::kDiskReadDesc,
     tx::kDiskReadFixes},
    {'J', [](const Facts& f) { return f.ram > 75.0f && f.write > 100.0f; }, "warning", "ssd", tx::kPagingTitle,
     tx::kPagingDesc, tx::kPagingFixes},
    {'K', [](const Facts& f) { return above(f.s.nvme_temp_celsius, 75.0f); }, "critical", "ssd",
     tx::kNvmeHotCriticalTitle, tx::kNvmeHotCriticalDesc, tx::kNvmeHotCriticalFixes},
    {'K', [](const Facts& f) { return above(f.s.nvme_temp_celsius, 65.0f); }, "warning", "ssd",
     tx::kNvmeHotWarningTitle, tx::kNvmeHotWarningDesc, tx::kNvmeHotWarningFixes},
    {'L', [](const Facts& f) { return f.cpu > 50.0f || f.gpu0 > 70.0f; }, "info", "os", tx::kTuningTitle,
     tx::kTuningDesc, tx::kTuningFixes},
};

// An absent temperature gives an empty string, so its placeholder prints nothing instead of
// failing.
std::string temp_text(const std::optional<float>& t) { return t ? text::f0(*t) : std::string(); }

// Fills a text's placeholders from the facts; every text may use any of them.
class Filler {
 public:
  // Each value is formatted once here, so every later fill reuses the same strings.
  explicit Filler(const Facts& f)
      : f_(f),
        cpu_t_(temp_text(f.s.cpu_temp_celsius)),
        gpu_t_(temp_text(f.s.gpu_temp_celsius)),
        nvme_t_(temp_text(f.s.nvme_temp_celsius)),
        cpu_(text::f0(f.cpu)),
        gpu_(text::f0(f.gpu0)),
        ram_(text::f0(f.ram)),
        vram_(text::f0(f.vram)),
        read_(text::f0(f.read)),
        write_(text::f0(f.write)),
        sum_(text::f0(f.culprit_cpu)) {
    // Joins the items with the separator between them only; two culprits give "a (…), b (…)" with
    // no trailing separator.
    for (const auto* p : f.culprits) {
      if (!items_.empty()) items_ += tx::kCulpritItemSeparator;
      items_ += fmt::format(fmt::runtime(tx::kCulpritItem), fmt::arg("name", p->name),
                            fmt::arg("cpu", text::f0(p->cpu_pct)), fmt::arg("ram", p->ram_mb));
    }
  }

  // Every placeholder is passed on every call, so any text may use any of them. A name in a text
  // that is missing from this list makes fmt throw format_error at run time. Example for ram_gb:
  // 16383 MB divides down to 15. Example for ram_advice: 16384 MB or more gives "32+".
  std::string operator()(std::string_view t) const {
    const auto& s = f_.s;
    return fmt::format(fmt::runtime(t), fmt::arg("cpu_t", cpu_t_), fmt::arg("gpu_t", gpu_t_),
                       fmt::arg("nvme_t", nvme_t_), fmt::arg("cpu", cpu_), fmt::arg("gpu", gpu_), fmt::arg("ram", ram_),
                       fmt::arg("vram", vram_), fmt::arg("used", f_.used), fmt::arg("size", f_.size),
                       fmt::arg("free", f_.free), fmt::arg("ram_used", s.ram_used_mb),
                       fmt::arg("ram_total", s.ram_total_mb), fmt::arg("ram_gb", s.ram_total_mb / 1024),
                       fmt::arg("ram_advice", s.ram_total_mb >= 16384 ? "32+" : "32"), fmt::arg("read", read_),
                       fmt::arg("write", write_), fmt::arg("count", f_.culprits.size()), fmt::arg("sum", sum_),
                       fmt::arg("items", items_));
  }

 private:
  // A reference only: the Filler must not outlive the Facts it was built from.
  const Facts& f_;
  std::string cpu_t_, gpu_t_, nvme_t_, cpu_, gpu_, ram_, vram_, read_, write_, sum_, items_;
};

// The fixes for one interfering process, from the first row of the table its name matches.
void culprit_fixes(const ProcessInfo& p, std::vector<std::string>& out) {
  // Lower-cased once, so the lower-case fragments in kCulpritFixes match whatever case the
  // reported name uses.
  auto lower = text::lower_ascii(p.name);
  auto fill = [&](std::string_view t) { out.push_back(fmt::format(fmt::runtime(t), fmt::arg("name", p.name))); };
  // Rows are tried in table order. Example: "MsEdge.exe" lowers to a name containing "msedge" and
  // gets the first row's fixes.
  for (const auto& row : tx::kCulpritFixes) {
    bool match = std::ranges::any_of(
        row.fragments, [&](std::string_view f) { return !f.empty() && lower.find(f) != std::string::npos; });
    if (!match) continue;
    for (auto fix : row.fixes)
      if (!fix.empty()) fill(fix);
    // Returning here skips the later rows and the generic fix, so each process gets fixes from one
    // row only.
    return;
  }
  // Reached only when no row matched.
  fill(tx::kCulpritOtherFix);
}

}  // namespace

// The sample names no processor or video card, so the texts speak of "the processor" and "the video
// card" rather than of one machine's models.
DeepAnalysis deep_analyze(const RealtimeStats& s, const std::vector<ProcessInfo>& processes) {
  // Facts and Filler are built once and shared by all rules.
  const Facts f = facts_of(s, processes);
  const Filler fill(f);

  DeepAnalysis d;
  // 0 is no group letter, so the first rule of every group gets tested.
  char fired_group = 0;
  for (const auto& rule : kRules) {
    // Works only because rules of one group sit next to each other in kRules. Once one rule of a
    // group fires, the rest of that group are skipped.
    if (rule.group == fired_group || !rule.holds(f)) continue;
    fired_group = rule.group;
    // Example: four culprits at 2% each sum to only 8%, but the count of four escalates the issue
    // from info to warning.
    AnalysisIssue issue{rule.escalates && rule.escalates(f) ? "warning" : rule.severity,
                        rule.category,
                        fill(rule.title),
                        fill(rule.description),
                        {}};
    for (auto fix : rule.fixes) issue.fixes.push_back(fill(fix));
    // Each culprit's fixes follow in culprit order, after the rule's own empty list.
    if (rule.group == 'G')
      for (const auto* p : f.culprits) culprit_fixes(*p, issue.fixes);
    d.issues.push_back(std::move(issue));
  }

  // A severity other than the three names would be counted nowhere, though every rule in kRules
  // uses one of them.
  for (const auto& i : d.issues) {
    if (i.severity == "critical") ++d.critical_count;
    else if (i.severity == "warning") ++d.warning_count;
    else if (i.severity == "info") ++d.info_count;
  }
  // Example: 1 critical, 2 warnings and 1 info cost 25+20+3=48, giving a score of 52. Four
  // criticals and one info cost 103, which clamps to 0.
  uint64_t penalty = 25ull * d.critical_count + 10ull * d.warning_count + 3ull * d.info_count;
  d.health_score = penalty > 100 ? 0 : static_cast<uint32_t>(100 - penalty);
  // Takes the worst severity present: critical over warning over info-only. A report with no
  // issues gets the clean text.
  if (d.issues.empty()) d.summary = tx::kSummaryClean;
  else if (d.critical_count > 0)
    d.summary = fmt::format(fmt::runtime(tx::kSummaryCritical), fmt::arg("critical", d.critical_count));
  else if (d.warning_count > 0)
    d.summary = fmt::format(fmt::runtime(tx::kSummaryWarning), fmt::arg("warning", d.warning_count));
  else d.summary = tx::kSummaryInfo;
  return d;
}

}  // namespace halvex::monitor
