#include "commands/monitor/deep_analysis.h"

#include <algorithm>

#include "lib/text.h"

namespace halvex::monitor {

Json AnalysisIssue::to_json() const {
  Json j = Json::object();
  j["severity"] = severity;
  j["category"] = category;
  j["title"] = title;
  j["description"] = description;
  j["fixes"] = fixes;
  return j;
}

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

// Fixes for one interfering process, by the first matching name fragment.
void culprit_fixes(const ProcessInfo& p, std::vector<std::string>& out) {
  auto lower = text::lower_ascii(p.name);
  auto has = [&](std::string_view f) { return lower.find(f) != std::string::npos; };
  if (has("chrome") || has("msedge")) {
    out.push_back(fmt::format("Закрыть {} перед игрой или отключить аппаратное ускорение", p.name));
    out.push_back("Chrome: Настройки → Дополнительные → Система → 'Использовать аппаратное ускорение' → выкл.");
  } else if (has("discord")) {
    out.push_back("Discord: Параметры → Голос и видео → Аппаратное ускорение → выкл.");
    out.push_back("Или используйте браузерную версию Discord вместо приложения");
  } else if (has("msmpeng") || has("antimalware")) {
    out.push_back("Добавить папку CS2 в исключения Windows Defender");
    out.push_back("Win+R → windowsdefender: → Защита от вирусов → Управление настройками → Исключения");
  } else if (has("obs")) {
    out.push_back("OBS активен — трансляция/запись нагружает CPU/GPU. Используйте NVENC encoder вместо x264.");
  } else if (has("teams")) {
    out.push_back(fmt::format("Закрыть {} во время игры — потребляет 200-500 МБ RAM и CPU постоянно", p.name));
  } else {
    out.push_back(fmt::format("Закрыть {} перед запуском CS2", p.name));
  }
}

}  // namespace

