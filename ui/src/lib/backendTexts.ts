// The monitor and session commands (and the game detection's refusal) write their verdicts, advice and stutter causes in Russian
// whatever the interface language. The English interface shows them through this table: each
// row is a back-end text as the back end formats it, `{}` standing where it inserts a number or
// a name, and the English with the inserted parts in the same order. A text the table does not
// know is shown as it came.
import type { Lang } from "./language";

type English = string | ((parts: string[]) => string);
type Row = readonly [ru: string, en: English];

const plural = (n: string, one: string, many: string) => (n === "1" ? one : many);

const ROWS: readonly Row[] = [
  // Bottleneck verdicts.
  ["Перегрев процессора", "Processor overheating"],
  ["Температура CPU {}°C — процессор снижает частоту для защиты. Производительность резко упала.",
    "CPU temperature {}°C — the processor is lowering its clock to protect itself. Performance has dropped sharply."],
  ["Продуть кулер от пыли", "Blow the dust out of the cooler"],
  ["Заменить термопасту (если более 2 лет)", "Replace the thermal paste (if it is over 2 years old)"],
  ["Улучшить вентиляцию корпуса", "Improve the case airflow"],
  ["Проверить крепление кулера", "Check the cooler mounting"],
  ["Перегрев видеокарты", "Graphics card overheating"],
  ["Температура GPU {}°C — карта снижает частоты. Почистите кулер и задайте кривую вентиляторов.",
    "GPU temperature {}°C — the card is lowering its clocks. Clean the cooler and set a fan curve."],
  ["Почистить радиатор и вентиляторы GPU", "Clean the GPU heatsink and fans"],
  ["Настроить кривую вентиляторов в MSI Afterburner", "Set a fan curve in MSI Afterburner"],
  ["Нехватка видеопамяти (VRAM)", "Not enough video memory (VRAM)"],
  ["VRAM заполнена на {}% ({} МБ / {} МБ). CS2 выгружает текстуры в ОЗУ — фризы неизбежны.",
    "VRAM is {}% full ({} MB / {} MB). CS2 is moving textures out to RAM — stutters are unavoidable."],
  ["Снизить качество текстур в настройках CS2", "Lower texture quality in the CS2 settings"],
  ["Закрыть Chrome/Discord (аппаратное ускорение ест VRAM)", "Close Chrome/Discord (hardware acceleration eats VRAM)"],
  ["Уменьшить разрешение или перейти на 4:3", "Lower the resolution or switch to 4:3"],
  ["Нехватка оперативной памяти", "Not enough RAM"],
  ["ОЗУ заполнена на {}% (свободно {} МБ). Windows использует файл подкачки — это вызывает фризы и микролаги.",
    "RAM is {}% full ({} MB free). Windows is using the page file — this causes stutters and micro-lags."],
  ["Закрыть браузерные вкладки (Chrome/Edge съедают сотни МБ каждая)", "Close browser tabs (Chrome/Edge eat hundreds of MB each)"],
  ["Закрыть Discord, Teams, Spotify во время игры", "Close Discord, Teams and Spotify while playing"],
  ["Отключить автозапуск ненужных программ (msconfig → Автозагрузка)", "Turn off needless startup programs (msconfig → Startup)"],
  ["Рассмотреть апгрейд до {} ГБ ОЗУ", "Consider upgrading to {} GB of RAM"],
  ["Узкое горлышко: Процессор", "Bottleneck: processor"],
  ["CPU {}% при GPU {}%. Процессор не успевает обрабатывать кадры — FPS ограничен ЦП, а не видеокартой.",
    "CPU {}% with GPU {}%. The processor cannot keep up with the frames — FPS is limited by the CPU, not the graphics card."],
  ["Закрыть браузер, Discord, фоновые программы", "Close the browser, Discord and background programs"],
  ["Снизить качество теней (самая CPU-тяжёлая настройка)", "Lower shadow quality (the most CPU-heavy setting)"],
  ["Отключить Xbox Game Bar и оверлеи (GeForce Experience, Discord)", "Turn off Xbox Game Bar and overlays (GeForce Experience, Discord)"],
  ["Установить план электропитания «Максимальная производительность»", "Set the “Ultimate Performance” power plan"],
  ["Проверить температуру CPU — возможен троттлинг", "Check the CPU temperature — it may be throttling"],
  ["Узкое горлышко: Видеокарта", "Bottleneck: graphics card"],
  ["GPU {}% при CPU {}%. Видеокарта нагружена полностью — для повышения FPS нужно снижать графические настройки.",
    "GPU {}% with CPU {}%. The graphics card is fully loaded — lower the graphics settings for more FPS."],
  ["Снизить разрешение или использовать 4:3 Stretched", "Lower the resolution or use 4:3 stretched"],
  ["Отключить MSAA сглаживание", "Turn off MSAA anti-aliasing"],
  ["Снизить качество теней и текстур", "Lower shadow and texture quality"],
  ["Отключить аппаратное ускорение в Discord и браузере", "Turn off hardware acceleration in Discord and the browser"],
  ["Система сбалансирована", "The system is balanced"],
  ["CPU: {}%, GPU: {}%, RAM: {}%. Критических узких мест не обнаружено.", "CPU: {}%, GPU: {}%, RAM: {}%. No critical bottlenecks found."],
  ["Закройте фоновые приложения для стабильности FPS", "Close background applications for steadier FPS"],
  ["Включите XMP/EXPO в BIOS для разгона памяти", "Enable XMP/EXPO in the BIOS to run the memory at its rated speed"],
  ["Используйте игровой режим Windows для приоритизации CS2", "Use Windows Game Mode to give CS2 priority"],
  // The verdicts' CS2 settings: the setting's name and why.
  ["Сглаживание MSAA", "MSAA anti-aliasing"],
  ["MSAA очень дорогое, FXAA достаточно", "MSAA is very expensive; FXAA is enough"],
  ["Качество теней", "Shadow quality"],
  ["Наибольший прирост FPS от одной настройки", "The largest FPS gain from a single setting"],
  ["Качество текстур", "Texture quality"],
  ["Средние текстуры почти не влияют на визуал", "Medium textures barely change the look"],
  ["Снижает использование VRAM на 30-40%", "Cuts VRAM use by 30–40%"],
  ["Предзагрузка ресурсов", "Resource preloading"],
  ["При нехватке RAM предзагрузка ухудшает ситуацию", "With too little RAM, preloading makes things worse"],
  ["Тени — главная CPU-нагрузка в CS2", "Shadows are the main CPU load in CS2"],
  ["Ограничение FPS", "FPS limit"],
  ["Снятие ограничения позволяет CPU работать равномернее", "Removing the limit lets the CPU work more evenly"],
  ["Снятие лимита даёт максимальный отклик", "Removing the limit gives the best responsiveness"],

  // Deep analysis: issues, their fixes and the summary.
  ["Критический перегрев CPU: {}°C", "Critical CPU overheating: {}°C"],
  ["Температура процессора {}°C — процессор агрессивно снижает частоту (TJ Max ~95°C). Во время игры возможны зависания и BSOD.",
    "Processor temperature {}°C — the processor is cutting its clock hard (TJ Max ~95°C). Freezes and BSODs are possible while playing."],
  ["Немедленно улучшить охлаждение — минимум 240мм AIO или мощный башенный кулер", "Improve cooling now — at least a 240 mm AIO or a strong tower cooler"],
  ["Проверить нанесение термопасты — заменить жидким металлом или качественной пастой (NT-H1, MX-4)",
    "Check the thermal paste — replace it with liquid metal or a quality paste (NT-H1, MX-4)"],
  ["Проверить крепление кулера — прижим должен быть равномерным", "Check the cooler mounting — the pressure must be even"],
  ["Включить PBO Eco Mode в BIOS для снижения TDP при сохранении производительности", "Enable PBO Eco Mode in the BIOS to lower TDP while keeping performance"],
  ["Улучшить воздушный поток корпуса (фронтальные 3×120мм на вдув)", "Improve the case airflow (3×120 mm intake fans at the front)"],
  ["Высокая температура CPU: {}°C", "High CPU temperature: {}°C"],
  ["Температура CPU {}°C близка к пределу процессора (95°C). Возможен периодический троттлинг при пиковой нагрузке.",
    "CPU temperature {}°C is close to the processor's limit (95°C). It may throttle now and then under peak load."],
  ["Заменить термопасту (рекомендуется каждые 2–3 года)", "Replace the thermal paste (recommended every 2–3 years)"],
  ["Настроить кривую вентиляторов в BIOS — добавить оборотов при 75°C+", "Tune the fan curve in the BIOS — more speed from 75°C up"],
  ["Проверить чистоту радиатора кулера от пыли", "Check the cooler's heatsink for dust"],
  ["В BIOS: включить PBO с лимитом EDC/TDC для более предсказуемого теплопакета", "In the BIOS: enable PBO with an EDC/TDC limit for a more predictable heat output"],
  ["Температура CPU: {}°C — в норме, но есть запас для улучшения", "CPU temperature: {}°C — normal, with room to improve"],
  ["Текущая температура приемлема для процессора. При длительных игровых сессиях следите за показателями.",
    "The current temperature is fine for the processor. Keep an eye on it during long sessions."],
  ["Настроить кривую вентиляторов для лучшего баланса шум/охлаждение", "Tune the fan curve for a better noise/cooling balance"],
  ["Критический перегрев GPU: {}°C", "Critical GPU overheating: {}°C"],
  ["Видеокарта при {}°C снижает частоты (TJ Max ~89°C). FPS резко падает, возможны артефакты.",
    "At {}°C the graphics card is lowering its clocks (TJ Max ~89°C). FPS drops sharply; artefacts are possible."],
  ["Почистить вентиляторы и радиатор видеокарты от пыли", "Clean the dust off the graphics card's fans and heatsink"],
  ["В MSI Afterburner задать агрессивную кривую вентиляторов (100% при 85°C)", "Set an aggressive fan curve in MSI Afterburner (100% at 85°C)"],
  ["Проверить наличие пылевых фильтров и их состояние", "Check that dust filters are fitted and clean"],
  ["Переклеить термопрокладки на VRM и памяти (если карте более 3 лет)", "Replace the thermal pads on the VRM and memory (if the card is over 3 years old)"],
  ["Обеспечить вывод горячего воздуха из корпуса — задняя и верхняя решётки", "Let hot air out of the case — through the rear and top grilles"],
  ["Высокая температура GPU: {}°C", "High GPU temperature: {}°C"],
  ["Видеокарта при {}°C. Тротлинг пока не начался, но при длительной нагрузке возможен.",
    "The graphics card is at {}°C. It is not throttling yet, but may under a long load."],
  ["Почистить вентиляторы GPU от пыли", "Clean the dust off the GPU fans"],
  ["Скорректировать кривую вентиляторов в MSI Afterburner", "Adjust the fan curve in MSI Afterburner"],
  ["Добавить вытяжные вентиляторы в корпус", "Add exhaust fans to the case"],
  ["Критическое заполнение VRAM: {}% ({} МБ / {} МБ)", "Critical VRAM use: {}% ({} MB / {} MB)"],
  ["VRAM видеокарты почти переполнена. CS2 выгружает текстуры в ОЗУ — гарантированы фризы при перезарядке оружия и переходе на другую карту.",
    "The graphics card's VRAM is almost full. CS2 moves textures out to RAM — expect stutters on reloads and map changes."],
  ["Снизить качество текстур до Medium в настройках CS2", "Lower texture quality to Medium in the CS2 settings"],
  ["Отключить аппаратное ускорение в Chrome: Настройки → Система → выключить 'Использовать аппаратное ускорение'",
    "Turn off hardware acceleration in Chrome: Settings → System → switch off 'Use hardware acceleration'"],
  ["Отключить аппаратное ускорение в Discord: Параметры → Голос и видео → выключить 'Аппаратное ускорение'",
    "Turn off hardware acceleration in Discord: Settings → Voice & Video → switch off 'Hardware Acceleration'"],
  ["Закрыть лишние браузерные вкладки перед запуском игры", "Close spare browser tabs before starting the game"],
  ["Высокое использование VRAM: {}% ({} МБ / {} МБ)", "High VRAM use: {}% ({} MB / {} MB)"],
  ["VRAM заполнена более чем на 75%. При длительной игровой сессии или добавлении нагрузки возможны фризы.",
    "VRAM is over 75% full. Stutters are possible in a long session or under extra load."],
  ["Закрыть Chrome и Discord перед игрой — освобождает 500–2000 МБ VRAM", "Close Chrome and Discord before playing — frees 500–2000 MB of VRAM"],
  ["Следить за использованием VRAM в MSI Afterburner во время игры", "Watch VRAM use in MSI Afterburner while playing"],
  ["Критическая нехватка ОЗУ: свободно {} МБ", "Critically low RAM: {} MB free"],
  ["Использовано {}% ОЗУ ({} МБ / {} МБ). Windows активно использует файл подкачки. Фризы в игре 100–500мс — прямое следствие этой проблемы.",
    "{}% of RAM in use ({} MB / {} MB). Windows is using the page file heavily. In-game stutters of 100–500 ms follow directly from this."],
  ["Закрыть Chrome (каждая вкладка ~100–300 МБ RAM)", "Close Chrome (each tab takes ~100–300 MB of RAM)"],
  ["Отключить Teams и Slack во время игры", "Turn off Teams and Slack while playing"],
  ["Рассмотреть апгрейд ОЗУ: для этой системы рекомендуется {} ГБ в dual-channel", "Consider more RAM: {} GB in dual channel is recommended for this system"],
  ["Включить XMP/EXPO в BIOS — правильная скорость памяти критична для Ryzen (IMC нагружен меньше)",
    "Enable XMP/EXPO in the BIOS — the right memory speed is critical for Ryzen (less load on the IMC)"],
  ["Отключить автозапуск ненужных программ: Win+R → msconfig → Автозагрузка", "Turn off needless startup programs: Win+R → msconfig → Startup"],
  ["Высокое использование ОЗУ: {}%", "High RAM use: {}%"],
  ["Оперативная память заполнена более чем на 75%. При открытии новых приложений или смене карты возможны микрофризы.",
    "RAM is over 75% full. Micro-stutters are possible when opening applications or changing maps."],
  ["Закрыть ненужные приложения перед игрой", "Close unneeded applications before playing"],
  ["Убедитесь что XMP/EXPO включён в BIOS (важно для процессора)", "Make sure XMP/EXPO is enabled in the BIOS (it matters for the processor)"],
  ["Критическая нагрузка CPU: {}%", "Critical CPU load: {}%"],
  ["Процессор загружен на {}%. При GPU {}% это означает CPU-bottleneck: кадры в очереди на рендер накапливаются, задержка ввода резко растёт.",
    "The processor is {}% loaded. With GPU at {}% this means a CPU bottleneck: frames pile up in the render queue and input lag rises sharply."],
  ["Закрыть все браузеры, Discord, Steam overlay", "Close all browsers, Discord and the Steam overlay"],
  ["В CS2: снизить качество теней до Minimum (самая CPU-тяжёлая настройка)", "In CS2: lower shadow quality to Minimum (the most CPU-heavy setting)"],
  ["Отключить Xbox Game Bar: Параметры Windows → Игры → Xbox Game Bar → выкл.", "Turn off Xbox Game Bar: Windows Settings → Gaming → Xbox Game Bar → off"],
  ["Отключить оверлей GeForce Experience (добавляет 2–5% нагрузки CPU)", "Turn off the GeForce Experience overlay (adds 2–5% CPU load)"],
  ["Установить план электропитания 'Максимальная производительность' или 'AMD Ryzen Balanced'",
    "Set the 'Ultimate Performance' or 'AMD Ryzen Balanced' power plan"],
  ["Проверить нет ли процессов Windows Update/Defender в фоне", "Check whether Windows Update/Defender is running in the background"],
  ["CPU-ограничение: CPU {}% при GPU {}%", "CPU-bound: CPU {}% with GPU {}%"],
  ["Процессор явно опережает видеокарту по нагрузке — возможный CPU bottleneck. Часть кадров ограничена скоростью обработки CPU.",
    "The processor is clearly busier than the graphics card — a possible CPU bottleneck. Some frames are limited by the CPU's speed."],
  ["Закрыть фоновые приложения — особенно браузер и Discord", "Close background applications — especially the browser and Discord"],
  ["Снизить качество теней в CS2", "Lower shadow quality in CS2"],
  ["Проверить температуру CPU — возможен тепловой троттлинг", "Check the CPU temperature — it may be thermal throttling"],
  ["GPU показывает 0% нагрузки — возможна проблема с определением", "GPU shows 0% load — it may not be detected correctly"],
  ["При значительной нагрузке CPU видеокарта показывает почти нулевую загрузку. Это может быть ошибкой мониторинга или игра запускается на интегрированной графике процессора.",
    "Under a heavy CPU load the graphics card shows almost no load. This may be a monitoring error, or the game runs on the processor's integrated graphics."],
  ["Убедитесь что CS2 запускается на дискретной видеокарте: ПКМ на cs2.exe → Запустить с графическим процессором → NVIDIA",
    "Make sure CS2 runs on the discrete graphics card: right-click cs2.exe → Run with graphics processor → NVIDIA"],
  ["Проверить в BIOS: Render Standby или отключить iGPU если не нужна", "Check the BIOS: Render Standby, or turn off the iGPU if it is not needed"],
  ["Обновить драйверы NVIDIA с официального сайта (не через GeForce Experience)", "Update the NVIDIA drivers from the official site (not through GeForce Experience)"],
  ["В настройках Windows: Параметры → Система → Экран → Графика → cs2.exe → Высокая производительность",
    "In Windows: Settings → System → Display → Graphics → cs2.exe → High performance"],
  ["{} ({}% CPU, {} МБ)", "{} ({}% CPU, {} MB)"],
  ["{} мешающих процесса отнимают {}% CPU", ([n, cpu]) => `${n} interfering ${plural(n, "process takes", "processes take")} ${cpu}% CPU`],
  ["Обнаружены процессы конкурирующие с CS2 за ресурсы: {}", "Processes competing with CS2 for resources: {}"],
  ["Закрыть {} перед игрой или отключить аппаратное ускорение", "Close {} before playing or turn off its hardware acceleration"],
  ["Chrome: Настройки → Дополнительные → Система → 'Использовать аппаратное ускорение' → выкл.",
    "Chrome: Settings → Advanced → System → 'Use hardware acceleration' → off"],
  ["Discord: Параметры → Голос и видео → Аппаратное ускорение → выкл.", "Discord: Settings → Voice & Video → Hardware Acceleration → off"],
  ["Или используйте браузерную версию Discord вместо приложения", "Or use Discord in the browser instead of the app"],
  ["Добавить папку CS2 в исключения Windows Defender", "Add the CS2 folder to Windows Defender's exclusions"],
  ["Win+R → windowsdefender: → Защита от вирусов → Управление настройками → Исключения",
    "Win+R → windowsdefender: → Virus & threat protection → Manage settings → Exclusions"],
  ["OBS активен — трансляция/запись нагружает CPU/GPU. Используйте NVENC encoder вместо x264.",
    "OBS is running — streaming/recording loads the CPU/GPU. Use the NVENC encoder instead of x264."],
  ["Закрыть {} во время игры — потребляет 200-500 МБ RAM и CPU постоянно", "Close {} while playing — it constantly uses 200–500 MB of RAM and CPU"],
  ["Закрыть {} перед запуском CS2", "Close {} before starting CS2"],
  ["Высокая CPU-нагрузка без явного виновника", "High CPU load with no clear culprit"],
  ["Суммарная нагрузка CPU высокая, но ни один процесс не является явным источником. Возможны фоновые службы Windows (обновления, индексирование, телеметрия).",
    "The total CPU load is high, but no single process is clearly the source. Windows background services may be at work (updates, indexing, telemetry)."],
  ["Проверить Диспетчер задач → вкладка 'Производительность' → 'Открыть монитор ресурсов' для детального анализа",
    "Check Task Manager → 'Performance' tab → 'Open Resource Monitor' for a detailed look"],
  ["Запустить 'services.msc' и отключить: SysMain (Superfetch), Connected Devices Platform, Диагностическое отслеживание",
    "Run 'services.msc' and disable: SysMain (Superfetch), Connected Devices Platform, Diagnostic Tracking"],
  ["Отключить телеметрию: Win+R → gpedit.msc → Конфигурация компьютера → Административные шаблоны → Компоненты Windows → Сбор данных",
    "Turn off telemetry: Win+R → gpedit.msc → Computer Configuration → Administrative Templates → Windows Components → Data Collection"],
  ["Проверить нет ли Windows Update в фоне (wuauclt.exe, TiWorker.exe)", "Check whether Windows Update is running in the background (wuauclt.exe, TiWorker.exe)"],
  ["Высокая нагрузка на диск: {} MB/s чтение", "High disk load: {} MB/s read"],
  ["Диск активно читает данные ({} MB/s) в момент анализа. Это может быть Windows Defender, Update или Steam — всё это конкурирует с CS2 и вызывает I/O-фризы.",
    "The disk was reading heavily ({} MB/s) during the analysis. It may be Windows Defender, Update or Steam — all compete with CS2 and cause I/O stutters."],
  ["Добавить папку CS2 в исключения Windows Defender: Win+R → windowsdefender: → Исключения",
    "Add the CS2 folder to Windows Defender's exclusions: Win+R → windowsdefender: → Exclusions"],
  ["Проверить Диспетчер задач → вкладка Производительность → Диск — какой процесс читает", "Check Task Manager → Performance tab → Disk — which process is reading"],
  ["Приостановить Windows Update: Параметры → Windows Update → Приостановить на 1 неделю", "Pause Windows Update: Settings → Windows Update → Pause for 1 week"],
  ["Отключить индексирование: ПКМ на диске C: → Свойства → снять 'Разрешить индексировать содержимое'",
    "Turn off indexing: right-click drive C: → Properties → untick 'Allow files on this drive to have contents indexed'"],
  ["Активный pagefile: {} MB/s запись при RAM {}%", "Page file in use: {} MB/s written with RAM at {}%"],
  ["Windows активно использует файл подкачки — ОЗУ заполнена и страницы свапаются на SSD. Даже NVMe создаёт задержки 0.5–3 секунды при обращении к pagefile во время игры.",
    "Windows is using the page file heavily — RAM is full and pages are swapped to the SSD. Even an NVMe drive causes 0.5–3 second delays when the game hits the page file."],
  ["Закрыть Chrome (каждая вкладка 100–300 МБ) и Discord перед запуском CS2", "Close Chrome (each tab takes 100–300 MB) and Discord before starting CS2"],
  ["Проверить сколько памяти реально доступно: Ctrl+Shift+Esc → Производительность → Память", "Check how much memory is really free: Ctrl+Shift+Esc → Performance → Memory"],
  ["Рассмотреть апгрейд до 32 ГБ ОЗУ — при {} ГБ pagefile неизбежен в тяжёлых сценах", "Consider upgrading to 32 GB of RAM — with {} GB the page file is unavoidable in heavy scenes"],
  ["Установить plan электропитания 'Максимальная производительность' — уменьшает swap activity", "Set the 'Ultimate Performance' power plan — it reduces swap activity"],
  ["Критический перегрев NVMe: {}°C", "Critical NVMe overheating: {}°C"],
  ["NVMe накопитель при {}°C активно снижает скорость чтения для защиты от повреждений (thermal throttle начинается от 70°C). Это прямая причина внезапных фризов 0.5–2 секунды при которых CPU и GPU выглядят нормально.",
    "At {}°C the NVMe drive is cutting its read speed to protect itself (thermal throttling starts at 70°C). This directly causes sudden 0.5–2 second stutters while the CPU and GPU look normal."],
  ["Установить алюминиевый радиатор на M.2 слот (стоит 200–500₽, снижает temp на 15–20°C)", "Fit an aluminium heatsink to the M.2 slot (cheap; lowers the temperature by 15–20°C)"],
  ["Направить поток воздуха от корпусных вентиляторов на M.2 слот", "Point the case fans' airflow at the M.2 slot"],
  ["Если накопитель под видеокартой — убедиться что карта не перекрывает вентиляцию", "If the drive sits under the graphics card, make sure the card does not block its airflow"],
  ["Проверить термопрокладку между накопителем и радиатором материнской платы (если есть)", "Check the thermal pad between the drive and the motherboard's heatsink (if there is one)"],
  ["Повышенная температура NVMe: {}°C", "Raised NVMe temperature: {}°C"],
  ["NVMe при {}°C — близко к порогу throttle (70°C). При длительной нагрузке (матч 30+ минут) температура может вырасти и вызвать фризы.",
    "NVMe at {}°C — close to the throttling point (70°C). Under a long load (a 30+ minute match) it may get hotter and cause stutters."],
  ["Рассмотреть установку радиатора на M.2 слот", "Consider fitting a heatsink to the M.2 slot"],
  ["Улучшить обдув внутри корпуса — добавить вытяжной вентилятор сзади", "Improve airflow inside the case — add a rear exhaust fan"],
  ["Рекомендуемые настройки CS2 для этой системы", "Recommended CS2 settings for this system"],
  ["Набор оптимальных launch options и cvars для вашей конфигурации.", "The best launch options and cvars for your configuration."],
  ["В autoexec.cfg: fps_max 0; r_shadowrendertotexture 0; mat_antialias 0", "In autoexec.cfg: fps_max 0; r_shadowrendertotexture 0; mat_antialias 0"],
  ["Для видеокарт NVIDIA RTX: включить DLSS Performance или Quality в настройках для экономии GPU при высоком FPS",
    "For NVIDIA RTX cards: turn on DLSS Performance or Quality to spare the GPU at high FPS"],
  ["Режим NVIDIA Reflex: Включить + Boost (снижает задержку ввода на 20–40мс)", "NVIDIA Reflex: On + Boost (cuts input lag by 20–40 ms)"],
  ["Вертикальная синхронизация: ВЫКЛ в игре, ВЫКЛ в панели NVIDIA", "Vertical sync: OFF in the game, OFF in the NVIDIA control panel"],
  ["Система полностью оптимизирована для CS2.", "The system is fully optimised for CS2."],
  ["Обнаружено {} критических проблем — немедленно требует внимания",
    ([n]) => `${n} critical ${plural(n, "problem", "problems")} found — needs attention now`],
  ["Система работает, но {} предупреждений могут влиять на FPS",
    ([n]) => `The system works, but ${n} ${plural(n, "warning", "warnings")} may affect FPS`],
  ["Критических проблем нет. Есть рекомендации для оптимизации.", "No critical problems. There are suggestions for tuning."],

  // Why a process interferes.
  ["GPU-ускорение браузера потребляет VRAM и CPU", "The browser's GPU acceleration uses VRAM and CPU"],
  ["Браузер потребляет RAM и CPU", "The browser uses RAM and CPU"],
  ["Браузер с GPU-ускорением потребляет VRAM", "A GPU-accelerated browser uses VRAM"],
  ["Discord с аппаратным ускорением нагружает GPU — отключи Hardware Acceleration в настройках",
    "Discord with hardware acceleration loads the GPU — turn off Hardware Acceleration in its settings"],
  ["OBS: захват видео нагружает CPU и GPU кодировщик", "OBS: video capture loads the CPU and the GPU encoder"],
  ["XSplit: захват видео нагружает CPU и GPU", "XSplit: video capture loads the CPU and GPU"],
  ["Microsoft Teams потребляет значительные ресурсы CPU/RAM", "Microsoft Teams uses a lot of CPU/RAM"],
  ["Slack (Electron) потребляет CPU/RAM", "Slack (Electron) uses CPU/RAM"],
  ["Zoom нагружает CPU при активной встрече", "Zoom loads the CPU during a meeting"],
  ["Telegram Desktop потребляет CPU/RAM", "Telegram Desktop uses CPU/RAM"],
  ["NVIDIA Overlay (nvcontainer) добавляет DPC-задержку GPU — отключи In-Game Overlay в GFE",
    "NVIDIA Overlay (nvcontainer) adds GPU DPC latency — turn off the In-Game Overlay in GFE"],
  ["GeForce Experience работает в фоне — CPU оверхед + GPU hook", "GeForce Experience runs in the background — CPU overhead + a GPU hook"],
  ["NVIDIA Telemetry/Display Container — CPU/disk I/O оверхед", "NVIDIA Telemetry/Display Container — CPU/disk I/O overhead"],
  ["Windows Defender сканирует файлы — высокий CPU и disk I/O. Добавь CS2 в исключения",
    "Windows Defender is scanning files — high CPU and disk I/O. Add CS2 to its exclusions"],
  ["Индексирование Windows нагружает диск и CPU. Ограничь расписание индексирования", "Windows indexing loads the disk and CPU. Limit its schedule"],
  ["Windows Update устанавливает обновления — высокий CPU и disk I/O. Причина фризов!", "Windows Update is installing updates — high CPU and disk I/O. A cause of stutters!"],
  ["Windows Update Agent активен — disk I/O конкурирует с CS2", "Windows Update Agent is active — its disk I/O competes with CS2"],
  ["OneDrive синхронизирует файлы — нагрузка на диск", "OneDrive is syncing files — disk load"],
  ["Xbox Game Bar добавляет kernel-level hook на D3D Present() — +latency каждый кадр", "Xbox Game Bar adds a kernel-level hook on D3D Present() — extra latency every frame"],
  ["DWM (Desktop Window Manager) — высокое использование = включены Fullscreen Optimizations",
    "DWM (Desktop Window Manager) — high use means Fullscreen Optimizations are on"],
  ["Steam WebHelper (браузер Steam) потребляет RAM и CPU", "Steam WebHelper (Steam's browser) uses RAM and CPU"],
  ["Steam Overlay активен — hook на D3D, добавляет задержку рендера", "Steam Overlay is active — a D3D hook that adds render latency"],
  ["iCUE (Corsair RGB) потребляет CPU — может вызывать DPC-задержки", "iCUE (Corsair RGB) uses CPU — it can cause DPC latency"],
  ["ASUS Armory Crate / Aura Sync — CPU и DPC оверхед от USB polling", "ASUS Armory Crate / Aura Sync — CPU and DPC overhead from USB polling"],
  ["NZXT CAM — мониторинг и RGB вызывают CPU/DPC джиттер", "NZXT CAM — monitoring and RGB cause CPU/DPC jitter"],
  ["Logitech G HUB — USB polling и RGB вызывают DPC-задержки", "Logitech G HUB — USB polling and RGB cause DPC latency"],
  ["Razer Synapse — USB polling и RGB процессы добавляют CPU/DPC оверхед", "Razer Synapse — USB polling and RGB processes add CPU/DPC overhead"],
  ["SteelSeries GG Engine — RGB/DPI сервис потребляет CPU", "SteelSeries GG Engine — the RGB/DPI service uses CPU"],
  ["OpenRGB — USB polling для RGB может вызывать DPC-задержки", "OpenRGB — USB polling for RGB can cause DPC latency"],
  ["RivaTuner/MSI Afterburner: OSD-оверлей добавляет CPU hook на каждый кадр — убери FPS оверлей",
    "RivaTuner/MSI Afterburner: the OSD overlay adds a CPU hook every frame — remove the FPS overlay"],
  ["Epic Games Launcher работает в фоне — CPU/disk", "Epic Games Launcher runs in the background — CPU/disk"],
  ["Battle.net в фоне потребляет CPU/сеть", "Battle.net in the background uses CPU/network"],
  ["Rockstar Games Service — фоновый процесс", "Rockstar Games Service — a background process"],
  ["Ubisoft Connect — фоновый сервис", "Ubisoft Connect — a background service"],
  ["Spotify: декодирование аудио потребляет CPU", "Spotify: audio decoding uses CPU"],
  ["Adobe Creative Cloud синхронизирует файлы — disk I/O", "Adobe Creative Cloud is syncing files — disk I/O"],
  ["Сторонний античит работает в фоне", "A third-party anti-cheat runs in the background"],

  // Why a recorded frame stuttered.
  ["RAM critical: {}% — активный pagefile", "RAM critical: {}% — page file in use"],
  ["Pagefile: RAM {}%, disk write {} MB/s — свап на диск", "Pagefile: RAM {}%, disk write {} MB/s — swapping to disk"],
  ["NVMe thermal throttle: {}°C — скорость диска снижена", "NVMe thermal throttle: {}°C — disk speed reduced"],
  ["Стартер: загрузка ассетов {} MB/s (CPU {}%, GPU {}%)", "Loading: assets at {} MB/s (CPU {}%, GPU {}%)"],
  ["Фоновый I/O: {} MB/s — Defender/Update конкурирует с CS2", "Background I/O: {} MB/s — Defender/Update competing with CS2"],
  ["CPU spike: {}% (было {}%)", "CPU spike: {}% (was {}%)"],
  ["VRAM pressure: {} / {} МБ", "VRAM pressure: {} / {} MB"],

  // A game folder the player picked that holds no game.
  ["cs2.exe не найден в указанной папке: {}", "cs2.exe was not found in the chosen folder: {}"],

  // The Steam-running warning comes in both languages; its Russian half maps to its English half.
  [
    "Steam запущен. При выходе Steam перезаписывает localconfig.vdf, и параметры запуска, сохранённые сейчас, могут потеряться: сначала закройте Steam, затем сохраните их.",
    "Steam is running. Steam rewrites localconfig.vdf when it exits, so launch options saved now may be lost: close Steam first, then save them.",
  ],
];

