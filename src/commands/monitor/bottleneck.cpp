/*
 * Classifies one realtime stats snapshot as a single bottleneck and fills in its title,
 * description, advice and CS2 setting hints. The checks run in a fixed priority: CPU overheat, GPU
 * overheat, VRAM, RAM, CPU-bound, GPU-bound, then balanced. The first match wins, so an
 * overheating CPU hides full VRAM. Severity is the distance past a base value divided by a span,
 * capped at 1. The JSON writers emit every field, including an empty hint list for CPU overheat.
 */
#include "commands/monitor/bottleneck.h"

#include <algorithm>

#include "lib/text.h"

namespace halvex::monitor {

namespace {

// Hints shared by the GPU overheat and GPU-bound cases.
std::vector<Cs2SettingHint> graphics_settings() {
  return {
      {"mat_antialias", "Сглаживание MSAA", "0", "MSAA очень дорогое, FXAA достаточно"},
      {"r_shadowrendertotexture", "Качество теней", "0", "Наибольший прирост FPS от одной настройки"},
      {"mat_picmip", "Качество текстур", "1", "Средние текстуры почти не влияют на визуал"},
  };
}

}  // namespace

Json Cs2SettingHint::to_json() const {
  Json j = Json::object();
  j["cvar"] = cvar;
  j["current_hint"] = current_hint;
  j["recommended_value"] = recommended_value;
  j["reason"] = reason;
  return j;
}

Json BottleneckAnalysis::to_json() const {
  Json j = Json::object();
  j["bottleneck"] = bottleneck;
  j["severity"] = f32_json(severity);
  j["title"] = title;
  j["description"] = description;
  j["recommendations"] = recommendations;
  Json settings = Json::array();
  for (const auto& s : cs2_settings) settings.push_back(s.to_json());
  j["cs2_settings"] = std::move(settings);
  return j;
}

BottleneckAnalysis analyze_bottleneck(const RealtimeStats& s) {
  const float cpu = s.cpu_usage_percent;
  const float ram = s.ram_usage_percent;
  // Missing GPU usage counts as 0%, so with no GPU data a CPU above 85% is reported as CPU-bound.
  const float gpu = s.gpu_usage_percent.value_or(0.0f);
  const uint64_t used = s.gpu_vram_used_mb.value_or(0);
  // Missing total VRAM assumes 8192 MB and missing used VRAM counts as 0. Without readings, VRAM
  // is therefore 0% and that rule cannot fire; a reported total of 0 also gives 0%.
  const uint64_t total = s.gpu_vram_total_mb.value_or(8192);
  const float vram = total == 0 ? 0.0f : static_cast<float>(used) / static_cast<float>(total) * 100.0f;
  // Stays at 0 instead of wrapping when used exceeds total.
  const uint64_t free = s.ram_total_mb > s.ram_used_mb ? s.ram_total_mb - s.ram_used_mb : 0;
  // The next multiple of 8 GB strictly above the whole gigabytes installed: 16384 MB gives 24, and
  // 12288 MB gives 16.
  const uint64_t upgrade_gb = (s.ram_total_mb / 1024 + 8) / 8 * 8;

  BottleneckAnalysis a;
  if (s.cpu_temp_celsius && *s.cpu_temp_celsius > 90.0f) {
    float t = *s.cpu_temp_celsius;
    a.bottleneck = "thermal_cpu";
    // 95°C gives (95-80)/20 = 0.75, and 100°C or more caps at 1. The rule needs more than 90, so
    // severity here is always above 0.5.
    a.severity = std::min((t - 80.0f) / 20.0f, 1.0f);
    a.title = "Перегрев процессора";
    a.description = fmt::format(
        "Температура CPU {}°C — процессор снижает частоту для защиты. Производительность резко упала.", text::f0(t));
    a.recommendations = {"Продуть кулер от пыли", "Заменить термопасту (если более 2 лет)",
                         "Улучшить вентиляцию корпуса", "Проверить крепление кулера"};
  } else if (s.gpu_temp_celsius && *s.gpu_temp_celsius > 85.0f) {
    float t = *s.gpu_temp_celsius;
    a.bottleneck = "thermal_gpu";
    // 90°C gives 15/25 = 0.6.
    a.severity = std::min((t - 75.0f) / 25.0f, 1.0f);
    a.title = "Перегрев видеокарты";
    a.description = fmt::format(
        "Температура GPU {}°C — карта снижает частоты. Почистите кулер и задайте кривую вентиляторов.", text::f0(t));
    a.recommendations = {"Почистить радиатор и вентиляторы GPU", "Настроить кривую вентиляторов в MSI Afterburner",
                         "Улучшить вентиляцию корпуса"};
    a.cs2_settings = graphics_settings();
  } else if (vram > 90.0f) {
    a.bottleneck = "vram";
    // 95% VRAM gives 0.75.
    a.severity = std::min((vram - 80.0f) / 20.0f, 1.0f);
    a.title = "Нехватка видеопамяти (VRAM)";
    a.description =
        fmt::format("VRAM заполнена на {}% ({} МБ / {} МБ). CS2 выгружает текстуры в ОЗУ — фризы неизбежны.",
                    text::f0(vram), used, total);
    a.recommendations = {"Снизить качество текстур в настройках CS2",
                         "Закрыть Chrome/Discord (аппаратное ускорение ест VRAM)",
                         "Уменьшить разрешение или перейти на 4:3"};
    a.cs2_settings = {{"mat_picmip", "Качество текстур", "1", "Снижает использование VRAM на 30-40%"}};
  } else if (ram > 85.0f) {
    a.bottleneck = "ram";
    // 90% RAM gives 0.6.
    a.severity = std::min((ram - 75.0f) / 25.0f, 1.0f);
    a.title = "Нехватка оперативной памяти";
    a.description = fmt::format(
        "ОЗУ заполнена на {}% (свободно {} МБ). Windows использует файл подкачки — это вызывает фризы и микролаги.",
        text::f0(ram), free);
    a.recommendations = {"Закрыть браузерные вкладки (Chrome/Edge съедают сотни МБ каждая)",
                         "Закрыть Discord, Teams, Spotify во время игры",
                         "Отключить автозапуск ненужных программ (msconfig → Автозагрузка)",
                         fmt::format("Рассмотреть апгрейд до {} ГБ ОЗУ", upgrade_gb)};
    a.cs2_settings = {
        {"cl_forcepreload", "Предзагрузка ресурсов", "0", "При нехватке RAM предзагрузка ухудшает ситуацию"}};
  } else if (gpu < 60.0f && cpu > 85.0f) {
    // Needs both a busy CPU and an underused GPU. A CPU at 91% gives 21/30 = 0.7.
    a.bottleneck = "cpu";
    a.severity = std::min((cpu - 70.0f) / 30.0f, 1.0f);
    a.title = "Узкое горлышко: Процессор";
    a.description = fmt::format(
        "CPU {}% при GPU {}%. Процессор не успевает обрабатывать кадры — FPS ограничен ЦП, а не видеокартой.",
        text::f0(cpu), text::f0(gpu));
    a.recommendations = {"Закрыть браузер, Discord, фоновые программы",
                         "Снизить качество теней (самая CPU-тяжёлая настройка)",
                         "Отключить Xbox Game Bar и оверлеи (GeForce Experience, Discord)",
                         "Установить план электропитания «Максимальная производительность»",
                         "Проверить температуру CPU — возможен троттлинг"};
    a.cs2_settings = {
        {"r_shadowrendertotexture", "Качество теней", "0", "Тени — главная CPU-нагрузка в CS2"},
        {"fps_max", "Ограничение FPS", "0", "Снятие ограничения позволяет CPU работать равномернее"},
    };
  } else if (gpu > 90.0f) {
    a.bottleneck = "gpu";
    // Reached only when the CPU rule did not match. For example, a GPU at 95% gives 0.75.
    a.severity = std::min((gpu - 80.0f) / 20.0f, 1.0f);
    a.title = "Узкое горлышко: Видеокарта";
    a.description = fmt::format(
        "GPU {}% при CPU {}%. Видеокарта нагружена полностью — для повышения FPS нужно снижать графические "
        "настройки.",
        text::f0(gpu), text::f0(cpu));
    a.recommendations = {"Снизить разрешение или использовать 4:3 Stretched", "Отключить MSAA сглаживание",
                         "Снизить качество теней и текстур", "Отключить аппаратное ускорение в Discord и браузере"};
    a.cs2_settings = graphics_settings();
  } else {
    a.bottleneck = "balanced";
    // The fallback case always reports severity 0.
    a.severity = 0.0f;
    a.title = "Система сбалансирована";
    a.description = fmt::format("CPU: {}%, GPU: {}%, RAM: {}%. Критических узких мест не обнаружено.", text::f0(cpu),
                                text::f0(gpu), text::f0(ram));
    a.recommendations = {"Закройте фоновые приложения для стабильности FPS",
                         "Включите XMP/EXPO в BIOS для разгона памяти",
                         "Используйте игровой режим Windows для приоритизации CS2"};
    a.cs2_settings = {{"fps_max", "Ограничение FPS", "0", "Снятие лимита даёт максимальный отклик"}};
  }
  return a;
}

}  // namespace halvex::monitor
