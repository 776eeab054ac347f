// The Optimizer page's texts. A text with "{cpu}" or "{gpu}" names the user's own model; its
// "_generic" twin is shown when the model is not known (see lib/hardwareNames.ts). The tweaks'
// result messages come from the back end as they are.
const ru = {
  title: "Оптимизация системы",
  subtitle: "Низкоуровневые твики Windows для минимальных фризов в CS2",
  refresh: "Обновить статус",
  betaTitle: "Beta: системные твики Windows",
  betaText:
    "Этот раздел меняет настройки Windows, служб, реестра или драйверов. Применяй отдельные пункты осознанно; массовое применение остаётся advanced-сценарием, а откат работает через последний сохранённый snapshot.",
  notWindowsTitle: "Твики применяются только в Windows",
  notWindowsText:
    "Halvex запущен не в Windows. Эти настройки существуют только в Windows, поэтому здесь показано их описание, а кнопки применения отключены.",

  rollbackTitle: "Откат последнего системного твика",
  noSnapshot: "Нет сохранённых snapshot для отката",
  rollback: "Откатить последнее",

  bulkTitle: "Advanced: массовое применение",
  bulkText: "Скрыто из основного сценария MVP. Используй только если понимаешь все изменения ниже.",
  show: "Показать",
  hide: "Скрыть",
  shortFlag: { restart: "restart", admin: "admin", game: "CS2 running" },
  consent:
    "Я понимаю, что это применит несколько системных твиков Windows сразу, часть из них может требовать прав администратора, перезапуска или ручного отката.",
  applyAll: "Advanced: применить всё",
  results: "Результат применения",

  scoreTitle: "Оптимизировано",
  verdict: {
    good: "Система хорошо оптимизирована для CS2",
    partial: "Есть незакрытые источники фризов",
    poor: "Большинство источников фризов не устранены",
  },

  category: {
    gpu: "Видеокарта ({gpu})",
    gpu_generic: "Видеокарта",
    hardware: "Железо / Память",
    os: "ОС / Планировщик",
    network: "Сеть",
  },
  flag: {
    restart: "Нужна перезагрузка",
    admin: "Нужны права администратора",
    game: "CS2 должен быть запущен",
  },
  active: "Активно",
  why: "Почему это важно?",
  hideWhy: "Скрыть объяснение",
  apply: "Применить",
  done: "Готово",

  card: {
    high_performance_power_plan: {
      label: "Максимальная производительность",
      description: "Переключает план питания Windows на High/Ultimate Performance.",
      explanation:
        "Отключает C-States снижения частоты. CPU не будет делать pause между кадрами при падении нагрузки — устраняет стабберы при резких переходах.",
    },
    cpu_parking_disabled: {
      label: "Отключить парковку ядер CPU",
      description: "Держит все ядра {cpu} активными постоянно.",
      description_generic: "Держит все ядра процессора активными постоянно.",
      explanation:
        "Парковка ядер вызывает задержку 0.5–2ms при «пробуждении» ядра. При скачке нагрузки CS2 получает это ядро не мгновенно — видимый фриз. Особенно критично для Ryzen с многоядерным IPC.",
    },
    game_mode_enabled: {
      label: "Игровой режим Windows",
      description: "Указывает планировщику Windows приоритизировать CS2.",
      explanation: "Снижает вытесняющие прерывания от фоновых процессов при активном игровом окне.",
    },
    game_bar_disabled: {
      label: "Отключить Xbox Game Bar / GameDVR",
      description: "Выключает фоновую запись и оверлей Game Bar.",
      explanation:
        "GameDVR делает ring-buffer запись видео постоянно. Это kernel-level hook на D3D Present() — добавляет 0.3–1ms latency на каждый кадр.",
    },
    cs2_high_priority: {
      label: "Высокий приоритет процесса CS2",
      description: "Устанавливает PriorityClass CS2 в High.",
      explanation:
        "Уменьшает CPU time stealing от фоновых процессов. В сочетании с отключёнными парковками даёт стабильный frame pacing.",
    },
    hardware_accelerated_gpu_scheduling: {
      label: "Отключить HAGS",
      description: "Отключает аппаратное планирование GPU (Hardware Accelerated GPU Scheduling).",
      explanation:
        "HAGS передаёт управление очередью GPU в GPU-планировщик. На {gpu} это добавляет non-deterministic latency — кадр может ждать в очереди дольше. Для низкого ping и стабильного 1% low FPS лучше выкл.",
      explanation_generic:
        "HAGS передаёт управление очередью GPU в GPU-планировщик. На видеокарте это добавляет non-deterministic latency — кадр может ждать в очереди дольше. Для низкого ping и стабильного 1% low FPS лучше выкл.",
    },
    nvidia_performance_mode: {
      label: "NVIDIA Максимальная производительность",
      description: "Отключает PowerMizer — адаптивное снижение частот GPU.",
      explanation:
        "{gpu} в режиме Adaptive снижает частоты GPU до 300MHz при низкой нагрузке. При скачке нагрузки (начало раунда, дым, взрыв) GPU нужно 2–5 кадров чтобы разогнаться — видимый frame spike. Фиксированные частоты убирают это полностью.",
      explanation_generic:
        "Видеокарта в режиме Adaptive снижает частоты GPU до 300MHz при низкой нагрузке. При скачке нагрузки (начало раунда, дым, взрыв) GPU нужно 2–5 кадров чтобы разогнаться — видимый frame spike. Фиксированные частоты убирают это полностью.",
    },
    fullscreen_optimizations_disabled: {
      label: "Отключить оптимизации полноэкранного режима (CS2)",
      description: "Устанавливает флаг DISABLEDXMAXIMIZEDWINDOWEDMODE для cs2.exe.",
      explanation:
        "Fullscreen Optimizations переводит игру в Windowed Maximized вместо эксклюзивного полноэкранного. Это включает DWM compositing — добавляет 1 frame latency (~8–16ms на 120fps). Отключение возвращает эксклюзивный доступ к scanout.",
    },
    superfetch_disabled: {
      label: "Отключить SysMain (Superfetch)",
      description: "Останавливает и отключает службу SysMain.",
      explanation:
        'SysMain читает данные с диска в фоне "для предзагрузки". При пиковой нагрузке CS2 (загрузка текстур, смена карты) это конкурирует за I/O и пропускную способность памяти — прямой источник 500ms–2s фризов.',
    },
    timer_resolution_optimized: {
      label: "Таймер 0.5 мс (High-Resolution Timer)",
      description: "Устанавливает GlobalTimerResolutionRequests=1 — системный таймер переходит с 15.6ms на 0.5ms.",
      explanation:
        "Windows по умолчанию использует таймер 15.6ms. Sleep(1) в CS2 engine может спать 15ms вместо 1ms — это прямая причина frame time variance. При 0.5ms планировщик просыпается 2000 раз/сек вместо 64 — устраняет «пилу» на графике фреймтайма.",
    },
    mouse_acceleration_disabled: {
      label: "Отключить ускорение мыши (Pointer Precision)",
      description: "Устанавливает MouseSpeed=0, убирает пороги ускорения указателя Windows.",
      explanation:
        "Pointer Precision масштабирует скорость указателя в зависимости от скорости физического движения. Для шутера это означает непостоянный sens — быстрый свайп даёт другой угол поворота, чем медленный. Отключение делает зависимость линейной: один счётчик мыши = один фиксированный угол.",
    },
    mpo_disabled: {
      label: "Отключить MPO (Multi-Plane Overlay)",
      description: "Устанавливает OverlayTestMode=5 в реестре Windows.",
      explanation:
        "MPO — механизм Windows, позволяющий нескольким приложениям напрямую обращаться к scanout-буферу GPU. На NVIDIA это вызывает frame-time спайки: кадр может задержаться на 2–8ms без видимой причины. Улучшает 1% lows на 20–40% на картах RTX. Официально рекомендовано самой NVIDIA для устранения микрофризов.",
    },
    steam_recording_disabled: {
      label: "Отключить Steam Game Recording",
      description: "Выключает фоновую запись видео Steam.",
      explanation:
        "Steam Recording с версии 2024 делает ring-buffer захват видео постоянно — kernel hook на D3D Present(), аналогично GameDVR. Добавляет 0.3–1ms latency на каждый кадр и создаёт фоновую нагрузку на диск. При отключении CPU frame time становится стабильнее.",
    },
    nagle_algorithm_disabled: {
      label: "Отключить алгоритм Нэгла (TCP)",
      description: "Устанавливает TcpAckFrequency=1 и TCPNoDelay=1 для всех сетевых интерфейсов.",
      explanation:
        'Nagle объединяет маленькие TCP пакеты в более крупные. CS2 шлёт позиции 64-128 раз/сек. С Nagle они задерживаются до 200ms ожидая "партнёра" — +5–40ms к пингу на каждый тик серверного апдейта.',
    },
  },

  maintenance: "Обслуживание",
  shaderTitle: "Очистить кэш шейдеров",
  shaderTag: "Одноразовое действие",
  shaderDescription: "Удаляет кэш DirectX, NVIDIA DXCache/GLCache, AMD DxCache и Steam shadercache для CS2.",
  shaderExplanation:
    "Повреждённый или устаревший кэш шейдеров вызывает 1–3 секундные фризы при первом рендере объекта — CS2 обнаруживает несовпадение хеша и пересобирает шейдер прямо в игре. После обновлений драйвера или CS2 старый кэш несовместим. Очистка заставляет игру пересобрать актуальные шейдеры — первый запуск будет медленнее, зато последующие фризы исчезнут.",
  clear: "Очистить",
};

