#pragma once
// Each command area registers its commands here.
namespace halvex {
class Registry;
void register_cs2_commands(Registry&);
void register_watcher_commands(Registry&);
void register_system_commands(Registry&);
void register_monitor_commands(Registry&);
void register_session_commands(Registry&);
void register_hardware_commands(Registry&);
void register_prosettings_commands(Registry&);
void register_optimizer_commands(Registry&);
}  // namespace halvex
