// Tweaks that work through powercfg, sc, PowerShell and the file system, and the run of them all.
#include "commands/optimizer/machine.h"
#include "commands/optimizer/tweaks.h"
#include "lib/files.h"
#include "lib/text.h"

namespace halvex::optimizer {

// Records the currently active scheme first, so the undo record can restore it, then tries High
// Performance. The fallback to Ultimate Performance is tried only when powercfg ran but reported
// failure, not when it could not start. If the fallback also fails, the message carries the first
// attempt's error text.
Result<TweakResult> set_high_performance_power_plan(Context& ctx) {
  constexpr std::string_view kName = "High Performance Power Plan";
  // The refusal comes before the backup, so a run without Administrator rights leaves no undo
  // record behind.
  if (auto refused = refuse_without_administrator(ctx, kName)) return *refused;
  if (auto rec = write_optimizer_backup(ctx, kName, {PowerSchemeEntry{active_scheme_guid(ctx)}}); !rec)
    return fail(rec.error());
  auto high = run_tool(ctx, "powercfg", {"/setactive", std::string(kHighPerformanceGuid)});
  if (!high) return TweakResult{std::string(kName), false, "Failed to run powercfg: " + high.error()};
  if (high->success()) return TweakResult{std::string(kName), true, "Power plan set to High Performance"};
  // Some editions hide High Performance but offer Ultimate Performance.
  if (tool_ok(run_tool(ctx, "powercfg", {"/setactive", std::string(kUltimatePerformanceGuid)})))
    return TweakResult{"Ultimate Performance Power Plan", true, "Power plan set to Ultimate Performance"};
  return TweakResult{std::string(kName), false, "Failed: " + err_text(*high)};
}

// Backs up the active scheme and the current AC index of both core settings, then sets both to 100
// in the current scheme. It re-activates the scheme so the new values take effect, ignoring the
// result of that call.
Result<TweakResult> disable_cpu_parking(Context& ctx) {
  constexpr std::string_view kName = "Disable CPU Core Parking";
  if (auto refused = refuse_without_administrator(ctx, kName)) return *refused;
  static constexpr std::string_view kSettings[] = {"CPMINCORES", "CPMAXCORES"};
  std::vector<OptimizerBackupEntry> entries{PowerSchemeEntry{active_scheme_guid(ctx)}};
  for (auto s : kSettings)
    entries.push_back(PowerAcValueEntry{std::string(kProcessorSubgroup), std::string(s), current_ac_index(ctx, s)});
  if (auto rec = write_optimizer_backup(ctx, kName, std::move(entries)); !rec) return fail(rec.error());
  // all is placed to the right of &&, so every setting is still attempted after one fails; the
  // reverse order would skip the rest once all became false.
  bool all = true;
  for (auto s : kSettings)
    all = tool_ok(run_tool(
              ctx, "powercfg",
              {"-setacvalueindex", "SCHEME_CURRENT", std::string(kProcessorSubgroup), std::string(s), "100"})) &&
          all;
  (void)run_tool(ctx, "powercfg", {"-setactive", "SCHEME_CURRENT"});
  if (all)
    return TweakResult{std::string(kName), true, "All CPU cores kept active. Eliminates core wake-up latency spikes."};
  return TweakResult{std::string(kName), false, "Partial failure — try running as Administrator"};
}

Result<TweakResult> disable_superfetch(Context& ctx) {
  constexpr std::string_view kName = "Disable SysMain (Superfetch)";
  if (auto refused = refuse_without_administrator(ctx, kName)) return *refused;
  // The start type and the running state are captured before anything changes, for the undo
  // record; either stays empty or false when sc cannot run.
  std::optional<std::string> start_type;
  if (auto qc = run_tool(ctx, "sc", {"qc", "SysMain"})) start_type = parse_start_type(out_text(*qc));
  bool running = false;
  if (auto q = run_tool(ctx, "sc", {"query", "SysMain"}))
    running = text::lower_ascii(out_text(*q)).find("running") != std::string::npos;
  if (auto rec = write_optimizer_backup(ctx, kName, {ServiceEntry{"SysMain", start_type, running}}); !rec)
    return fail(rec.error());
  // Both steps are attempted, but only the disable result decides success: a failed stop still
  // leaves the service off after the next boot, which the second success message reports.
  bool stopped = tool_ok(run_tool(ctx, "sc", {"stop", "SysMain"}));
  bool disabled = tool_ok(run_tool(ctx, "sc", {"config", "SysMain", "start=", "disabled"}));
  if (!disabled) return TweakResult{std::string(kName), false, "Failed — run as Administrator"};
  if (stopped)
    return TweakResult{std::string(kName), true,
                       "SysMain stopped and disabled. No more background prefetching disk I/O."};
  return TweakResult{std::string(kName), true,
                     "SysMain disabled (will not start on next boot). Run as Admin to stop immediately."};
}

// Needs no administrator check and writes no undo record, since it only changes the priority of a
// process running now. Success is decided by the OK marker in the output, so a script that runs
// but prints anything else is reported as the process not running.
Result<TweakResult> set_cs2_high_priority(Context& ctx) {
  const std::string name = "CS2 High Priority";
  static constexpr std::string_view kScript =
      "\n"
      "    $proc = Get-Process -Name \"cs2\" -ErrorAction SilentlyContinue\n"
      "    if ($proc) {\n"
      "        $proc.PriorityClass = \"High\"\n"
      "        Write-Output \"OK\"\n"
      "    } else {\n"
      "        Write-Output \"CS2_NOT_RUNNING\"\n"
      "    }\n"
      "    ";
  auto r = run_tool(ctx, "powershell", {"-NoProfile", "-NonInteractive", "-Command", std::string(kScript)});
  if (!r) return TweakResult{name, false, "Failed: " + r.error()};
  if (out_text(*r).find("OK") != std::string::npos) return TweakResult{name, true, "CS2 process priority set to High"};
  return TweakResult{name, false, "CS2 is not running. Launch CS2 first, then apply."};
}

namespace {

// Tallies across all cache folders; a folder that cannot be listed adds one failure, not one per
// entry.
struct ClearCounts {
  uint64_t deleted = 0;
  uint64_t failed = 0;
};

// Empties one cache folder, keeping the folder. A symbolic link inside is removed as a link, and a
// cache folder that is itself a link is left alone: nothing outside the cache is touched.
void clear_folder(const fs::path& folder, ClearCounts& counts) {
  std::error_code ec;
  // symlink_status does not follow links, so a link has its own type and is skipped here; a
  // missing folder also returns without counting a failure.
  if (fs::symlink_status(folder, ec).type() != fs::file_type::directory) return;
  fs::directory_iterator it(folder, ec);
  if (ec) {
    ++counts.failed;
    return;
  }
  // Entries are collected first and removed afterwards, so the directory is not changed while the
  // iterator walks it.
  std::vector<fs::path> entries;
  for (; it != fs::directory_iterator(); it.increment(ec)) entries.push_back(it->path());
  // An error partway through the listing counts as one failure; the entries gathered before it are
  // still removed.
  if (ec) ++counts.failed;
  for (const auto& p : entries) {
    std::error_code rec;
    auto st = fs::symlink_status(p, rec);
    bool ok;
    // Only a real directory is removed recursively. Files, links and entries whose status cannot
    // be read go through remove, which deletes a link itself. remove_all reports an error as
    // (uintmax_t)-1.
    if (!rec && st.type() == fs::file_type::directory)
      ok = fs::remove_all(p, rec) != static_cast<std::uintmax_t>(-1) && !rec;
    else ok = fs::remove(p, rec) && !rec;
    ++(ok ? counts.deleted : counts.failed);
  }
}

}  // namespace

// Clears up to five cache folders under LOCALAPPDATA and under the 32-bit Program Files folder,
// falling back to the 64-bit one and then to a fixed path. It always reports success, with counts
// of deleted and failed entries. On a machine the program does not manage nothing is touched, and
// the message reports zero.
Result<TweakResult> clear_shader_cache(Context& ctx) {
  auto& p = ctx.platform();
  // An unset LOCALAPPDATA becomes an empty, relative path, which the absolute check below rejects.
  std::string local = p.env("LOCALAPPDATA").value_or("");
  std::string program_files =
      p.env("ProgramFiles(x86)").or_else([&] { return p.env("ProgramFiles"); }).value_or("C:\\Program Files (x86)");
  const fs::path l = path_from_utf8(local), pf = path_from_utf8(program_files);
  const fs::path folders[] = {
      l / "Temp" / "DirectX Shader Cache",
      l / "NVIDIA" / "DXCache",
      l / "NVIDIA" / "GLCache",
      l / "AMD" / "DxCache",
      pf / "Steam" / "steamapps" / "shadercache" / "730",
  };
  // Kept parallel to folders: entry i tells whether folders[i] rests on an absolute base, so
  // adding a folder needs a matching entry here.
  const bool bases_absolute[] = {l.is_absolute(), l.is_absolute(), l.is_absolute(), l.is_absolute(), pf.is_absolute()};

  ClearCounts counts;
  // A base that is unset or relative would resolve against the working directory, which is no cache.
  if (manages_machine(ctx))
    for (size_t i = 0; i < std::size(folders); ++i)
      if (bases_absolute[i]) clear_folder(folders[i], counts);

  std::string message =
      counts.failed > 0 ? "Удалено " + std::to_string(counts.deleted) + " объектов. Не удалось удалить " +
                              std::to_string(counts.failed) + " (файлы заняты)."
                        : "Удалено " + std::to_string(counts.deleted) +
                              " объектов из кэша шейдеров. Запустите CS2 — шейдеры перекомпилируются автоматически.";
  return TweakResult{"Clear Shader Cache", true, message};
}

// Collects every TweakResult, including ones that report failure. Only a tweak that fails as a
// whole stops the run, and then the results gathered so far are dropped and just the error is
// returned. Tweaks not listed here, such as clear_shader_cache and set_cs2_high_priority, are not
// part of the run.
Result<std::vector<TweakResult>> apply_all_optimizations(Context& ctx) {
  // Game Mode runs after Game Bar: both write AutoGameModeEnabled and the last one decides it.
  static constexpr Result<TweakResult> (*kTweaks[])(Context&) = {
      set_high_performance_power_plan,
      disable_game_bar,
      enable_game_mode,
      disable_nagle_algorithm,
      disable_superfetch,
      disable_cpu_parking,
      set_nvidia_performance_mode,
      disable_fullscreen_optimizations,
      set_timer_resolution,
      disable_mouse_acceleration,
  };
  std::vector<TweakResult> results;
  for (auto tweak : kTweaks) {
    auto r = tweak(ctx);
    if (!r) return fail(r.error());
    results.push_back(std::move(*r));
  }
  return results;
}

}  // namespace halvex::optimizer
