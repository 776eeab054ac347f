#pragma once
// How the optimizer reaches the machine it tunes: registry reads and writes, the Windows tools,
// and the readers of their output shared by the tweaks and the status check.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/context.h"
#include "lib/result.h"
#include "platform/platform.h"

namespace halvex::optimizer {

using platform::Hive;
using platform::ProcessOutput;

// The tweaks change Windows settings. Only a Windows machine (real or simulated) is touched; on
// any other system the tools are not started and no file is deleted.
bool manages_machine(Context& ctx);

// Runs a Windows tool through the platform; error = the reason it could not be started.
Result<ProcessOutput> run_tool(Context& ctx, std::string_view program, const std::vector<std::string>& args);
// Started and exited with code 0.
bool tool_ok(const Result<ProcessOutput>& r);
// Standard output / error as UTF-8: UTF-8 when valid, else the console's OEM code page (Windows),
// else with invalid bytes replaced.
std::string out_text(const ProcessOutput& p);
std::string err_text(const ProcessOutput& p);

// Registry reads: any failure (key or value missing, another type) reads as absent.
std::optional<uint32_t> read_dword(Context& ctx, Hive hive, std::string_view path, std::string_view name);
std::optional<std::string> read_text(Context& ctx, Hive hive, std::string_view path, std::string_view name);
// Opens the key for writing, creating it with its parents when that fails, and sets the value.
// Error: the operating system's message.
Result<void> write_dword(Context& ctx, Hive hive, std::string_view path, std::string_view name, uint32_t value);
Result<void> write_text(Context& ctx, Hive hive, std::string_view path, std::string_view name, std::string_view value);

// The power scheme GUID from `powercfg /getactivescheme` output.
std::optional<std::string> parse_active_scheme_guid(std::string_view output);
// The current AC index from `powercfg -query SCHEME_CURRENT SUB_PROCESSOR <setting>` output, in
// any language: the English caption's line, else the first of the two current-index lines that
// end the query (AC, then DC), else the only line holding a hex word.
std::optional<uint32_t> parse_ac_index(std::string_view output);
// The same without the last resort: absent unless the value in use can be told apart from the
// range lines (minimum, maximum, increment) printed before it.
std::optional<uint32_t> parse_current_ac_index(std::string_view output);
// "disabled", "auto", "demand", "boot" or "system" from `sc qc` output.
std::optional<std::string> parse_start_type(std::string_view output);
// A hexadecimal u32 with one optional leading "+".
std::optional<uint32_t> parse_hex_u32(std::string_view word);

// The readers run the tools; a tool that cannot start reads as absent.
std::optional<std::string> active_scheme_guid(Context& ctx);
std::optional<uint32_t> current_ac_index(Context& ctx, std::string_view setting);

inline constexpr std::string_view kHighPerformanceGuid = "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c";
inline constexpr std::string_view kUltimatePerformanceGuid = "e9a42b02-d5df-448d-aa00-03f14749eb61";
inline constexpr std::string_view kProcessorSubgroup = "SUB_PROCESSOR";

}  // namespace halvex::optimizer
