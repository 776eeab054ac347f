/*
 * Wraps the platform's registry and process calls for the optimizer and reads the text output of
 * powercfg and sc. Tools start only through run_tool, which refuses unless the platform tunes
 * Windows. Registry readers turn any failure into an absent value, while the writers open a key
 * for writing and create it when that fails. Tool output is decoded with out_text before the
 * parsers see it. The parsers work line by line on trimmed text and take the hex word that follows
 * "0x".
 */
#include "commands/optimizer/machine.h"

#include "lib/text.h"
#include "lib/vdf.h"
#include "lib/files.h"

namespace halvex::optimizer {

using platform::RegAccess;

bool manages_machine(Context& ctx) {
  // Programs called powercfg, sc, powershell or nvidia-smi may exist on other systems too, and
  // would act on that machine; only a real or simulated Windows machine is tuned.
  return ctx.platform().tunes_windows();
}

Result<ProcessOutput> run_tool(Context& ctx, std::string_view program, const std::vector<std::string>& args) {
  // The refusal comes back as an error result, so readers such as active_scheme_guid see it as
  // absent and never start the program.
  if (!manages_machine(ctx)) return fail(std::string(program) + " is a Windows tool and is not run on this system");
  return ctx.platform().run(program, args);
}

// A tool that could not start and one that exited with a non-zero code both count as failure; r is
// tested before it is dereferenced.
bool tool_ok(const Result<ProcessOutput>& r) { return r && r->success(); }

std::string out_text(const ProcessOutput& p) { return text::decode_tool_output(p.out, text::console_code_page()); }
std::string err_text(const ProcessOutput& p) { return text::decode_tool_output(p.err, text::console_code_page()); }

std::optional<uint32_t> read_dword(Context& ctx, Hive hive, std::string_view path, std::string_view name) {
  // Opened read-only; a missing key or a missing value becomes nullopt before reg_dword is
  // consulted.
  auto key = ctx.platform().reg_open(hive, path, RegAccess::Read);
  if (!key) return std::nullopt;
  auto v = (*key)->read(name);
  if (!v) return std::nullopt;
  return platform::reg_dword(*v);
}

std::optional<std::string> read_text(Context& ctx, Hive hive, std::string_view path, std::string_view name) {
  auto key = ctx.platform().reg_open(hive, path, RegAccess::Read);
  if (!key) return std::nullopt;
  auto v = (*key)->read(name);
  if (!v) return std::nullopt;
  return platform::reg_text(*v);
}

namespace {
std::expected<std::unique_ptr<platform::RegKey>, platform::OsError> open_or_create(Context& ctx, Hive hive,
                                                                                   std::string_view path) {
  // Write access is tried first so an existing key is reused; only when that open fails is
  // reg_create called, and its error is the one the caller reports.
  auto key = ctx.platform().reg_open(hive, path, RegAccess::Write);
  if (key) return key;
  return ctx.platform().reg_create(hive, path);
}
}  // namespace

Result<void> write_dword(Context& ctx, Hive hive, std::string_view path, std::string_view name, uint32_t value) {
  auto key = open_or_create(ctx, hive, path);
  if (!key) return fail(key.error().message);
  auto r = (*key)->set_dword(name, value);
  if (!r) return fail(r.error().message);
  return {};
}

Result<void> write_text(Context& ctx, Hive hive, std::string_view path, std::string_view name, std::string_view value) {
  auto key = open_or_create(ctx, hive, path);
  if (!key) return fail(key.error().message);
  auto r = (*key)->set_sz(name, value);
  if (!r) return fail(r.error().message);
  return {};
}

namespace {
// The range '\t'..'\r' covers tab, line feed, vertical tab, form feed and carriage return.
bool ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The first whitespace-separated word of already trimmed text.
std::string_view first_word(std::string_view s) {
  while (!s.empty() && ascii_space(s.front())) s.remove_prefix(1);
  size_t end = 0;
  while (end < s.size() && !ascii_space(s[end])) ++end;
  // Stops at the first whitespace, so text with no word gives an empty view, which the callers
  // treat as absent.
  return s.substr(0, end);
}

// Only the first "0x" in the line counts, and the word right after it is parsed; for example
// "Current AC Power Setting Index: 0x00000064" gives 0x64 = 100.
std::optional<uint32_t> hex_after_0x(std::string_view line) {
  auto at = line.find("0x");
  if (at == std::string_view::npos) return std::nullopt;
  return parse_hex_u32(first_word(text::trim(line.substr(at + 2))));
}
}  // namespace

// One leading "+" is dropped; any other character that is not a hex digit, including a second "+"
// or an "0x" prefix, rejects the whole word.
std::optional<uint32_t> parse_hex_u32(std::string_view w) {
  if (!w.empty() && w.front() == '+') w.remove_prefix(1);
  if (w.empty()) return std::nullopt;
  uint64_t v = 0;
  for (char c : w) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return std::nullopt;
    v = v * 16 + static_cast<uint64_t>(d);
    // The 64-bit accumulator is checked after each digit, so "100000000" (nine digits) fails at
    // its last digit instead of wrapping, while leading zeros as in "00000064" still give 100.
    if (v > 0xFFFFFFFFull) return std::nullopt;
  }
  return static_cast<uint32_t>(v);
}