type Texts = typeof ru;

const en: Texts = {
  title: "System optimization",
  subtitle: "Low-level Windows tweaks for the fewest stutters in CS2",
  refresh: "Refresh status",
  betaTitle: "Beta: Windows system tweaks",
  betaText:
    "This section changes settings of Windows, its services, registry or drivers. Apply single items deliberately; applying everything at once stays an advanced path, and rollback works through the last saved snapshot.",
  notWindowsTitle: "Tweaks apply to Windows only",
  notWindowsText:
    "Halvex is not running on Windows. These settings exist only on Windows, so this page describes them and its apply buttons are disabled.",

  rollbackTitle: "Roll back the last system tweak",
  noSnapshot: "No saved snapshot to roll back",
  rollback: "Roll back the last one",

  bulkTitle: "Advanced: apply in bulk",
  bulkText: "Hidden from the main path. Use it only if you understand every change listed below.",
  show: "Show",
  hide: "Hide",
  shortFlag: { restart: "restart", admin: "admin", game: "CS2 running" },
  consent:
    "I understand that this applies several Windows system tweaks at once; some may need administrator rights, a restart or a manual rollback.",
  applyAll: "Advanced: apply all",
  results: "Results",

  scoreTitle: "Optimized",
  verdict: {
    good: "The system is well optimized for CS2",
    partial: "Some sources of stutter remain",
    poor: "Most sources of stutter are not dealt with",
  },

  category: {
    gpu: "Graphics card ({gpu})",
    gpu_generic: "Graphics card",
    hardware: "Hardware / Memory",
    os: "OS / Scheduler",
    network: "Network",
  },
  flag: {
    restart: "Restart required",
    admin: "Administrator rights required",
    game: "CS2 must be running",
  },
  active: "Active",
  why: "Why does it matter?",
  hideWhy: "Hide the explanation",
  apply: "Apply",
  done: "Done",

  card: {
    high_performance_power_plan: {
      label: "Maximum performance",
      description: "Switches the Windows power plan to High/Ultimate Performance.",
      explanation:
        "Turns off the clock-lowering C-States. The CPU no longer pauses between frames when the load drops, which removes stutters at sudden transitions.",
    },
    cpu_parking_disabled: {
      label: "Disable CPU core parking",
      description: "Keeps every core of the {cpu} active all the time.",
      description_generic: "Keeps every processor core active all the time.",
      explanation:
        "Core parking costs 0.5–2 ms whenever a core “wakes up”. When the load jumps, CS2 does not get that core at once — a visible freeze. Especially critical for multi-core Ryzen processors.",
    },
    game_mode_enabled: {
      label: "Windows Game Mode",
      description: "Tells the Windows scheduler to prioritise CS2.",
      explanation: "Reduces pre-emptive interrupts from background processes while the game window is active.",
    },
    game_bar_disabled: {
      label: "Disable Xbox Game Bar / GameDVR",
      description: "Turns off Game Bar's background recording and overlay.",
      explanation:
        "GameDVR records video into a ring buffer all the time. It is a kernel-level hook on D3D Present() — adding 0.3–1 ms of latency to every frame.",
    },
    cs2_high_priority: {
      label: "High priority for the CS2 process",
      description: "Sets CS2's PriorityClass to High.",
      explanation:
        "Reduces CPU time stolen by background processes. Together with disabled core parking it gives steady frame pacing.",
    },
    hardware_accelerated_gpu_scheduling: {
      label: "Disable HAGS",
      description: "Turns off Hardware Accelerated GPU Scheduling.",
      explanation:
        "HAGS hands the GPU queue over to the GPU's own scheduler. On the {gpu} this adds non-deterministic latency — a frame may wait longer in the queue. For low ping and a steady 1% low FPS it is better off.",
      explanation_generic:
        "HAGS hands the GPU queue over to the GPU's own scheduler. On the graphics card this adds non-deterministic latency — a frame may wait longer in the queue. For low ping and a steady 1% low FPS it is better off.",
    },
    nvidia_performance_mode: {
      label: "NVIDIA maximum performance",
      description: "Turns off PowerMizer, the adaptive lowering of GPU clocks.",
      explanation:
        "In Adaptive mode the {gpu} drops its clocks to 300 MHz under low load. When the load jumps (round start, smoke, explosion) the GPU needs 2–5 frames to clock up — a visible frame spike. Fixed clocks remove this completely.",
      explanation_generic:
        "In Adaptive mode the graphics card drops its clocks to 300 MHz under low load. When the load jumps (round start, smoke, explosion) the GPU needs 2–5 frames to clock up — a visible frame spike. Fixed clocks remove this completely.",
    },
    fullscreen_optimizations_disabled: {
      label: "Disable fullscreen optimizations (CS2)",
      description: "Sets the DISABLEDXMAXIMIZEDWINDOWEDMODE flag for cs2.exe.",
      explanation:
        "Fullscreen Optimizations run the game as Windowed Maximized instead of exclusive fullscreen. That turns on DWM compositing — one frame of latency (~8–16 ms at 120 fps). Disabling them restores exclusive access to scanout.",
    },
    superfetch_disabled: {
      label: "Disable SysMain (Superfetch)",
      description: "Stops and disables the SysMain service.",
      explanation:
        "SysMain reads from the disk in the background “to preload”. Under CS2's peak load (texture loading, map change) it competes for I/O and memory bandwidth — a direct source of 500 ms–2 s freezes.",
    },
    timer_resolution_optimized: {
      label: "0.5 ms timer (High-Resolution Timer)",
      description: "Sets GlobalTimerResolutionRequests=1 — the system timer goes from 15.6 ms to 0.5 ms.",
      explanation:
        "By default Windows uses a 15.6 ms timer. Sleep(1) in the CS2 engine may sleep 15 ms instead of 1 ms — a direct cause of frame-time variance. At 0.5 ms the scheduler wakes 2000 times a second instead of 64, which removes the “saw” on the frame-time graph.",
    },
    mouse_acceleration_disabled: {
      label: "Disable mouse acceleration (Pointer Precision)",
      description: "Sets MouseSpeed=0 and removes Windows' pointer acceleration thresholds.",
      explanation:
        "Pointer Precision scales the pointer speed by the speed of the physical movement. In a shooter that means an inconsistent sensitivity — a fast swipe turns by a different angle than a slow one. Disabling it makes the relation linear: one mouse count = one fixed angle.",
    },
    mpo_disabled: {
      label: "Disable MPO (Multi-Plane Overlay)",
      description: "Sets OverlayTestMode=5 in the Windows registry.",
      explanation:
        "MPO is a Windows mechanism that lets several applications write straight to the GPU's scanout buffer. On NVIDIA it causes frame-time spikes: a frame may be delayed by 2–8 ms for no visible reason. Improves 1% lows by 20–40% on RTX cards. Officially recommended by NVIDIA against micro-stutters.",
    },
    steam_recording_disabled: {
      label: "Disable Steam Game Recording",
      description: "Turns off Steam's background video recording.",
      explanation:
        "Since 2024 Steam Recording captures video into a ring buffer all the time — a kernel hook on D3D Present(), like GameDVR. It adds 0.3–1 ms of latency to every frame and a background disk load. With it off, CPU frame time gets steadier.",
    },
    nagle_algorithm_disabled: {
      label: "Disable Nagle's algorithm (TCP)",
      description: "Sets TcpAckFrequency=1 and TCPNoDelay=1 for every network interface.",
      explanation:
        "Nagle merges small TCP packets into bigger ones. CS2 sends positions 64–128 times a second. With Nagle they wait up to 200 ms for a “partner” — +5–40 ms of ping on every server update tick.",
    },
  },

  maintenance: "Maintenance",
  shaderTitle: "Clear the shader cache",
  shaderTag: "One-off action",
  shaderDescription: "Deletes the DirectX cache, NVIDIA DXCache/GLCache, AMD DxCache and Steam's shadercache for CS2.",
  shaderExplanation:
    "A damaged or outdated shader cache causes 1–3 second freezes the first time an object is drawn — CS2 finds a hash mismatch and rebuilds the shader in the middle of the game. After a driver or CS2 update the old cache no longer fits. Clearing it makes the game build current shaders — the first start is slower, but the later freezes go away.",
  clear: "Clear",
};

export const texts = { ru, en };
