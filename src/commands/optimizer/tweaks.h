#pragma once
// The optimizer's tweaks. Each answers a TweakResult, or fails as a whole (error text) when its
// undo record cannot be written, in which case nothing was changed.
#include <vector>

#include "commands/optimizer/backup.h"

namespace halvex::optimizer {

// Tweaks that change the machine as a whole (HKEY_LOCAL_MACHINE, services, power settings) need
// Administrator rights. Without them this answers the refusal, before anything is read, recorded
// or changed; with them, nothing.
std::optional<TweakResult> refuse_without_administrator(Context& ctx, std::string_view display_name);
inline constexpr std::string_view kRequiresAdministrator =
    "Requires Administrator rights: run the app as Administrator to apply this tweak";

// Registry tweaks.
Result<TweakResult> disable_mpo(Context& ctx);
Result<TweakResult> disable_hags(Context& ctx);
Result<TweakResult> set_timer_resolution(Context& ctx);
Result<TweakResult> disable_steam_recording(Context& ctx);
Result<TweakResult> enable_game_mode(Context& ctx);
Result<TweakResult> disable_game_bar(Context& ctx);
Result<TweakResult> set_nvidia_performance_mode(Context& ctx);
Result<TweakResult> disable_nagle_algorithm(Context& ctx);
Result<TweakResult> disable_mouse_acceleration(Context& ctx);
Result<TweakResult> disable_fullscreen_optimizations(Context& ctx);

// Power, service, process and cache tweaks.
Result<TweakResult> set_high_performance_power_plan(Context& ctx);
Result<TweakResult> disable_cpu_parking(Context& ctx);
Result<TweakResult> disable_superfetch(Context& ctx);
Result<TweakResult> set_cs2_high_priority(Context& ctx);
Result<TweakResult> clear_shader_cache(Context& ctx);

// Ten tweaks in a fixed order; stops at the first that fails as a whole.
Result<std::vector<TweakResult>> apply_all_optimizations(Context& ctx);

// Registry locations the tweaks change and the status check reads.
namespace keys {
inline constexpr std::string_view kDwm = "SOFTWARE\\Microsoft\\Windows\\Dwm";
inline constexpr std::string_view kGraphicsDrivers = "SYSTEM\\CurrentControlSet\\Control\\GraphicsDrivers";
inline constexpr std::string_view kKernel = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\kernel";
inline constexpr std::string_view kNvTweak = "SYSTEM\\CurrentControlSet\\Services\\nvlddmkm\\Global\\NVTweak";
inline constexpr std::string_view kInterfaces = "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces";
inline constexpr std::string_view kGameBar = "Software\\Microsoft\\GameBar";
inline constexpr std::string_view kGameConfigStore = "System\\GameConfigStore";
inline constexpr std::string_view kGameRecording = "SOFTWARE\\Valve\\Steam\\GameRecording";
inline constexpr std::string_view kMouse = "Control Panel\\Mouse";
inline constexpr std::string_view kLayers = "Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Layers";
}  // namespace keys

inline constexpr std::string_view kDisableMaximizedWindowedMode = "DISABLEDXMAXIMIZEDWINDOWEDMODE";

}  // namespace halvex::optimizer
