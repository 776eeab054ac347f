// Reading a large profile's configuration, and rewriting a 20 MB localconfig.vdf against the
// floor of copying the same file (the cp program, and the same copy made in this process).
//
// `bench_config --write-localconfig DIR` writes only the 20 MB file, as DIR/userdata/ID/config/
// localconfig.vdf, for timing whole processes (bench/config/whole_process.sh).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>

#include "commands/cs2/config.h"
#include "commands/cs2/launch_options.h"
#include "lib/context.h"
#include "platform/sim/sim_platform.h"

// The process environment, handed to posix_spawnp so each cp starts with the same variables as
// this process.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace halvex;

// Creates any missing parent folders first, so nested paths under the temp root can be written in
// any order. The stream is a temporary, so the file is closed before return. Failed writes are not
// reported.
void write(const fs::path& p, const std::string& s) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << s;
}

// localconfig.vdf: about 20 MB of app blocks in Steam's layout, CS2's block near the end.
// Its own seed, so that the file written for whole-process timing is the same.
std::string localconfig_text() {
  // The fixed seed 730 makes the Playtime values, and so every byte of the file, the same in the
  // benchmark and under --write-localconfig.
  std::mt19937 rng(730);
  std::string v =
      "\"UserLocalConfigStore\"\n{\n\t\"Software\"\n\t{\n\t\t\"Valve\"\n\t\t{\n\t\t\t\"Steam\"\n\t\t\t{\n"
      "\t\t\t\t\"apps\"\n\t\t\t\t{\n";
  // 20u << 20 is 20 × 1,048,576 = 20,971,520 bytes. Whole app blocks are appended until the text
  // reaches that size, so the file ends a little over it, plus the CS2 block and the closing
  // braces.
  const size_t target = 20u << 20;
  // App keys are app * 10: 100, 110, 120 and so on. Each block has the same shape, with only the
  // numbers changing.
  for (int app = 10; v.size() < target; ++app) {
    v += "\t\t\t\t\t\"" + std::to_string(app * 10) + "\"\n\t\t\t\t\t{\n";
    v += "\t\t\t\t\t\t\"LastPlayed\"\t\t\"" + std::to_string(1600000000 + app) + "\"\n";
    v += "\t\t\t\t\t\t\"Playtime\"\t\t\"" + std::to_string(rng() % 100000) + "\"\n";
    v += "\t\t\t\t\t\t\"cloud\"\n\t\t\t\t\t\t{\n\t\t\t\t\t\t\t\"last_sync_state\"\t\t\"synchronized\"\n\t\t\t\t\t\t}\n";
    v += "\t\t\t\t\t}\n";
  }
  // The 730 block is appended after all the filler, so it sits about 20 MB into the file.
  v += "\t\t\t\t\t\"730\"\n\t\t\t\t\t{\n\t\t\t\t\t\t\"LaunchOptions\"\t\t\"-novid\"\n\t\t\t\t\t}\n";
  v += "\t\t\t\t}\n\t\t\t}\n\t\t}\n\t}\n}\n";
  return v;
}

// Inputs are generated once per process in a folder under the temp directory.
struct Inputs {
  // A per-run folder that holds every generated file; ~Inputs removes it.
  fs::path root;
  fs::path cfg, user, steam;
  static constexpr const char* kSteamId = "76561198000000000";
  std::string steam_id = kSteamId;
  fs::path vdf;
  size_t config_lines = 0;

  Inputs() {
    std::random_device rd;
    // A random suffix gives each run its own folder, so concurrent or earlier runs do not share
    // files.
    root = fs::temp_directory_path() / ("halvex-bench-" + std::to_string(rd()));
    cfg = root / "game" / "csgo" / "cfg";
    user = root / "steam" / "userdata" / steam_id / "730" / "local" / "cfg";
    steam = root / "steam";
    vdf = steam / "userdata" / steam_id / "config" / "localconfig.vdf";
    // Seed 42 fixes the convar values, so config.cfg has the same content in every run.
    std::mt19937 rng(42);

    // config.cfg: 50,000 lines of convars, binds, comments and blanks.
    std::string c;
    // 2 << 20 is 2 MiB, reserved up front so the 50,000 appends do not keep regrowing the string.
    c.reserve(2 << 20);
    for (size_t i = 0; i < 50000; ++i) {
      // The line kind cycles on i % 10: 0 is a comment, 1 a bind, 2 a blank line, 3 a mixed-case
      // convar. Cases 4 to 9 are quoted values ending in \r\n, so 60% of lines carry Windows line
      // ends.
      switch (i % 10) {
        case 0: c += "// section " + std::to_string(i) + "\n"; break;
        case 1: c += "bind \"KEY" + std::to_string(i) + "\" \"+attack\" // comment\n"; break;
        case 2: c += "\n"; break;
        case 3: c += "Cl_Crosshair_Var" + std::to_string(i) + " 1\n"; break;
        default: c += "cl_convar_" + std::to_string(i) + " \"" + std::to_string(rng() % 1000) + ".5\"\r\n";
      }
      // Counts every line, blanks included, so it ends at 50,000; the read benchmark uses it as
      // its label.
      ++config_lines;
    }
    write(cfg / "config.cfg", c);
    write(cfg / "autoexec.cfg", "sensitivity 2.2\ncl_crosshairsize 3\n");

    std::string convars = "\"config\"\n{\n\t\"convars\"\n\t{\n";
    for (int i = 0; i < 20000; ++i)
      convars += "\t\t\"convar_" + std::to_string(i) + "\"\t\t\"" + std::to_string(i) + "\"\n";
    convars += "\t}\n}\n";
    write(user / "cs2_user_convars_0_slot0.vcfg", convars);
    std::string keys = "\"config\"\n{\n\t\"bindings\"\n\t{\n";
    for (int i = 0; i < 5000; ++i)
      keys += "\t\t\"KEY_" + std::to_string(i) + "\"\t\t\"" + (i % 7 ? "+use" : "<unbound>") + "\"\n";
    keys += "\t}\n}\n";
    write(user / "cs2_user_keys_0_slot0.vcfg", keys);
    std::string video = "\"video.cfg\"\n{\n";
    for (int i = 0; i < 100; ++i) video += "\t\"setting.v" + std::to_string(i) + "\"\t\t\"1\"\n";
    video += "}";
    write(user / "cs2_video.txt", video);

    write(vdf, localconfig_text());
  }
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  ~Inputs() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

// A function-local static, built by the first benchmark that asks for it. Generation therefore
// happens once per process and outside every timed loop.
Inputs& inputs() {
  static Inputs in;
  return in;
}

void BM_ReadCommandFile50kLines(benchmark::State& state) {
  auto& in = inputs();
  // The file is read once before the loop, so only parsing is timed.
  std::ifstream f(in.cfg / "config.cfg", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(f)), {});
  for (auto _ : state) {
    // A fresh map each iteration, so every pass parses into an empty map.
    cs2::RawMap m;
    cs2::read_command_file(text, m);
    benchmark::DoNotOptimize(m.size());
  }
  state.SetLabel(std::to_string(in.config_lines) + " lines");
}
BENCHMARK(BM_ReadCommandFile50kLines)->Unit(benchmark::kMillisecond);

