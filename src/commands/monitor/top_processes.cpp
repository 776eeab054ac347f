/*
 * Lists the processes with the most processor load and flags busy ones whose name matches a
 * catalogue of programs that compete with a game, attaching the catalogue's reason text.
 * get_top_processes measures every process twice, 200 ms apart, through its own system monitor. It
 * hands the figures to rank_processes, which scales each load to the whole machine, sorts, trims
 * and appends flagged processes. lookup_interferer scans the constant table in order, and
 * ProcessInfo and ProcessList convert results to JSON.
 */
#include "commands/monitor/top_processes.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "lib/text.h"
#include "lib/files.h"

namespace halvex::monitor {

namespace {

// Up to three name fragments per entry; an entry with fewer leaves the rest empty, and lookup
// skips empty ones.
struct Interferer {
  std::array<std::string_view, 3> fragments;  // empty ones unused
  std::string_view reason;
};

// Searched in order: the first entry with a fragment inside the name wins.
constexpr Interferer kInterferers[] = {
    {{"chrome", "msedge"}, "GPU-ускорение браузера потребляет VRAM и CPU"},
    {{"firefox"}, "Браузер потребляет RAM и CPU"},
    {{"opera", "brave"}, "Браузер с GPU-ускорением потребляет VRAM"},
    {{"discord"}, "Discord с аппаратным ускорением нагружает GPU — отключи Hardware Acceleration в настройках"},
    {{"obs"}, "OBS: захват видео нагружает CPU и GPU кодировщик"},
    {{"xsplit"}, "XSplit: захват видео нагружает CPU и GPU"},
    {{"teams"}, "Microsoft Teams потребляет значительные ресурсы CPU/RAM"},
    {{"slack"}, "Slack (Electron) потребляет CPU/RAM"},
    {{"zoom"}, "Zoom нагружает CPU при активной встрече"},
    {{"telegram"}, "Telegram Desktop потребляет CPU/RAM"},
    {{"nvcontainer", "nvidia overlay"},
     "NVIDIA Overlay (nvcontainer) добавляет DPC-задержку GPU — отключи In-Game Overlay в GFE"},
    {{"geforceexperience", "gfexperience"}, "GeForce Experience работает в фоне — CPU оверхед + GPU hook"},
    {{"nvdisplay", "nvtelemetry"}, "NVIDIA Telemetry/Display Container — CPU/disk I/O оверхед"},
    {{"msmpeng", "antimalware"}, "Windows Defender сканирует файлы — высокий CPU и disk I/O. Добавь CS2 в исключения"},
    {{"searchindexer", "searchprotocol"},
     "Индексирование Windows нагружает диск и CPU. Ограничь расписание индексирования"},
    {{"tiworker", "trustedinstaller"},
     "Windows Update устанавливает обновления — высокий CPU и disk I/O. Причина фризов!"},
    {{"waasmedic", "wuauclt"}, "Windows Update Agent активен — disk I/O конкурирует с CS2"},
    {{"onedrive"}, "OneDrive синхронизирует файлы — нагрузка на диск"},
    {{"xboxgamebar", "gamebar"}, "Xbox Game Bar добавляет kernel-level hook на D3D Present() — +latency каждый кадр"},
    {{"dwm"}, "DWM (Desktop Window Manager) — высокое использование = включены Fullscreen Optimizations"},
    {{"steamwebhelper"}, "Steam WebHelper (браузер Steam) потребляет RAM и CPU"},
    {{"gameoverlayrenderer"}, "Steam Overlay активен — hook на D3D, добавляет задержку рендера"},
    {{"icue", "corsair"}, "iCUE (Corsair RGB) потребляет CPU — может вызывать DPC-задержки"},
    {{"armoury", "asus"}, "ASUS Armory Crate / Aura Sync — CPU и DPC оверхед от USB polling"},
    {{"nzxt", "camservice"}, "NZXT CAM — мониторинг и RGB вызывают CPU/DPC джиттер"},
    {{"lghub", "logitech"}, "Logitech G HUB — USB polling и RGB вызывают DPC-задержки"},
    {{"razer", "synapse"}, "Razer Synapse — USB polling и RGB процессы добавляют CPU/DPC оверхед"},
    {{"steelseriesggtoolspro", "ggengine"}, "SteelSeries GG Engine — RGB/DPI сервис потребляет CPU"},
    {{"openrgb"}, "OpenRGB — USB polling для RGB может вызывать DPC-задержки"},
    {{"msiafterburner", "rivatuner"},
     "RivaTuner/MSI Afterburner: OSD-оверлей добавляет CPU hook на каждый кадр — убери FPS оверлей"},
    {{"epicgameslauncher", "easyanticheat"}, "Epic Games Launcher работает в фоне — CPU/disk"},
    {{"battle.net", "battlenet", "agent.exe"}, "Battle.net в фоне потребляет CPU/сеть"},
    {{"rockstarservice", "rockstargames"}, "Rockstar Games Service — фоновый процесс"},
    {{"ubisoft", "upc"}, "Ubisoft Connect — фоновый сервис"},
    {{"spotify"}, "Spotify: декодирование аудио потребляет CPU"},
    {{"adobedesktop", "creative cloud"}, "Adobe Creative Cloud синхронизирует файлы — disk I/O"},
    // "easyanticheat" never reaches here: the Epic entry above takes it.
    {{"anticheat"}, "Сторонний античит работает в фоне"},
};

// Length of the ranked list before flagged processes beyond it are appended.
constexpr size_t kTopCount = 15;
constexpr uint64_t kMiB = 1048576;

}  // namespace

// Matches by substring, so the name must already be lower-cased; for example, "obs64.exe" matches
// the obs entry. Entries are scanned in table order, so a name holding fragments of two entries
// gets the earlier entry's reason.
std::optional<std::string_view> lookup_interferer(std::string_view lower_name) {
  for (const auto& entry : kInterferers)
    for (auto frag : entry.fragments)
      if (!frag.empty() && lower_name.find(frag) != std::string_view::npos) return entry.reason;
  return std::nullopt;
}

// interferer_reason is written as null when the process was not flagged.
Json ProcessInfo::to_json() const {
  Json j = Json::object();
  j["pid"] = pid;
  j["name"] = name;
  j["cpu_pct"] = f32_json(cpu_pct);
  j["ram_mb"] = ram_mb;
  j["is_known_interferer"] = is_known_interferer;
  j["interferer_reason"] = opt_json(interferer_reason);
  return j;
}

ProcessInfo ProcessInfo::from_json(const Json& j) {
  expect_object(j, "struct ProcessInfo");
  ProcessInfo p;
  p.pid = field<uint32_t>(j, "pid");
  p.name = field<std::string>(j, "name");
  p.cpu_pct = field<float>(j, "cpu_pct");
  p.ram_mb = field<uint64_t>(j, "ram_mb");
  p.is_known_interferer = field<bool>(j, "is_known_interferer");
  p.interferer_reason = field<std::optional<std::string>>(j, "interferer_reason");
  return p;
}

// Serializes as a bare JSON array of processes, not an object.
Json ProcessList::to_json() const {
  Json j = Json::array();
  for (const auto& p : items) j.push_back(p.to_json());
  return j;
}

std::vector<ProcessInfo> rank_processes(const std::vector<platform::ProcessFigures>& figures, size_t logical_cpus) {
  // Loads are divided by the logical CPU count; for example, 400 percent on 8 logical CPUs gives
  // 50. A count of 0 divides by 1.
  float d = std::max(static_cast<float>(logical_cpus), 1.0f);
  std::vector<ProcessInfo> all;
  all.reserve(figures.size());
  for (const auto& f : figures) {
    ProcessInfo p;
    p.pid = f.pid;
    p.name = utf8_lossy(f.name);
    p.cpu_pct = f.cpu_percent / d;
    // Resident bytes are truncated to whole MiB.
    p.ram_mb = f.rss_bytes / kMiB;
    // Only a busy process counts as an interferer, so only busy ones are looked up.
    if (p.cpu_pct > 5.0f) {
      if (auto reason = lookup_interferer(text::lower_ascii(p.name))) {
        p.is_known_interferer = true;
        p.interferer_reason = std::string(*reason);
      }
    }
    all.push_back(std::move(p));
  }
  // Largest load first; equal (or incomparable) loads by resident memory.
  std::stable_sort(all.begin(), all.end(), [](const ProcessInfo& a, const ProcessInfo& b) {
    if (a.cpu_pct > b.cpu_pct) return true;
    if (a.cpu_pct < b.cpu_pct) return false;
    return a.ram_mb > b.ram_mb;
  });
  // Keeps the first 15 after sorting, or every process when there are fewer.
  std::vector<ProcessInfo> out(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(kTopCount, all.size())));
  std::unordered_set<uint32_t> kept;
  for (const auto& p : out) kept.insert(p.pid);
  // Flagged processes ranked past 15 are appended in ranked order, skipping pids already kept. For
  // example, 40 processes flagged at ranks 5, 20 and 30 give 17 items.
  for (const auto& p : all)
    if (p.is_known_interferer && !kept.contains(p.pid)) out.push_back(p);
  return out;
}

Result<ProcessList> get_top_processes(Context& ctx) {
  auto& p = ctx.platform();
  // A new monitor for this call, not the one the realtime sampler keeps. Processes are refreshed
  // twice, 200 ms apart, before their figures are read.
  auto mon = p.system_monitor();
  mon->refresh_cpu();
  mon->refresh_processes();
  p.sleep_ms(200);
  mon->refresh_processes();
  // The monitor's CPU list length is the logical CPU count used to scale each load.
  return ProcessList{rank_processes(mon->processes(), mon->cpus().size())};
}

}  // namespace halvex::monitor