// The sample names no processor or video card, so the texts speak of "the processor" and "the video
// card" rather than of one machine's models.
DeepAnalysis deep_analyze(const RealtimeStats& s, const std::vector<ProcessInfo>& processes) {
  const float cpu = s.cpu_usage_percent;
  const float ram = s.ram_usage_percent;
  const float gpu0 = s.gpu_usage_percent.value_or(0.0f);
  const uint64_t used = s.gpu_vram_used_mb.value_or(0);
  // Without a known, non-zero size the share is meaningless, so the video-memory rules stay silent.
  const uint64_t size = s.gpu_vram_total_mb.value_or(0);
  const float vram = size == 0 ? 0.0f : static_cast<float>(used) / static_cast<float>(size) * 100.0f;
  const uint64_t free = s.ram_total_mb > s.ram_used_mb ? s.ram_total_mb - s.ram_used_mb : 0;
  const float read = s.disk_read_mbps;
  const float write = s.disk_write_mbps;

  std::vector<AnalysisIssue> issues;
  auto add = [&](const char* severity, const char* category, std::string title, std::string description,
                 std::vector<std::string> fixes) {
    issues.push_back({severity, category, std::move(title), std::move(description), std::move(fixes)});
  };

  if (auto t = s.cpu_temp_celsius) {
    if (*t > 95.0f) {
      add("critical", "thermal", fmt::format("Критический перегрев CPU: {}°C", text::f0(*t)),
          fmt::format("Температура процессора {}°C — процессор агрессивно снижает частоту (TJ Max ~95°C). Во "
                      "время игры возможны зависания и BSOD.",
                      text::f0(*t)),
          {"Немедленно улучшить охлаждение — минимум 240мм AIO или мощный башенный кулер",
           "Проверить нанесение термопасты — заменить жидким металлом или качественной пастой (NT-H1, MX-4)",
           "Проверить крепление кулера — прижим должен быть равномерным",
           "Включить PBO Eco Mode в BIOS для снижения TDP при сохранении производительности",
           "Улучшить воздушный поток корпуса (фронтальные 3×120мм на вдув)"});
    } else if (*t > 85.0f) {
      add("warning", "thermal", fmt::format("Высокая температура CPU: {}°C", text::f0(*t)),
          fmt::format("Температура CPU {}°C близка к пределу процессора (95°C). Возможен периодический "
                      "троттлинг при пиковой нагрузке.",
                      text::f0(*t)),
          {"Заменить термопасту (рекомендуется каждые 2–3 года)",
           "Настроить кривую вентиляторов в BIOS — добавить оборотов при 75°C+",
           "Проверить чистоту радиатора кулера от пыли",
           "В BIOS: включить PBO с лимитом EDC/TDC для более предсказуемого теплопакета"});
    } else if (*t > 75.0f) {
      add("info", "thermal", fmt::format("Температура CPU: {}°C — в норме, но есть запас для улучшения", text::f0(*t)),
          "Текущая температура приемлема для процессора. При длительных игровых сессиях следите за показателями.",
          {"Настроить кривую вентиляторов для лучшего баланса шум/охлаждение"});
    }
  }

  if (auto t = s.gpu_temp_celsius) {
    if (*t > 87.0f) {
      add("critical", "thermal", fmt::format("Критический перегрев GPU: {}°C", text::f0(*t)),
          fmt::format("Видеокарта при {}°C снижает частоты (TJ Max ~89°C). FPS резко падает, возможны "
                      "артефакты.",
                      text::f0(*t)),
          {"Почистить вентиляторы и радиатор видеокарты от пыли",
           "В MSI Afterburner задать агрессивную кривую вентиляторов (100% при 85°C)",
           "Проверить наличие пылевых фильтров и их состояние",
           "Переклеить термопрокладки на VRM и памяти (если карте более 3 лет)",
           "Обеспечить вывод горячего воздуха из корпуса — задняя и верхняя решётки"});
    } else if (*t > 80.0f) {
      add("warning", "thermal", fmt::format("Высокая температура GPU: {}°C", text::f0(*t)),
          fmt::format("Видеокарта при {}°C. Тротлинг пока не начался, но при длительной нагрузке возможен.",
                      text::f0(*t)),
          {"Почистить вентиляторы GPU от пыли", "Скорректировать кривую вентиляторов в MSI Afterburner",
           "Добавить вытяжные вентиляторы в корпус"});
    }
  }

  if (vram > 90.0f) {
    add("critical", "vram", fmt::format("Критическое заполнение VRAM: {}% ({} МБ / {} МБ)", text::f0(vram), used, size),
        "VRAM видеокарты почти переполнена. CS2 выгружает текстуры в ОЗУ — гарантированы фризы при перезарядке "
        "оружия и переходе на другую карту.",
        {"Снизить качество текстур до Medium в настройках CS2",
         "Отключить аппаратное ускорение в Chrome: Настройки → Система → выключить 'Использовать аппаратное "
         "ускорение'",
         "Отключить аппаратное ускорение в Discord: Параметры → Голос и видео → выключить 'Аппаратное ускорение'",
         "Закрыть лишние браузерные вкладки перед запуском игры"});
  } else if (vram > 75.0f) {
    add("warning", "vram", fmt::format("Высокое использование VRAM: {}% ({} МБ / {} МБ)", text::f0(vram), used, size),
        "VRAM заполнена более чем на 75%. При длительной игровой сессии или добавлении нагрузки возможны фризы.",
        {"Закрыть Chrome и Discord перед игрой — освобождает 500–2000 МБ VRAM",
         "Следить за использованием VRAM в MSI Afterburner во время игры"});
  }

  if (ram > 88.0f) {
    add("critical", "ram", fmt::format("Критическая нехватка ОЗУ: свободно {} МБ", free),
        fmt::format("Использовано {}% ОЗУ ({} МБ / {} МБ). Windows активно использует файл подкачки. Фризы в игре "
                    "100–500мс — прямое следствие этой проблемы.",
                    text::f0(ram), s.ram_used_mb, s.ram_total_mb),
        {"Закрыть Chrome (каждая вкладка ~100–300 МБ RAM)", "Отключить Teams и Slack во время игры",
         fmt::format("Рассмотреть апгрейд ОЗУ: для этой системы рекомендуется {} ГБ в dual-channel",
                     s.ram_total_mb >= 16384 ? "32+" : "32"),
         "Включить XMP/EXPO в BIOS — правильная скорость памяти критична для Ryzen (IMC нагружен меньше)",
         "Отключить автозапуск ненужных программ: Win+R → msconfig → Автозагрузка"});
  } else if (ram > 75.0f) {
    add("warning", "ram", fmt::format("Высокое использование ОЗУ: {}%", text::f0(ram)),
        "Оперативная память заполнена более чем на 75%. При открытии новых приложений или смене карты возможны "
        "микрофризы.",
        {"Закрыть ненужные приложения перед игрой", "Убедитесь что XMP/EXPO включён в BIOS (важно для процессора)"});
  }

  if (cpu > 90.0f) {
    add("critical", "cpu", fmt::format("Критическая нагрузка CPU: {}%", text::f0(cpu)),
        fmt::format("Процессор загружен на {}%. При GPU {}% это означает CPU-bottleneck: кадры в очереди на "
                    "рендер накапливаются, задержка ввода резко растёт.",
                    text::f0(cpu), text::f0(gpu0)),
        {"Закрыть все браузеры, Discord, Steam overlay",
         "В CS2: снизить качество теней до Minimum (самая CPU-тяжёлая настройка)",
         "Отключить Xbox Game Bar: Параметры Windows → Игры → Xbox Game Bar → выкл.",
         "Отключить оверлей GeForce Experience (добавляет 2–5% нагрузки CPU)",
         "Установить план электропитания 'Максимальная производительность' или 'AMD Ryzen Balanced'",
         "Проверить нет ли процессов Windows Update/Defender в фоне"});
  } else if (cpu > 75.0f && gpu0 < 50.0f) {
    add("warning", "cpu", fmt::format("CPU-ограничение: CPU {}% при GPU {}%", text::f0(cpu), text::f0(gpu0)),
        "Процессор явно опережает видеокарту по нагрузке — возможный CPU bottleneck. Часть кадров ограничена "
        "скоростью обработки CPU.",
        {"Закрыть фоновые приложения — особенно браузер и Discord", "Снизить качество теней в CS2",
         "Проверить температуру CPU — возможен тепловой троттлинг"});
  }

  if (s.gpu_usage_percent && cpu > 30.0f && *s.gpu_usage_percent < 5.0f) {
    add("warning", "gpu", "GPU показывает 0% нагрузки — возможна проблема с определением",
        "При значительной нагрузке CPU видеокарта показывает почти нулевую загрузку. Это может быть ошибкой "
        "мониторинга или игра запускается на интегрированной графике процессора.",
        {"Убедитесь что CS2 запускается на дискретной видеокарте: ПКМ на cs2.exe → Запустить с графическим процессором → NVIDIA",
         "Проверить в BIOS: Render Standby или отключить iGPU если не нужна",
         "Обновить драйверы NVIDIA с официального сайта (не через GeForce Experience)",
         "В настройках Windows: Параметры → Система → Экран → Графика → cs2.exe → Высокая производительность"});
  }

  std::vector<const ProcessInfo*> culprits;
  for (const auto& p : processes)
    if (p.is_known_interferer && p.cpu_pct > 1.0f) culprits.push_back(&p);
  if (!culprits.empty()) {
    float sum = 0;
    std::string items;
    std::vector<std::string> fixes;
    for (const auto* p : culprits) {
      sum += p->cpu_pct;
      if (!items.empty()) items += ", ";
      items += fmt::format("{} ({}% CPU, {} МБ)", p->name, text::f0(p->cpu_pct), p->ram_mb);
      culprit_fixes(*p, fixes);
    }
    add(sum > 20.0f || culprits.size() >= 4 ? "warning" : "info", "process",
        fmt::format("{} мешающих процесса отнимают {}% CPU", culprits.size(), text::f0(sum)),
        fmt::format("Обнаружены процессы конкурирующие с CS2 за ресурсы: {}", items), std::move(fixes));
  }

  float top3 = 0;
  for (size_t i = 0; i < std::min<size_t>(3, processes.size()); ++i) top3 += processes[i].cpu_pct;
  if (cpu > 60.0f && top3 < 20.0f) {
    add("info", "os", "Высокая CPU-нагрузка без явного виновника",
        "Суммарная нагрузка CPU высокая, но ни один процесс не является явным источником. Возможны фоновые службы "
        "Windows (обновления, индексирование, телеметрия).",
        {"Проверить Диспетчер задач → вкладка 'Производительность' → 'Открыть монитор ресурсов' для детального "
         "анализа",
         "Запустить 'services.msc' и отключить: SysMain (Superfetch), Connected Devices Platform, Диагностическое "
         "отслеживание",
         "Отключить телеметрию: Win+R → gpedit.msc → Конфигурация компьютера → Административные шаблоны → "
         "Компоненты Windows → Сбор данных",
         "Проверить нет ли Windows Update в фоне (wuauclt.exe, TiWorker.exe)"});
  }

  if (read > 300.0f) {
    add("warning", "ssd", fmt::format("Высокая нагрузка на диск: {} MB/s чтение", text::f0(read)),
        fmt::format("Диск активно читает данные ({} MB/s) в момент анализа. Это может быть Windows Defender, Update "
                    "или Steam — всё это конкурирует с CS2 и вызывает I/O-фризы.",
                    text::f0(read)),
        {"Добавить папку CS2 в исключения Windows Defender: Win+R → windowsdefender: → Исключения",
         "Проверить Диспетчер задач → вкладка Производительность → Диск — какой процесс читает",
         "Приостановить Windows Update: Параметры → Windows Update → Приостановить на 1 неделю",
         "Отключить индексирование: ПКМ на диске C: → Свойства → снять 'Разрешить индексировать содержимое'"});
  }

  if (ram > 75.0f && write > 100.0f) {
    add("warning", "ssd", fmt::format("Активный pagefile: {} MB/s запись при RAM {}%", text::f0(write), text::f0(ram)),
        "Windows активно использует файл подкачки — ОЗУ заполнена и страницы свапаются на SSD. Даже NVMe создаёт "
        "задержки 0.5–3 секунды при обращении к pagefile во время игры.",
        {"Закрыть Chrome (каждая вкладка 100–300 МБ) и Discord перед запуском CS2",
         "Проверить сколько памяти реально доступно: Ctrl+Shift+Esc → Производительность → Память",
         fmt::format("Рассмотреть апгрейд до 32 ГБ ОЗУ — при {} ГБ pagefile неизбежен в тяжёлых сценах",
                     s.ram_total_mb / 1024),
         "Установить plan электропитания 'Максимальная производительность' — уменьшает swap activity"});
  }

  if (auto t = s.nvme_temp_celsius) {
    if (*t > 75.0f) {
      add("critical", "ssd", fmt::format("Критический перегрев NVMe: {}°C", text::f0(*t)),
          fmt::format("NVMe накопитель при {}°C активно снижает скорость чтения для защиты от повреждений (thermal "
                      "throttle начинается от 70°C). Это прямая причина внезапных фризов 0.5–2 секунды при которых "
                      "CPU и GPU выглядят нормально.",
                      text::f0(*t)),
          {"Установить алюминиевый радиатор на M.2 слот (стоит 200–500₽, снижает temp на 15–20°C)",
           "Направить поток воздуха от корпусных вентиляторов на M.2 слот",
           "Если накопитель под видеокартой — убедиться что карта не перекрывает вентиляцию",
           "Проверить термопрокладку между накопителем и радиатором материнской платы (если есть)"});
    } else if (*t > 65.0f) {
      add("warning", "ssd", fmt::format("Повышенная температура NVMe: {}°C", text::f0(*t)),
          fmt::format("NVMe при {}°C — близко к порогу throttle (70°C). При длительной нагрузке (матч 30+ минут) "
                      "температура может вырасти и вызвать фризы.",
                      text::f0(*t)),
          {"Рассмотреть установку радиатора на M.2 слот",
           "Улучшить обдув внутри корпуса — добавить вытяжной вентилятор сзади"});
    }
  }

  if (cpu > 50.0f || gpu0 > 70.0f) {
    add("info", "os", "Рекомендуемые настройки CS2 для этой системы",
        "Набор оптимальных launch options и cvars для вашей конфигурации.",
        {"Launch options: -novid -nojoy -high -threads 12 +fps_max 0 +cl_showfps 1",
         "В autoexec.cfg: fps_max 0; r_shadowrendertotexture 0; mat_antialias 0",
         "Для видеокарт NVIDIA RTX: включить DLSS Performance или Quality в настройках для экономии GPU при высоком FPS",
         "Режим NVIDIA Reflex: Включить + Boost (снижает задержку ввода на 20–40мс)",
         "Вертикальная синхронизация: ВЫКЛ в игре, ВЫКЛ в панели NVIDIA"});
  }

  DeepAnalysis d;
  for (const auto& i : issues) {
    if (i.severity == "critical") ++d.critical_count;
    else if (i.severity == "warning") ++d.warning_count;
    else if (i.severity == "info") ++d.info_count;
  }
  uint64_t penalty = 25ull * d.critical_count + 10ull * d.warning_count + 3ull * d.info_count;
  d.health_score = penalty > 100 ? 0 : static_cast<uint32_t>(100 - penalty);
  if (issues.empty()) d.summary = "Система полностью оптимизирована для CS2.";
  else if (d.critical_count > 0)
    d.summary = fmt::format("Обнаружено {} критических проблем — немедленно требует внимания", d.critical_count);
  else if (d.warning_count > 0)
    d.summary = fmt::format("Система работает, но {} предупреждений могут влиять на FPS", d.warning_count);
  else d.summary = "Критических проблем нет. Есть рекомендации для оптимизации.";
  d.issues = std::move(issues);
  return d;
}

}  // namespace halvex::monitor
