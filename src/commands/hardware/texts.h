/*
 * Holds every user-facing string of the hardware analysis as string_view constants, grouped by the
 * report section that uses them: processor layout and advice, processor issues, memory, storage
 * and graphics, the score summary and the video recommendation. Each issue is a title, a
 * description and a fixes array that share one name stem. Fix lines carry placeholders too, so one
 * set of named values has to cover all three. The storage, graphics and video-recommendation texts
 * are filled here under the names model, t, v, tier, s and d; the others name their own keys in
 * braces.
 */
#pragma once
// Every text the hardware analysis shows, in one place. Placeholders are fmt named arguments.
#include <string_view>

namespace halvex::hardware::texts {

using T = std::string_view;

// ---- processor: chiplet layout and advice
inline constexpr T kLayoutTwoCcd =
    "2 CCD: один чиплет с 3D V-Cache для игр, второй с более высокой частотой для рабочих задач";
// Like the two-CCD label above and the non-X3D label below, this label has no placeholders and is
// shown exactly as written.
inline constexpr T kLayoutOneCcd =
    "1 CCD / единый игровой чиплет: меньше рисков планировщика, фокус на охлаждении и памяти";
inline constexpr T kLayoutNotX3d = "Не X3D";

// Needs {gen} and {mhz}, which the text joins with a hyphen, in the same shape as the fabric
// labels' literal "DDR5-6000".
inline constexpr T kAdviceMem =
    "Память: цель {gen}-{mhz} в dual-channel. V-Cache сглаживает задержки, но single-channel и выключенный "
    "EXPO/XMP все равно дают фризы.";
// This advice line and the three after it have no placeholders.
inline constexpr T kAdviceChipset =
    "Проверить AMD Ryzen Chipset Driver, Windows Game Mode и Xbox Game Bar: они помогают отправлять CS2 на "
    "V-Cache CCD.";
inline constexpr T kAdviceAffinity =
    "Не фиксировать affinity вручную как постоянное решение: сначала обновить BIOS/AGESA и драйвер чипсета.";
inline constexpr T kAdviceBoost =
    "Не оценивать X3D только по частоте boost: 3D V-Cache CPU часто выигрывает в CS2 за счет кэша, а не "
    "максимальных MHz.";
inline constexpr T kAdviceOc =
    "Избегать агрессивного ручного OC и завышенного SoC Voltage; безопаснее BIOS Auto/PBO Auto и умеренный "
    "negative Curve Optimizer после стресс-теста.";
// A placeholder-free advice line for single-CCD parts, the counterpart of the two-CCD chipset and
// affinity advice above.
inline constexpr T kAdviceOneCcd =
    "Для однокристальных X3D главные риски проще: температура, EXPO/XMP, BIOS и стабильность Curve Optimizer.";

// ---- processor issues
// Fixes that recommend for a particular processor name the user's own ({cpu}), or this word when
// the processor did not name itself.
inline constexpr T kGenericCpu = "этого процессора";

// Needs {name}, {cur} and {exp}. Its description adds {def}.
inline constexpr T kBoostCriticalTitle = "{name} не поднимается выше {cur} МГц (ожидается {exp} МГц)";
// {def} is written as the gap between {cur} and {exp} with no sign, so the text reads correctly
// only with a positive number.
inline constexpr T kBoostCriticalDesc =
    "Максимально наблюдаемая частота {cur} МГц значительно ниже заявленного boost {exp} МГц (дефицит {def} МГц). "
    "Основные причины: план электропитания «Сбалансированный», C-state ограничения, перегрев с thermal throttle "
    "или отключённый PBO в BIOS.";
// The fifth line takes both {name} and {cpu}, so the fix lines need the same fills as the title,
// not just the description's.
inline constexpr T kBoostCriticalFixes[] = {
    "Установить план электропитания 'Максимальная производительность' или 'AMD Ryzen High Performance'",
    "В BIOS: включить PBO (Precision Boost Overdrive) → Auto или Advanced",
    "В BIOS: проверить Power Limits — PPT/TDC/EDC не должны быть снижены",
    "Проверить температуру CPU — если выше 90°C идёт thermal throttle",
    "Убедиться что кулер соответствует TDP {name}: для {cpu} нужен минимум 280мм AIO или башенный 200W+",
    "В Windows: Параметры → Система → Питание → Дополнительные параметры → Управление питанием процессора → "
    "Минимальное состояние = 100%",
};
// Uses the same four keys as the critical boost pair: {name}, {def}, {cur} and {exp}.
inline constexpr T kBoostWarningTitle = "{name}: boost ниже нормы на {def} МГц ({cur} вместо {exp})";
// The fourth letter of "буcтует" is a Latin c, as the text has always read.
inline constexpr T kBoostWarningDesc =
    "Процессор буcтует до {cur} МГц, но по спецификации должен достигать {exp} МГц. Небольшое отставание может "
    "быть из-за плана питания или температурных ограничений.";
// No placeholders; these fix lines stay generic.
inline constexpr T kBoostWarningFixes[] = {
    "Переключить план электропитания на 'Максимальная производительность'",
    "В BIOS проверить PBO и убедиться что лимиты мощности не занижены",
    "Убедиться что CPU не троттлирует из-за температуры",
};

// Only the title needs a value, {name}; the description and fixes of this two-CCD issue are fixed
// text.
inline constexpr T kX3dTwoCcdTitle = "{name} X3D: нужно проверить планировщик V-Cache CCD";
inline constexpr T kX3dTwoCcdDesc =
    "Двухчиплетные X3D имеют игровой CCD с 3D V-Cache и второй CCD с более высокой частотой. Если AMD chipset "
    "driver, Windows Game Mode или Xbox Game Bar работают некорректно, CS2 может запускаться на неудачном CCD: "
    "хуже 1% low, микрофризы и нестабильный input latency.";
inline constexpr T kX3dTwoCcdFixes[] = {
    "Установить актуальный AMD Ryzen Chipset Driver от AMD, не только драйверы с сайта Windows Update",
    "Включить Windows Game Mode и не удалять Xbox Game Bar: для X3D он участвует в игровой классификации процессов",
    "Обновить BIOS/AGESA материнской платы и оставить CPPC / Preferred Cores в Auto",
    "После обновления драйверов перезагрузить ПК и проверить CS2 без ручного affinity/Process Lasso",
};
// Takes {name}, as the two-CCD title does.
inline constexpr T kX3dOneCcdTitle = "{name} X3D: частота не главный показатель";
inline constexpr T kX3dOneCcdDesc =
    "У однокристальных X3D риск ошибки планировщика ниже, но важны температура, стабильный BIOS и правильная "
    "память. В CS2 такой CPU может показывать высокий FPS даже при boost ниже обычных Ryzen без 3D V-Cache.";
// The last line needs {gen} and {mhz}, the same pair as kAdviceMem, so the one-CCD issue and that
// advice share fills.
inline constexpr T kX3dOneCcdFixes[] = {
    "Обновить BIOS/AGESA и AMD chipset driver",
    "Не использовать агрессивный ручной разгон; PBO Auto и умеренный negative Curve Optimizer только после "
    "проверки стабильности",
    "Держать память около {gen}-{mhz} в dual-channel",
};

// ---- memory
inline constexpr T kFabricDdr5Degraded = "2:1 (деградация при DDR5-{run}, рекомендуется DDR5-6000)";
// With kFabricDdr5Degraded above and the two DDR4 labels below, describes the fabric ratio for the
// running speed {run}. The recommended 6000 and 3600 in the degraded labels are literal text, not
// placeholders.
inline constexpr T kFabricDdr5Optimal = "1:1 (оптимально, DDR5-{run})";
inline constexpr T kFabricDdr4Degraded = "2:1 (деградация при DDR4-{run}, рекомендуется DDR4-3600)";
inline constexpr T kFabricDdr4Optimal = "1:1 (оптимально, DDR4-{run})";

// The title and description have no placeholders.
inline constexpr T kX3dMemTitle = "X3D не компенсирует плохую настройку памяти";
inline constexpr T kX3dMemDesc =
    "3D V-Cache снижает зависимость от задержек RAM, но single-channel, выключенный EXPO/XMP или слишком низкая "
    "частота все равно дают просадки 1% low и фризы в CS2.";
// The last line uses {gen}-{rec}, with {rec} where the advice text uses {mhz}.
inline constexpr T kX3dMemFixes[] = {
    "Поставить две планки в рекомендованные слоты A2+B2 для dual-channel",
    "В BIOS включить EXPO/XMP и выбрать стабильный профиль, а не максимальную нестабильную частоту",
    "Целевой ориентир для этого CPU: {gen}-{rec}",
};

inline constexpr T kSingleChannelTitle = "Память работает в одноканальном режиме";
// Needs {slot}, {dual} and {single}. The bandwidth figures are printed after a tilde as
// approximations.
inline constexpr T kSingleChannelDesc =
    "Обнаружена только 1 планка памяти в слоте «{slot}». Одноканальный режим вдвое снижает пропускную способность "
    "памяти (~{dual} GB/s → ~{single} GB/s), что критично для CS2 и Ryzen (процессоры AMD особенно чувствительны к "
    "bandwidth памяти).";
// Needs {cpu}, {gen}, {rec} and {cl}, the last printed directly after the literal "CL".
inline constexpr T kSingleChannelFixes[] = {
    "Установить вторую идентичную планку памяти в слот B (обычно это второй слот от CPU — читайте мануал "
    "материнской платы)",
    "Для {cpu} рекомендуемая конфигурация: 2×16 ГБ {gen}-{rec} CL{cl} в слотах A2+B2",
    "Если слоты не подписаны — проверить схему в мануале: обычно для dual channel нужны слоты 2 и 4",
};

// Needs {profile}, {run} and {rated}. The description adds the difference {d}.
inline constexpr T kXmpOffTitle = "{profile} не включён: память работает на {run} МГц вместо {rated} МГц";
inline constexpr T kXmpOffDesc =
    "Планки памяти поддерживают {rated} МГц, но сейчас работают на стандартных {run} МГц JEDEC (дефицит {d} МГц). "
    "Включение {profile} даст прирост ~10–20% производительности в CS2 за счёт роста пропускной способности. Для "
    "Ryzen это особенно важно — infinity fabric синхронизируется с памятью.";
// {profile} appears in the first two lines, once before the literal word "Profile", so it reads as
// a profile name.
inline constexpr T kXmpOffFixes[] = {
    "Войти в BIOS (Del/F2 при включении) → AI Tweaker / OC / Memory → Включить {profile} Profile",
    "Выбрать профиль {profile} {rated} МГц (может быть несколько профилей — выбрать самый быстрый)",
    "Сохранить (F10) и перезагрузить",
    "Проверить в Windows: Win+R → msinfo32 → Оперативная память → убедиться что скорость изменилась",
    "Если система не загружается — в BIOS сбросить на стандартный профиль и попробовать более низкий XMP",
};
// Only the title takes values, {run} and {rated}; the description and single fix are fixed text.
inline constexpr T kSlightlyBelowTitle = "Память работает на {run} МГц — чуть ниже рейтинга {rated} МГц";
inline constexpr T kSlightlyBelowDesc =
    "Незначительное расхождение скорости. Возможно XMP включён, но применился более консервативный профиль.";
inline constexpr T kSlightlyBelowFixes[] = {
    "Проверить в BIOS что активирован правильный XMP/EXPO профиль",
};

// The title needs {name}, {run} and {g}. The description adds {rec} and {gen}, and the fixes add
// {cl}.
inline constexpr T kSweetSpotTitle = "{name} + память {run} МГц — недобор {g} МГц от рекомендуемого sweet-spot";
inline constexpr T kSweetSpotDesc =
    "Для {name} оптимальная скорость памяти — {rec} МГц ({gen}) для синхронизации Infinity Fabric 1:1. На {run} "
    "МГц латентность выше, пропускная способность ниже. В CS2 это проявляется в микрофризах на открытых картах "
    "(Mirage, Inferno).";
inline constexpr T kSweetSpotFixes[] = {
    "Если планки поддерживают {rec} МГц — включить XMP/EXPO в BIOS",
    "Для максимальной производительности рекомендуется {gen} {rec} CL{cl} (кит 2×16 ГБ)",
    "При апгрейде обратить внимание на QVL (список совместимых планок) своей материнской платы",
};

// Needs {name}, {mem} and {gen}. The description adds {arch}, and the fix reuses {name} and {gen}.
inline constexpr T kGenerationTitle = "Платформа {name}: установлена {mem}, рекомендуется {gen}";
inline constexpr T kGenerationDesc =
    "{mem} на платформе {arch} — память работает, но не на оптимальной скорости для данного CPU.";
inline constexpr T kGenerationFixes[] = {
    "Для максимальной производительности с {name} рекомендуется {gen}",
};

// {run} appears in both title and description. The fixes name their speeds as literal numbers.
inline constexpr T kFabricTitle = "Infinity Fabric в режиме 2:1 — повышенная латентность ({run} МГц)";
inline constexpr T kFabricDesc =
    "При {run} МГц Infinity Fabric переходит в режим 2:1 (UCLK != MCLK). Это увеличивает латентность доступа к "
    "памяти на 20–40%, что в CS2 выражается в худшем отклике и микрофризах. Для Ryzen AM4 sweet spot — DDR4-3600, "
    "для AM5 — DDR5-6000.";
inline constexpr T kFabricFixes[] = {
    "AM4 + DDR4: снизить частоту до 3600 МГц для 1:1 режима (меньше скорость, но ниже латентность)",
    "AM5 + DDR5: 6000 МГц — оптимальный sweet spot для 1:1 Infinity Fabric",
    "Альтернатива: в BIOS вручную задать FCLK = половине MT/s и проверить стабильность",
};

// Needs only {gb}. The description and fixes are fixed text.
inline constexpr T kLowRamTitle = "Мало оперативной памяти: {gb} ГБ";
inline constexpr T kLowRamDesc =
    "CS2 с Chrome и Discord в фоне может занимать 12–16 ГБ. При нехватке памяти Windows начинает использовать "
    "pagefile на SSD — это гарантированные фризы.";
inline constexpr T kLowRamFixes[] = {
    "Для комфортной игры в CS2 с браузером рекомендуется минимум 32 ГБ",
    "Закрывать Chrome и тяжёлые приложения перед игрой",
    "Проверить что память работает в dual-channel (2 планки по 8 ГБ лучше чем 1 планка 16 ГБ)",
};

// ---- storage and graphics
inline constexpr T kHddTitle = "CS2 установлен на HDD — гарантированные стартеры и долгая загрузка";
// Takes {model}, filled from the system drive's trimmed model. The title has no placeholder,
// though the same fills reach it.
inline constexpr T kHddDesc =
    "Жёсткий диск «{model}» имеет скорость ~100–150 MB/s против 3000–7000 MB/s у NVMe. Загрузка карт будет "
    "занимать 30–90 секунд, стартеры (фризы в начале раунда) неизбежны. Также HDD создаёт шум поиска головок во "
    "время стриминга текстур.";
inline constexpr T kHddFixes[] = {
    "Перенести CS2 на SSD — минимум SATA SSD (500+ MB/s), рекомендуется NVMe PCIe 3.0/4.0",
    "Samsung 980 Pro / WD Black SN850X / Kingston Fury Renegade — оптимальный выбор",
    "Минимальный размер для CS2: 256 ГБ (игра занимает ~30 ГБ, нужен запас)",
};
// Takes {model}. This issue is raised at Info level when the system drive classifies as a SATA
// SSD.
inline constexpr T kSataTitle = "SATA SSD «{model}» — хорошо, NVMe даст заметный прирост";
inline constexpr T kSataDesc =
    "SATA SSD (~500 MB/s) достаточен для CS2, но NVMe PCIe 4.0 (~7000 MB/s) устранит стартеры полностью и ускорит "
    "загрузку карт в 5–10×.";
inline constexpr T kSataFixes[] = {
    "Если есть свободный M.2 PCIe слот — рассмотреть переход на NVMe",
    "CS2 заметно выигрывает от быстрого SSD при загрузке карт и компиляции шейдеров",
};
// Raised when the system drive's health is Critical, which health_of gives only for a "pred fail"
// or "pred_fail" status.
inline constexpr T kSmartTitle = "SMART предупреждение: накопитель «{model}» может выйти из строя";
inline constexpr T kSmartDesc =
    "Атрибуты SMART указывают на приближающийся отказ диска. Немедленно сделайте резервную копию данных.";
inline constexpr T kSmartFixes[] = {
    "Сделать резервную копию всех важных данных прямо сейчас",
    "Запустить CrystalDiskInfo для детального анализа SMART атрибутов",
    "Заменить накопитель в ближайшее время",
};
// {t} is the temperature in whole degrees. This issue is raised only above 75, and only when a
// temperature exists, so {t} is always filled. The 70 in the description is literal.
inline constexpr T kHotTitle = "Критический перегрев NVMe: {t}°C";
inline constexpr T kHotDesc =
    "NVMe «{model}» при {t}°C активно снижает скорость (throttle от 70°C). Прямая причина фризов где CPU и GPU "
    "выглядят нормально.";
inline constexpr T kHotFixes[] = {
    "Установить алюминиевый радиатор на M.2 слот (200–500₽, -15°C)",
    "Направить поток воздуха корпусного вентилятора на M.2",
    "Убедиться что видеокарта не перекрывает вентиляцию M.2",
};
// Raised above 65 up to and including 75.
inline constexpr T kWarmTitle = "Повышенная температура NVMe: {t}°C (порог throttle 70°C)";
inline constexpr T kWarmDesc = "При длительной нагрузке температура может вырасти до порога throttle.";
inline constexpr T kWarmFixes[] = {
    "Рассмотреть радиатор на M.2 слот",
    "Улучшить обдув внутри корпуса",
};
// Raised only for VRAM from 1 to 4095 MB. choose_gpu gives every such size the below-4 tier, so
// {tier} here is always that label.
inline constexpr T kLowVramTitle = "Мало VRAM: {v} МБ ({tier}) — CS2 может не хватать";
// {model} is the adapter name exactly as WMI reported it, without trimming.
inline constexpr T kLowVramDesc =
    "«{model}» имеет {v} МБ VRAM. CS2 при высоких настройках может занимать 3–5 ГБ VRAM. При нехватке видеопамяти "
    "игра начнёт выгружать текстуры в RAM → статтеры и подгрузки.";
inline constexpr T kLowVramFixes[] = {
    "Снизить качество текстур в CS2: Настройки → Видео → Качество текстур → Низкое",
    "Закрыть браузер и другие GPU-нагруженные приложения перед игрой",
    "При следующем апгрейде GPU — минимум 8 ГБ VRAM для комфортной игры",
};

// These are chosen in choose_gpu by MiB: below 4096, 4096–7167, 7168–10239, then 10240 and up. So
// 6144 reads 4–6 and 8192 reads 8.
inline constexpr T kTierBelow4 = "< 4 ГБ";
inline constexpr T kTier4to6 = "4–6 ГБ";
inline constexpr T kTier8 = "8 ГБ";
inline constexpr T kTier12Plus = "12+ ГБ";
// Used when neither the name table nor a usable AdapterRAM gives a size.
inline constexpr T kTierUnknown = "Неизвестно";

// ---- score
inline constexpr T kSummaryCritical =
    "{c} критических проблем конфигурации железа — производительность значительно снижена";
// Takes {w}. The critical summary above takes {c}.
inline constexpr T kSummaryWarning = "{w} параметров железа работают ниже потенциала";
// Has no placeholders.
inline constexpr T kSummaryOptimal = "Железо настроено оптимально для CS2";

// ---- video recommendation
inline constexpr T kReasonPreset = "Базовый пресет";
// {s} is the analysis score printed as a decimal integer.
inline constexpr T kReasonPresetText = "Оценка железа: {s} / 100";
inline constexpr T kReasonTextures = "Качество текстур";
// Added as a reason when VRAM is 8192 MB or more and the preset is not Ultra.
inline constexpr T kReasonTexturesText = "VRAM {v} МБ — достаточно для высоких текстур";
// Pushed as a warning for VRAM from 1 to 4095 MB, with {v} as that size.
inline constexpr T kWarnVram = "Мало VRAM ({v} МБ) — снижены текстуры и отключен MSAA";
// Has no placeholder and is pushed as-is when total RAM is below 8192 MB.
inline constexpr T kWarnRam = "Мало RAM (< 8 ГБ) — снижены тени и частицы";
// {d} is the boost deficit with its sign flipped, so -600 prints as 600.
inline constexpr T kWarnCpu = "CPU буст на {d} МГц ниже ожидаемого — снижены тени для снятия нагрузки";
// Pushed as-is when the memory channel mode is "Single".
inline constexpr T kWarnSingleChannel = "RAM в режиме Single Channel — отключен MSAA";

}  // namespace halvex::hardware::texts
