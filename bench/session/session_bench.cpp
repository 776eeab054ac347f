// Opening a long recorded session: load_session on a 50,000-frame file written by our own save
// (pretty JSON, Russian stutter reasons), from reading the file to the answer's text, in both
// answer forms; the old way (the library's event reader, the whole SessionData) beside it; and
// the two file readers alone on the text in memory.
//
// `bench_session --write-session DIR` writes only the session file, as DIR/bench-50k.json.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>

#include "commands/session/session_store.h"
#include "lib/context.h"
#include "lib/dispatcher.h"
#include "platform/sim/sim_platform.h"

namespace {

namespace fs = std::filesystem;
using namespace halvex;
using namespace halvex::session;

constexpr size_t kFrames = 50'000;

// About one sample a second with a stutter every 97 frames, figures with fractions as the sampler
// gives them; its own seed, so the written file is always the same.
SessionData big_session() {
  std::mt19937 rng(50'000);
  auto pct = [&](float lo, float hi) { return lo + (hi - lo) * static_cast<float>(rng() % 10'000) / 10'000.0f; };
  SessionData d;
  d.info.id = "bench-50k";
  d.info.started_at = 1'700'000'000'000;
  uint64_t t = 0;
  for (size_t i = 0; i < kFrames; ++i) {
    SessionFrame f;
    bool stutter = i % 97 == 96;
    f.frame_time_ms = stutter ? 2'600 + rng() % 900 : 990 + rng() % 25;
    t += f.frame_time_ms;
    f.timestamp_ms = d.info.started_at + t - 3;
    f.elapsed_ms = t;
    f.cpu_pct = pct(20, 70);
    if (i % 11 != 0) f.gpu_pct = pct(40, 99);
    f.ram_pct = pct(45, 60);
    f.ram_used_mb = 7'000 + rng() % 2'000;
    f.gpu_vram_used_mb = 5'000 + rng() % 500;
    f.gpu_temp = pct(55, 75);
    f.disk_read_mbps = i % 7 == 0 ? pct(0, 300) : 0.0f;
    f.disk_write_mbps = pct(0, 5);
    f.pagefile_mb = 1'024;
    if (stutter) {
      f.is_stutter = true;
      f.stutter_cause = i % 3 ? StutterCause::Starter : StutterCause::OsBackground;
      f.stutter_reason = i % 3 ? "Стартер: загрузка ассетов 680 MB/s (CPU 12%, GPU 4%)"
                               : "Фоновый I/O: 120 MB/s — Defender/Update конкурирует с CS2";
      ++d.info.stutter_count;
      ++d.info.stutter_causes[std::string(cause_name(f.stutter_cause))];
    }
    d.frames.push_back(std::move(f));
  }
  d.info.ended_at = d.info.started_at + t;
  d.info.duration_ms = t;
  d.info.frame_count = kFrames;
  d.info.avg_cpu_pct = 45.1f;
  d.info.avg_gpu_pct = 69.7f;
  d.info.max_cpu_pct = 70;
  d.info.max_gpu_pct = 99;
  d.info.peak_ram_mb = 8'999;
  d.info.avg_frame_ms = 1'027.3f;
  d.info.p99_frame_ms = 3'300;
  d.info.jitter_ms = 212.4f;
  d.info.max_frame_ms = 3'499;
  d.info.peak_disk_read_mbps = 299.9f;
  return d;
}

struct Rig {
  fs::path dir = fs::temp_directory_path() / ("halvex-bench-session-" + std::to_string(::getpid()));
  std::unique_ptr<platform::SimPlatform> platform;
  NullEmitter emitter;
  std::unique_ptr<Context> ctx;
  std::string text;

  Rig() {
    auto p = platform::SimPlatform::from_json(Json{{"env", {{"APPDATA", dir.string()}}}});
    if (!p) throw std::runtime_error(p.error());
    platform = std::move(*p);
    ctx = std::make_unique<Context>(*platform, emitter);
    if (auto saved = save_session(*ctx, big_session()); !saved) throw std::runtime_error(saved.error());
    text = *read_file(*sessions_dir(*ctx) / "bench-50k.json");
  }
  ~Rig() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // The answer's text as the front doors send it: a command's own text as it is, a value dumped.
  std::string call(const Json& args) {
    auto r = dispatch_answer(command_registry(), *ctx, "load_session", args);
    if (!r) throw std::runtime_error(r.error());
    if (auto* text = std::get_if<JsonText>(&*r)) return std::move(text->text);
    return std::get<Json>(*r).dump(-1, ' ', false, Json::error_handler_t::replace);
  }
};

Rig& rig() {
  static Rig r;
  return r;
}

void BM_LoadSessionColumns(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(rig().call({{"sessionId", "bench-50k"}, {"form", "columns"}}));
  state.counters["answer_bytes"] =
      static_cast<double>(rig().call({{"sessionId", "bench-50k"}, {"form", "columns"}}).size());
}
BENCHMARK(BM_LoadSessionColumns)->Unit(benchmark::kMillisecond);

void BM_LoadSessionWhole(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(rig().call({{"sessionId", "bench-50k"}}));
  state.counters["answer_bytes"] = static_cast<double>(rig().call({{"sessionId", "bench-50k"}}).size());
}
BENCHMARK(BM_LoadSessionWhole)->Unit(benchmark::kMillisecond);

// What load_session did before the quick reader and the columns form, step by step the same:
// read the file, the event reader, the whole SessionData, its text.
void BM_LoadSessionBefore(benchmark::State& state) {
  auto file = *sessions_dir(*rig().ctx) / "bench-50k.json";
  for (auto _ : state) {
    auto text = read_file(file);
    benchmark::DoNotOptimize(read_session_exact(*text).to_json().dump());
  }
}
BENCHMARK(BM_LoadSessionBefore)->Unit(benchmark::kMillisecond);

void BM_ReadExact(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(read_session_exact(rig().text));
  state.counters["file_bytes"] = static_cast<double>(rig().text.size());
}
BENCHMARK(BM_ReadExact)->Unit(benchmark::kMillisecond);

void BM_ReadQuick(benchmark::State& state) {
  if (!read_session_quick(rig().text)) state.SkipWithError("the quick reader gave up on our own file");
  for (auto _ : state) benchmark::DoNotOptimize(read_session_quick(rig().text));
}
BENCHMARK(BM_ReadQuick)->Unit(benchmark::kMillisecond);

// The columns answer alone, from the session in memory to its text: through the document, and
// written straight (what load_session answers now).
void BM_ColumnsAnswer(benchmark::State& state) {
  static const SessionData d = *read_session_quick(rig().text);
  for (auto _ : state) benchmark::DoNotOptimize(d.to_columns_json().dump());
}
BENCHMARK(BM_ColumnsAnswer)->Unit(benchmark::kMillisecond);

void BM_ColumnsText(benchmark::State& state) {
  static const SessionData d = *read_session_quick(rig().text);
  if (d.to_columns_json_text() != d.to_columns_json().dump()) state.SkipWithError("the texts differ");
  for (auto _ : state) benchmark::DoNotOptimize(d.to_columns_json_text());
}
BENCHMARK(BM_ColumnsText)->Unit(benchmark::kMillisecond);

void BM_ReadFile(benchmark::State& state) {
  auto file = *sessions_dir(*rig().ctx) / "bench-50k.json";
  for (auto _ : state) benchmark::DoNotOptimize(read_file(file));
}
BENCHMARK(BM_ReadFile)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--write-session") == 0) {
    fs::create_directories(argv[2]);
    std::ofstream(fs::path(argv[2]) / "bench-50k.json", std::ios::binary) << pretty_json(big_session().to_json());
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  rig();  // the file is written before any timing
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