std::optional<std::string> parse_active_scheme_guid(std::string_view output) {
  auto colon = output.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  auto rest = output.substr(colon + 1);
  // Only the text between the first and the next colon is kept, and first_word then stops at the
  // first space; "GUID: 1234-abcd  (Name)" gives "1234-abcd".
  auto piece = rest.substr(0, rest.find(':'));
  auto word = first_word(text::trim(piece));
  if (word.empty()) return std::nullopt;
  return std::string(word);
}

std::optional<uint32_t> parse_current_ac_index(std::string_view output) {
  // A range setting prints its minimum, maximum and increment in hex before the current indexes;
  // only the AC line holds the value in use.
  std::vector<uint32_t> hex;
  // For example, a range setting printing minimum 0x0, maximum 0x64 and increment 0x1, then AC
  // 0x64 and DC 0x32, fills hex with [0, 100, 1, 100, 50], and the second-last value, 100, is the
  // AC index.
  for (auto raw : text::split_lines(output)) {
    auto line = text::trim(raw);
    auto v = hex_after_0x(line);
    // The caption is matched on the lowercased line, so capitalisation does not matter, and the
    // first such line wins at once.
    if (v && text::lower_ascii(line).find("current ac power setting index") != std::string::npos) return v;
    if (v) hex.push_back(*v);
  }
  // Localised captions: the query always ends with the AC and then the DC index.
  if (hex.size() >= 2) return hex[hex.size() - 2];
  // Fewer than two hex lines cannot be told apart from range lines, so the answer is absent.
  return std::nullopt;
}

std::optional<uint32_t> parse_ac_index(std::string_view output) {
  if (auto v = parse_current_ac_index(output)) return v;
  // This is reached only when fewer than two lines hold a hex word, so the loop yields that single
  // value or nothing.
  for (auto raw : text::split_lines(output))
    if (auto v = hex_after_0x(text::trim(raw))) return v;
  return std::nullopt;
}

std::optional<std::string> parse_start_type(std::string_view output) {
  static constexpr std::pair<std::string_view, std::string_view> kStartTypes[] = {
      {"disabled", "disabled"}, {"auto_start", "auto"},     {"demand_start", "demand"},
      {"boot_start", "boot"},   {"system_start", "system"},
  };
  for (auto line : text::split_lines(output)) {
    // Only lines containing "START_TYPE" in capitals are examined; the first word of kStartTypes
    // found in the lowercased line decides.
    if (line.find("START_TYPE") == std::string_view::npos) continue;
    auto lower = text::lower_ascii(line);
    for (auto [word, type] : kStartTypes)
      if (lower.find(word) != std::string::npos) return std::string(type);
  }
  return std::nullopt;
}

std::optional<std::string> active_scheme_guid(Context& ctx) {
  // The exit code is not checked; whatever a started run prints is still parsed.
  auto r = run_tool(ctx, "powercfg", {"/getactivescheme"});
  if (!r) return std::nullopt;
  return parse_active_scheme_guid(out_text(*r));
}

std::optional<uint32_t> current_ac_index(Context& ctx, std::string_view setting) {
  // Queries the given setting in the processor subgroup of the active scheme.
  auto r =
      run_tool(ctx, "powercfg", {"-query", "SCHEME_CURRENT", std::string(kProcessorSubgroup), std::string(setting)});
  if (!r) return std::nullopt;
  return parse_ac_index(out_text(*r));
}

}  // namespace halvex::optimizer