void BM_ReadCurrentConfig(benchmark::State& state) {
  auto& in = inputs();
  std::optional<std::string> cfg = in.cfg.string(), user = in.user.string();
  for (auto _ : state) {
    auto c = cs2::read_current_config(cfg, user);
    benchmark::DoNotOptimize(c.raw.size());
  }
}
BENCHMARK(BM_ReadCurrentConfig)->Unit(benchmark::kMillisecond);

// The whole command's work, including the JSON answer.
void BM_ReadCurrentConfigJson(benchmark::State& state) {
  auto& in = inputs();
  std::optional<std::string> cfg = in.cfg.string(), user = in.user.string();
  for (auto _ : state) {
    // Includes to_json, so the timing covers building the answer, not just reading.
    auto j = cs2::read_current_config(cfg, user).to_json();
    benchmark::DoNotOptimize(j.size());
  }
}
BENCHMARK(BM_ReadCurrentConfigJson)->Unit(benchmark::kMillisecond);

void BM_SetLaunchOptions20MB(benchmark::State& state) {
  auto& in = inputs();
  auto platform = platform::SimPlatform::from_json(Json::object());
  NullEmitter emitter;
  Context ctx(**platform, emitter);
  // Alternates the value so each iteration changes the file. The first iteration writes "-novid
  // -high" over the generated "-novid", and the next writes "-novid" back.
  bool flip = false;
  for (auto _ : state) {
    auto r = cs2::set_cs2_launch_options(ctx, in.steam.string(), in.steam_id, flip ? "-novid" : "-novid -high");
    if (!r) state.SkipWithError(r.error().c_str());
    flip = !flip;
  }
  // Iterations × the file's size measured after the loop, so the reported rate is file bytes
  // rewritten per second.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fs::file_size(in.vdf)));
}
// Real time, because the work is file I/O that thread CPU time would undercount.
BENCHMARK(BM_SetLaunchOptions20MB)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the cp program copying the same file, process start included.
void BM_CpSameFile(benchmark::State& state) {
  auto& in = inputs();
  std::string src = in.vdf.string(), dst = (in.root / "copy.vdf").string();
  // posix_spawnp takes non-const char*. src and dst outlive the loop, so their buffers stay valid
  // for every spawn.
  char* argv[] = {const_cast<char*>("cp"), src.data(), dst.data(), nullptr};
  for (auto _ : state) {
    pid_t pid;
    if (posix_spawnp(&pid, "cp", nullptr, nullptr, argv, environ) != 0) state.SkipWithError("cannot start cp");
    int status = 0;
    // Waiting for the child means each iteration spans cp's whole run, from process start to exit.
    waitpid(pid, &status, 0);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fs::file_size(in.vdf)));
}
BENCHMARK(BM_CpSameFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same copy without a process start: what cp does once running (read the file, write a new
// one; no flush to disk).
void BM_CopySameFileInProcess(benchmark::State& state) {
  auto& in = inputs();
  // A separate target from BM_CpSameFile's copy.vdf.
  fs::path dst = in.root / "copy-in-process.vdf";
  for (auto _ : state) {
    std::error_code ec;
    // From the second iteration the target already exists. Without overwrite_existing, copy_file
    // would fail there.
    if (!fs::copy_file(in.vdf, dst, fs::copy_options::overwrite_existing, ec))
      state.SkipWithError(ec.message().c_str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fs::file_size(in.vdf)));
}
BENCHMARK(BM_CopySameFileInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Exactly a flag and a folder. Because localconfig_text is seeded, the file matches the
  // benchmark's input. The path is printed so the calling script can find it.
  if (argc == 3 && std::strcmp(argv[1], "--write-localconfig") == 0) {
    fs::path f = fs::path(argv[2]) / "userdata" / Inputs::kSteamId / "config" / "localconfig.vdf";
    write(f, localconfig_text());
    std::cout << f.string() << '\n';
    return 0;
  }
  // Initialize consumes the flags it recognizes; any left over are reported, and the program exits
  // with 1.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