const CYRILLIC = /[\u0400-\u04ff]/;

export const hasCyrillic = (text: string) => CYRILLIC.test(text);

interface Pattern {
  re: RegExp;
  en: English;
  literal: number;
}

const exact = new Map<string, English>();
const patterns: Pattern[] = [];
for (const [ru, en] of ROWS) {
  if (!ru.includes("{}")) {
    exact.set(ru, en);
    continue;
  }
  const source = ru
    .split("{}")
    .map((piece) => piece.replace(/[.*+?^${}()|[\]\\]/g, "\\$&"))
    .join("(.*?)");
  patterns.push({ re: new RegExp(`^${source}$`), en, literal: ru.replace(/\{\}/g, "").length });
}
// The most literal text first, so a short row such as "{} ({}% CPU, {} МБ)" cannot swallow a
// longer text that merely ends like it.
patterns.sort((a, b) => b.literal - a.literal);

// An inserted part may itself carry a unit (the list of interfering processes does).
const partUnits = (part: string) => part.replace(/(\d) МБ/g, "$1 MB").replace(/(\d) ГБ/g, "$1 GB");

function fill(en: English, parts: string[]): string {
  if (typeof en === "function") return en(parts);
  let i = 0;
  return en.replace(/\{\}/g, () => parts[i++] ?? "");
}

const cache = new Map<string, string | null>();

/** The English for a known back-end text, or null when the table does not know it. */
export function englishFor(text: string): string | null {
  const hit = cache.get(text);
  if (hit !== undefined) return hit;
  let out: string | null = null;
  const plain = exact.get(text);
  if (plain !== undefined) out = fill(plain, []);
  else {
    for (const { re, en } of patterns) {
      const m = re.exec(text);
      if (m) {
        out = fill(en, m.slice(1).map(partUnits));
        break;
      }
    }
  }
  if (cache.size > 2000) cache.clear();
  cache.set(text, out);
  return out;
}

/**
 * A back-end text for the interface language, with the language it is actually in: the
 * English interface gets the translation when there is one, else the raw text (marked Russian
 * when it holds Cyrillic, so screen readers read it right).
 */
export function backendText(text: string, lang: Lang): { text: string; lang: Lang } {
  if (lang === "ru") return { text, lang: "ru" };
  if (!hasCyrillic(text)) return { text, lang: "en" };
  const en = englishFor(text);
  return en === null ? { text, lang: "ru" } : { text: en, lang: "en" };
}
