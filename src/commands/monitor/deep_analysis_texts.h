/*
 * Holds every text the in-depth analysis shows, grouped by the rule letters of kRules.
 * deep_analyze passes titles, descriptions and each element of a fix array through Filler, so each
 * fix element becomes one fix in its listed order. The process table is matched apart from the
 * rest by culprit_fixes, which supplies only {name}. The summaries are formatted with only their
 * own count. A new placeholder here therefore needs a matching argument where its text is
 * formatted, or fmt throws at run time.
 */
#pragma once
// Every text of the in-depth analysis, in rule order. Placeholders are fmt named arguments, filled
// from the facts of one sample (see deep_analysis.cpp); the texts themselves hold no other braces.
#include <string_view>

namespace halvex::monitor::deep_texts {

using T = std::string_view;

// ---- A: processor temperature
inline constexpr T kCpuHotCriticalTitle = "Критический перегрев CPU: {cpu_t}°C";
// The limit quoted here is the same 95 that the critical rule must strictly exceed. {cpu_t} always
// has a value here because the rule needs a reading to fire.
inline constexpr T kCpuHotCriticalDesc =
    "Температура процессора {cpu_t}°C — процессор агрессивно снижает частоту (TJ Max ~95°C). Во время игры "
    "возможны зависания и BSOD.";
// These hold no placeholders, so formatting passes them through unchanged.
inline constexpr T kCpuHotCriticalFixes[] = {
    "Немедленно улучшить охлаждение — минимум 240мм AIO или мощный башенный кулер",
    "Проверить нанесение термопасты — заменить жидким металлом или качественной пастой (NT-H1, MX-4)",
    "Проверить крепление кулера — прижим должен быть равномерным",
    "Включить PBO Eco Mode в BIOS для снижения TDP при сохранении производительности",
    "Улучшить воздушный поток корпуса (фронтальные 3×120мм на вдув)",
};
// Shown only for readings above 85 up to 95, since a hotter reading is taken by the critical rule
// of the same group first.
inline constexpr T kCpuHotWarningTitle = "Высокая температура CPU: {cpu_t}°C";
inline constexpr T kCpuHotWarningDesc =
    "Температура CPU {cpu_t}°C близка к пределу процессора (95°C). Возможен периодический троттлинг при пиковой "
    "нагрузке.";
inline constexpr T kCpuHotWarningFixes[] = {
    "Заменить термопасту (рекомендуется каждые 2–3 года)",
    "Настроить кривую вентиляторов в BIOS — добавить оборотов при 75°C+",
    "Проверить чистоту радиатора кулера от пыли",
    "В BIOS: включить PBO с лимитом EDC/TDC для более предсказуемого теплопакета",
};
// Shown for readings above 75 up to 85, as an info worth 3 points off the score.
inline constexpr T kCpuWarmTitle = "Температура CPU: {cpu_t}°C — в норме, но есть запас для улучшения";
inline constexpr T kCpuWarmDesc =
    "Текущая температура приемлема для процессора. При длительных игровых сессиях следите за показателями.";
inline constexpr T kCpuWarmFixes[] = {
    "Настроить кривую вентиляторов для лучшего баланса шум/охлаждение",
};

// ---- B: graphics temperature
inline constexpr T kGpuHotCriticalTitle = "Критический перегрев GPU: {gpu_t}°C";
// {gpu_t} always has a value here because the rule only fires on a reading above 87.
inline constexpr T kGpuHotCriticalDesc =
    "Видеокарта при {gpu_t}°C снижает частоты (TJ Max ~89°C). FPS резко падает, возможны артефакты.";
inline constexpr T kGpuHotCriticalFixes[] = {
    "Почистить вентиляторы и радиатор видеокарты от пыли",
    "В MSI Afterburner задать агрессивную кривую вентиляторов (100% при 85°C)",
    "Проверить наличие пылевых фильтров и их состояние",
    "Переклеить термопрокладки на VRM и памяти (если карте более 3 лет)",
    "Обеспечить вывод горячего воздуха из корпуса — задняя и верхняя решётки",
};
// Covers readings above 80 up to 87; a hotter reading fires the critical text instead.
inline constexpr T kGpuHotWarningTitle = "Высокая температура GPU: {gpu_t}°C";
inline constexpr T kGpuHotWarningDesc =
    "Видеокарта при {gpu_t}°C. Тротлинг пока не начался, но при длительной нагрузке возможен.";
inline constexpr T kGpuHotWarningFixes[] = {
    "Почистить вентиляторы GPU от пыли",
    "Скорректировать кривую вентиляторов в MSI Afterburner",
    "Добавить вытяжные вентиляторы в корпус",
};

// ---- C: video memory
inline constexpr T kVramCriticalTitle = "Критическое заполнение VRAM: {vram}% ({used} МБ / {size} МБ)";
// The title's {vram} is used over size; {used} and {size} are megabytes as the sample reports
// them. This fires only when the share is above 90.
inline constexpr T kVramCriticalDesc =
    "VRAM видеокарты почти переполнена. CS2 выгружает текстуры в ОЗУ — гарантированы фризы при перезарядке "
    "оружия и переходе на другую карту.";
inline constexpr T kVramCriticalFixes[] = {
    "Снизить качество текстур до Medium в настройках CS2",
    "Отключить аппаратное ускорение в Chrome: Настройки → Система → выключить 'Использовать аппаратное "
    "ускорение'",
    "Отключить аппаратное ускорение в Discord: Параметры → Голос и видео → выключить 'Аппаратное ускорение'",
    "Закрыть лишние браузерные вкладки перед запуском игры",
};
// Covers a share above 75 up to 90. Example: 7000 MB of 8192 is about 85.4%, so this text fires.
inline constexpr T kVramWarningTitle = "Высокое использование VRAM: {vram}% ({used} МБ / {size} МБ)";
inline constexpr T kVramWarningDesc =
    "VRAM заполнена более чем на 75%. При длительной игровой сессии или добавлении нагрузки возможны фризы.";
inline constexpr T kVramWarningFixes[] = {
    "Закрыть Chrome и Discord перед игрой — освобождает 500–2000 МБ VRAM",
    "Следить за использованием VRAM в MSI Afterburner во время игры",
};

// ---- D: memory
inline constexpr T kRamCriticalTitle = "Критическая нехватка ОЗУ: свободно {free} МБ";
// {ram} is the sample's own percentage, while the title's {free} is total minus used, clamped at
// 0.
inline constexpr T kRamCriticalDesc =
    "Использовано {ram}% ОЗУ ({ram_used} МБ / {ram_total} МБ). Windows активно использует файл подкачки. Фризы в "
    "игре 100–500мс — прямое следствие этой проблемы.";
// {ram_advice}: "32+" with 16 GB or more installed, else "32".
inline constexpr T kRamCriticalFixes[] = {
    "Закрыть Chrome (каждая вкладка ~100–300 МБ RAM)",
    "Отключить Teams и Slack во время игры",
    "Рассмотреть апгрейд ОЗУ: для этой системы рекомендуется {ram_advice} ГБ в dual-channel",
    "Включить XMP/EXPO в BIOS — правильная скорость памяти критична для Ryzen (IMC нагружен меньше)",
    "Отключить автозапуск ненужных программ: Win+R → msconfig → Автозагрузка",
};
// Covers memory use above 75% up to 88%.
inline constexpr T kRamWarningTitle = "Высокое использование ОЗУ: {ram}%";
inline constexpr T kRamWarningDesc =
    "Оперативная память заполнена более чем на 75%. При открытии новых приложений или смене карты возможны "
    "микрофризы.";
// Unlike the critical fixes, these use no placeholders.
inline constexpr T kRamWarningFixes[] = {
    "Закрыть ненужные приложения перед игрой",
    "Убедитесь что XMP/EXPO включён в BIOS (важно для процессора)",
};

// ---- E: processor load
inline constexpr T kCpuLoadCriticalTitle = "Критическая нагрузка CPU: {cpu}%";
// {gpu} shows 0 when the load is unknown, because that value defaults to 0.
inline constexpr T kCpuLoadCriticalDesc =
    "Процессор загружен на {cpu}%. При GPU {gpu}% это означает CPU-bottleneck: кадры в очереди на рендер "
    "накапливаются, задержка ввода резко растёт.";
inline constexpr T kCpuLoadCriticalFixes[] = {
    "Закрыть все браузеры, Discord, Steam overlay",
    "В CS2: снизить качество теней до Minimum (самая CPU-тяжёлая настройка)",
    "Отключить Xbox Game Bar: Параметры Windows → Игры → Xbox Game Bar → выкл.",
    "Отключить оверлей GeForce Experience (добавляет 2–5% нагрузки CPU)",
    "Установить план электропитания 'Максимальная производительность' или 'AMD Ryzen Balanced'",
    "Проверить нет ли процессов Windows Update/Defender в фоне",
};
// Fires for a processor load above 75 up to 90 with a graphics load under 50. An unknown graphics
// load counts as 0, so this can fire without a graphics reading.
inline constexpr T kCpuBoundTitle = "CPU-ограничение: CPU {cpu}% при GPU {gpu}%";
inline constexpr T kCpuBoundDesc =
    "Процессор явно опережает видеокарту по нагрузке — возможный CPU bottleneck. Часть кадров ограничена "
    "скоростью обработки CPU.";
inline constexpr T kCpuBoundFixes[] = {
    "Закрыть фоновые приложения — особенно браузер и Discord",
    "Снизить качество теней в CS2",
    "Проверить температуру CPU — возможен тепловой троттлинг",
};

// ---- F: graphics load missing
inline constexpr T kGpuIdleTitle = "GPU показывает 0% нагрузки — возможна проблема с определением";
// Rule F needs an actual graphics reading under 5% while the processor is above 30%, so an absent
// reading never shows this.
inline constexpr T kGpuIdleDesc =
    "При значительной нагрузке CPU видеокарта показывает почти нулевую загрузку. Это может быть ошибкой "
    "мониторинга или игра запускается на интегрированной графике процессора.";
inline constexpr T kGpuIdleFixes[] = {
    "Убедитесь что CS2 запускается на дискретной видеокарте: ПКМ на cs2.exe → Запустить с графическим "
    "процессором → NVIDIA",
    "Проверить в BIOS: Render Standby или отключить iGPU если не нужна",
    "Обновить драйверы NVIDIA с официального сайта (не через GeForce Experience)",
    "В настройках Windows: Параметры → Система → Экран → Графика → cs2.exe → Высокая производительность",
};

// ---- G: interfering processes. {items} lists them; the fixes come per process from the table below.
inline constexpr T kCulpritsTitle = "{count} мешающих процесса отнимают {sum}% CPU";
// {items} is the joined list built by Filler, one kCulpritItem per culprit.
inline constexpr T kCulpritsDesc = "Обнаружены процессы конкурирующие с CS2 за ресурсы: {items}";
// Filled per process: {cpu} is that process's share and {ram} its ram_mb as reported.
inline constexpr T kCulpritItem = "{name} ({cpu}% CPU, {ram} МБ)";
// Placed only between items, never before the first one.
inline constexpr T kCulpritItemSeparator = ", ";

// Fixes for one process, by the first row one of whose fragments its lower-cased name contains;
// {name} is the name as the system reports it.
struct CulpritFixes {
  // Matched as substrings of the lower-cased name, so "obs" matches any name containing those
  // letters.
  T fragments[2];  // empty fragments match nothing
  // Only {name} is supplied when these are formatted; any other placeholder here would make fmt
  // throw.
  T fixes[2];      // an empty fix is not shown
};
// Row order decides ties: a name matching two rows gets only the first row's fixes. Rows with one
// fragment or one fix fill the second slot with an empty string.
inline constexpr CulpritFixes kCulpritFixes[] = {
    {{"chrome", "msedge"},
     {"Закрыть {name} перед игрой или отключить аппаратное ускорение",
      "Chrome: Настройки → Дополнительные → Система → 'Использовать аппаратное ускорение' → выкл."}},
    {{"discord", ""},
     {"Discord: Параметры → Голос и видео → Аппаратное ускорение → выкл.",
      "Или используйте браузерную версию Discord вместо приложения"}},
    {{"msmpeng", "antimalware"},
     {"Добавить папку CS2 в исключения Windows Defender",
      "Win+R → windowsdefender: → Защита от вирусов → Управление настройками → Исключения"}},
    {{"obs", ""}, {"OBS активен — трансляция/запись нагружает CPU/GPU. Используйте NVENC encoder вместо x264.", ""}},
    {{"teams", ""}, {"Закрыть {name} во время игры — потребляет 200-500 МБ RAM и CPU постоянно", ""}},
};
// The fallback for an interfering process whose name matches no row.
inline constexpr T kCulpritOtherFix = "Закрыть {name} перед запуском CS2";

// ---- H: load without a visible cause
inline constexpr T kHiddenLoadTitle = "Высокая CPU-нагрузка без явного виновника";
// Fires when the processor is above 60% while the first three listed processes sum to under 20%.
inline constexpr T kHiddenLoadDesc =
    "Суммарная нагрузка CPU высокая, но ни один процесс не является явным источником. Возможны фоновые службы "
    "Windows (обновления, индексирование, телеметрия).";
// These hold no placeholders, so they print as written.
inline constexpr T kHiddenLoadFixes[] = {
    "Проверить Диспетчер задач → вкладка 'Производительность' → 'Открыть монитор ресурсов' для детального "
    "анализа",
    "Запустить 'services.msc' и отключить: SysMain (Superfetch), Connected Devices Platform, Диагностическое "
    "отслеживание",
    "Отключить телеметрию: Win+R → gpedit.msc → Конфигурация компьютера → Административные шаблоны → "
    "Компоненты Windows → Сбор данных",
    "Проверить нет ли Windows Update в фоне (wuauclt.exe, TiWorker.exe)",
};

// ---- I: disk reading
inline constexpr T kDiskReadTitle = "Высокая нагрузка на диск: {read} MB/s чтение";
// Fires on reading above 300 MB/s, whatever the memory or load state.
inline constexpr T kDiskReadDesc =
    "Диск активно читает данные ({read} MB/s) в момент анализа. Это может быть Windows Defender, Update или "
    "Steam — всё это конкурирует с CS2 и вызывает I/O-фризы.";
inline constexpr T kDiskReadFixes[] = {
    "Добавить папку CS2 в исключения Windows Defender: Win+R → windowsdefender: → Исключения",
    "Проверить Диспетчер задач → вкладка Производительность → Диск — какой процесс читает",
    "Приостановить Windows Update: Параметры → Windows Update → Приостановить на 1 неделю",
    "Отключить индексирование: ПКМ на диске C: → Свойства → снять 'Разрешить индексировать содержимое'",
};

// ---- J: paging
inline constexpr T kPagingTitle = "Активный pagefile: {write} MB/s запись при RAM {ram}%";
// Needs memory above 75% and writing above 100 MB/s together. It is its own group, so it can
// appear beside the memory warning of group D.
inline constexpr T kPagingDesc =
    "Windows активно использует файл подкачки — ОЗУ заполнена и страницы свапаются на SSD. Даже NVMe создаёт "
    "задержки 0.5–3 секунды при обращении к pagefile во время игры.";
// {ram_gb} is whole gigabytes by integer division; 16384 MB shows as 16.
inline constexpr T kPagingFixes[] = {
    "Закрыть Chrome (каждая вкладка 100–300 МБ) и Discord перед запуском CS2",
    "Проверить сколько памяти реально доступно: Ctrl+Shift+Esc → Производительность → Память",
    "Рассмотреть апгрейд до 32 ГБ ОЗУ — при {ram_gb} ГБ pagefile неизбежен в тяжёлых сценах",
    "Установить plan электропитания 'Максимальная производительность' — уменьшает swap activity",
};

// ---- K: drive temperature
inline constexpr T kNvmeHotCriticalTitle = "Критический перегрев NVMe: {nvme_t}°C";
// Fires for drive readings above 75; {nvme_t} is always set here.
inline constexpr T kNvmeHotCriticalDesc =
    "NVMe накопитель при {nvme_t}°C активно снижает скорость чтения для защиты от повреждений (thermal throttle "
    "начинается от 70°C). Это прямая причина внезапных фризов 0.5–2 секунды при которых CPU и GPU выглядят "
    "нормально.";
inline constexpr T kNvmeHotCriticalFixes[] = {
    "Установить алюминиевый радиатор на M.2 слот (стоит 200–500₽, снижает temp на 15–20°C)",
    "Направить поток воздуха от корпусных вентиляторов на M.2 слот",
    "Если накопитель под видеокартой — убедиться что карта не перекрывает вентиляцию",
    "Проверить термопрокладку между накопителем и радиатором материнской платы (если есть)",
};
inline constexpr T kNvmeHotWarningTitle = "Повышенная температура NVMe: {nvme_t}°C";
// Covers drive readings above 65 up to 75.
inline constexpr T kNvmeHotWarningDesc =
    "NVMe при {nvme_t}°C — близко к порогу throttle (70°C). При длительной нагрузке (матч 30+ минут) температура "
    "может вырасти и вызвать фризы.";
inline constexpr T kNvmeHotWarningFixes[] = {
    "Рассмотреть установку радиатора на M.2 слот",
    "Улучшить обдув внутри корпуса — добавить вытяжной вентилятор сзади",
};

// ---- L: settings for a loaded machine
inline constexpr T kTuningTitle = "Рекомендуемые настройки CS2 для этой системы";
// Group L is tested last and fires when the processor is above 50% or the graphics load above 70%.
// It does so even beside other issues, adding an info that costs 3 points.
inline constexpr T kTuningDesc = "Набор оптимальных launch options и cvars для вашей конфигурации.";
// Plain text with no placeholders. A literal brace added here would be read as a placeholder and
// break formatting.
inline constexpr T kTuningFixes[] = {
    "Launch options: -novid -nojoy -high -threads 12 +fps_max 0 +cl_showfps 1",
    "В autoexec.cfg: fps_max 0; r_shadowrendertotexture 0; mat_antialias 0",
    "Для видеокарт NVIDIA RTX: включить DLSS Performance или Quality в настройках для экономии GPU при высоком FPS",
    "Режим NVIDIA Reflex: Включить + Boost (снижает задержку ввода на 20–40мс)",
    "Вертикальная синхронизация: ВЫКЛ в игре, ВЫКЛ в панели NVIDIA",
};

// ---- summary
inline constexpr T kSummaryClean = "Система полностью оптимизирована для CS2.";
// Chosen whenever at least one critical issue is present; {critical} is that count.
inline constexpr T kSummaryCritical = "Обнаружено {critical} критических проблем — немедленно требует внимания";
// Chosen when there are warnings but no critical issue.
inline constexpr T kSummaryWarning = "Система работает, но {warning} предупреждений могут влиять на FPS";
// Chosen when every issue is info, for example only the settings rule of group L.
inline constexpr T kSummaryInfo = "Критических проблем нет. Есть рекомендации для оптимизации.";

}  // namespace halvex::monitor::deep_texts
