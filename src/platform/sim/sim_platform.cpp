/*
 * Simulates a machine from a JSON description, so commands run against the registry, WMI,
 * programs, system figures, environment, clock and web answers it lists instead of the host's.
 * from_json fills the shared Impl section by section. SimRegKey, SimWmi and SimMonitor read it
 * afterwards, and keys and monitors hold Impl through a shared pointer. Registry contents and
 * program answers change at run time, each behind its own mutex, while system samples advance
 * through atomic counters. A virtual clock, when configured, moves only through sleep_ms or
 * advance_ms, and a stalled sample sleeps on that clock.
 */
#include "platform/sim/sim_platform.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <limits>
#include <thread>

#include "lib/files.h"
#include "platform/host.h"
#include "lib/text.h"

namespace halvex::platform {

namespace {

// Errors carry the codes callers distinguish, so is_not_found_code accepts the first and callers
// can tell the second apart as access denied.
OsError not_found() { return {kErrorFileNotFound, "The system cannot find the file specified. (os error 2)"}; }
OsError access_denied() { return {kErrorAccessDenied, "Access is denied. (os error 5)"}; }

struct SimValue {
  std::string name;
  RegValue value;
};

// One registry key. denied refuses writes to it and creation of keys beneath it, and values keep
// their spelled names in insertion order.
struct SimKey {
  std::string name;  // last component as spelled
  bool denied = false;
  std::vector<SimValue> values;

  // Value names match without regard to ASCII case, and the first match wins.
  SimValue* find(std::string_view n) {
    auto ln = text::lower_ascii(n);
    for (auto& v : values)
      if (text::lower_ascii(v.name) == ln) return &v;
    return nullptr;
  }
};

// Lower-case hive names, so the joined path matches the map's lower-cased keys.
std::string hive_prefix(Hive h) { return h == Hive::CurrentUser ? "hkey_current_user" : "hkey_local_machine"; }

// "HKEY_LOCAL_MACHINE\A\B" (or HKLM / HKCU) → lower-cased canonical path, components kept.
Result<std::vector<std::string>> split_key_path(std::string_view full) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : full) {
    if (c == '\\') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  if (parts.empty()) return fail("empty registry key path");
  // Only the hive is normalised here, the short forms becoming the full name; other components
  // keep their case for display.
  auto h = text::lower_ascii(parts[0]);
  if (h == "hklm") parts[0] = "HKEY_LOCAL_MACHINE";
  else if (h == "hkcu") parts[0] = "HKEY_CURRENT_USER";
  else if (h != "hkey_local_machine" && h != "hkey_current_user")
    return fail("registry key \"" + std::string(full) + "\" must start with HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER");
  return parts;
}

// Joins the first n components, lower-cased, into a map key; an n below parts.size() names an
// ancestor.
std::string join_lower(const std::vector<std::string>& parts, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    if (i) out.push_back('\\');
    out += text::lower_ascii(parts[i]);
  }
  return out;
}

Result<RegValue> parse_reg_value(const std::string& key, const std::string& name, const Json& j) {
  auto bad = [&](const std::string& why) { return fail("registry value \"" + name + "\" of \"" + key + "\": " + why); };
  // Each value is a one-member object whose member name is the registry type.
  if (!j.is_object() || j.size() != 1) return bad("expected an object with one type member, e.g. {\"REG_DWORD\": 1}");
  auto type = j.begin().key();
  const Json& v = j.begin().value();
  RegValue out;
  if (type == "REG_DWORD" || type == "REG_DWORD_BIG_ENDIAN") {
    // The sign is checked first so a negative number never reaches the unsigned read. The byte
    // order follows the type: 1 is stored as 01 00 00 00 for REG_DWORD and as 00 00 00 01 for the
    // big-endian type.
    if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<uint64_t>() > 0xFFFFFFFFull)
      return bad("expected an integer from 0 to 4294967295");
    auto x = v.get<uint32_t>();
    out.type = type == "REG_DWORD" ? kRegDword : kRegDwordBigEndian;
    if (out.type == kRegDword) out.data = {uint8_t(x), uint8_t(x >> 8), uint8_t(x >> 16), uint8_t(x >> 24)};
    else out.data = {uint8_t(x >> 24), uint8_t(x >> 16), uint8_t(x >> 8), uint8_t(x)};
  } else if (type == "REG_SZ" || type == "REG_EXPAND_SZ") {
    if (!v.is_string()) return bad("expected a string");
    out.type = type == "REG_SZ" ? kRegSz : kRegExpandSz;
    // Stored with its terminating NUL, as RegValue holds strings.
    out.data = utf16le_bytes(v.get<std::string>(), true);
  } else if (type == "REG_MULTI_SZ") {
    if (!v.is_array()) return bad("expected an array of strings");
    out.type = kRegMultiSz;
    // Each string brings its own NUL and two more zero bytes close the list, so a and b store the
    // units a, NUL, b, NUL, NUL.
    for (const auto& s : v) {
      if (!s.is_string()) return bad("expected an array of strings");
      auto b = utf16le_bytes(s.get<std::string>(), true);
      out.data.insert(out.data.end(), b.begin(), b.end());
    }
    out.data.push_back(0);
    out.data.push_back(0);
  } else if (type == "REG_BINARY") {
    if (!v.is_string() || v.get<std::string>().size() % 2) return bad("expected a hex string");
    out.type = kRegBinary;
    auto hex = v.get<std::string>();
    // The even length checked above lets every step take two characters. strtol must consume both
    // of them in base 16.
    for (size_t i = 0; i < hex.size(); i += 2) {
      char* end = nullptr;
      std::string byte = hex.substr(i, 2);
      long b = std::strtol(byte.c_str(), &end, 16);
      if (end != byte.c_str() + 2) return bad("expected a hex string");
      out.data.push_back(static_cast<uint8_t>(b));
    }
  } else {
    return bad("unknown type " + type);
  }
  return out;
}

// One scripted answer of a program. Without args it matches any argument list, an exit of none is
// a run that ended without a code, and start_error makes the run fail before it starts.
struct Answer {
  std::optional<std::vector<std::string>> args;
  std::optional<int32_t> exit;
  // One text, or several given out in turn, one per run (then from the first again).
  std::vector<std::string> outs{std::string()};
  // Runs served so far by this answer; it picks the next entry of outs.
  size_t runs = 0;
  std::string err;
  std::optional<std::string> start_error;
};

// One state of the machine's system figures; "stall_ms" holds up the refresh that takes it.
struct SystemSample {
  std::vector<LogicalCpu> cpus;
  std::optional<uint32_t> physical_cores;
  float cpu_usage = 0;
  MemoryFigures memory;
  std::vector<ProcessFigures> processes;
  uint64_t stall_ms = 0;
};

}  // namespace

// JSON null and the kind null both give an absent value. Otherwise the single member names the WMI
// width, as in an i16 of -3 or an arr of nested values.
Result<WmiValue> parse_sim_wmi_value(const Json& j) {
  if (j.is_null()) return WmiValue{};
  if (!j.is_object() || j.size() != 1)
    return fail("a WMI value must be null or an object with one kind member, e.g. {\"u32\": 1}");
  auto kind = j.begin().key();
  const Json& v = j.begin().value();
  auto bad = [&] { return fail("WMI value " + j.dump() + " does not fit its kind " + kind); };
  // Range-checks v for the integer type T, which is passed as a tag value. A u8 of 300 fails
  // because it exceeds 255, and an i8 of -129 fails because it is below -128.
  auto integer = [&]<class T>(T) -> Result<WmiValue> {
    if (!v.is_number_integer()) return bad();
    if constexpr (std::is_unsigned_v<T>) {
      // A non-negative number may be stored signed (built in code rather than parsed).
      if (!v.is_number_unsigned() && v.get<int64_t>() < 0) return bad();
      if (v.get<uint64_t>() > std::numeric_limits<T>::max()) return bad();
      return WmiValue(static_cast<T>(v.get<uint64_t>()));
    } else {
      // An unsigned JSON number above T's maximum is refused before get<int64_t>, which cannot
      // hold values past the int64 range.
      if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<T>::max()))
        return bad();
      auto x = v.get<int64_t>();
      if (x < std::numeric_limits<T>::min() || x > std::numeric_limits<T>::max()) return bad();
      return WmiValue(static_cast<T>(x));
    }
  };
  if (kind == "null") return WmiValue{};
  if (kind == "str") return v.is_string() ? Result<WmiValue>(WmiValue(v.get<std::string>())) : bad();
  if (kind == "bool") return v.is_boolean() ? Result<WmiValue>(WmiValue(v.get<bool>())) : bad();
  if (kind == "i8") return integer(int8_t{});
  if (kind == "i16") return integer(int16_t{});
  if (kind == "i32") return integer(int32_t{});
  if (kind == "i64") return integer(int64_t{});
  if (kind == "u8") return integer(uint8_t{});
  if (kind == "u16") return integer(uint16_t{});
  if (kind == "u32") return integer(uint32_t{});
  if (kind == "u64") return integer(uint64_t{});
  // f32 narrows the double, so any precision beyond float is lost.
  if (kind == "f32") return v.is_number() ? Result<WmiValue>(WmiValue(static_cast<float>(v.get<double>()))) : bad();
  if (kind == "f64") return v.is_number() ? Result<WmiValue>(WmiValue(v.get<double>())) : bad();
  if (kind == "arr") {
    if (!v.is_array()) return bad();
    WmiArray arr;
    for (const auto& e : v) {
      // Elements are parsed recursively, so arrays may nest, and the first bad element fails the
      // whole array.
      auto x = parse_sim_wmi_value(e);
      if (!x) return fail(x.error());
      arr.push_back(std::move(*x));
    }
    return WmiValue(std::move(arr));
  }
  return fail("unknown WMI value kind " + kind);
}

struct SimPlatform::Impl {
  // Guards keys and every SimKey in it, because handles from reg_open and reg_create read and
  // change them.
  std::mutex reg_mutex;
  // lower-cased full path → key; every ancestor of a listed key exists.
  std::map<std::string, SimKey> keys;

  // An entry overrides the host's environment; nullopt makes the name read as unset even where the
  // host sets it.
  std::map<std::string, std::optional<std::string>> env;  // overrides; nullopt = unset
  // lower-cased namespace → (null = fails to connect) queries
  std::map<std::string, std::optional<std::map<std::string, std::vector<WmiRow>>>> wmi;
  // Guards programs, because run advances each answer's run count.
  std::mutex programs_mutex;
  std::map<std::string, std::vector<Answer>> programs;

  // The system figures: one sample, or several taken in turn. Each refresh of the memory
  // figures (once per live-statistics sample or machine description) moves to the next one.
  std::vector<SystemSample> system{SystemSample{}};
  // system_taken counts refreshes, and system_current is the index the getters read.
  std::atomic<size_t> system_taken{0};
  std::atomic<size_t> system_current{0};
  std::function<void(uint64_t)> stall;  // the platform's own sleep

  // Before any refresh the current index is 0, so the first sample is read.
  const SystemSample& sample() const { return system[system_current.load() % system.size()]; }
  void next_sample() {
    // With three samples, refreshes take 0, 1, 2, 0 and so on, so the first refresh keeps sample
    // 0.
    size_t i = system_taken.fetch_add(1) % system.size();
    system_current = i;
    // The stall runs after the switch, so a slow refresh already reports its new sample. Without a
    // stall function, the delay is skipped.
    if (system[i].stall_ms > 0 && stall) stall(system[i].stall_ms);
  }

  struct Http {
    int status = 200;
    std::string body;
    std::optional<std::string> error;
  };
  // Keyed by the exact URL text.
  std::map<std::string, Http> http;

  // Creates the key and every ancestor, so HKEY_LOCAL_MACHINE, Software, X makes three entries. A
  // key keeps the spelling it was first created with.
  SimKey& ensure_key(const std::vector<std::string>& parts) {
    SimKey* k = nullptr;
    for (size_t n = 1; n <= parts.size(); ++n) {
      auto [it, inserted] = keys.try_emplace(join_lower(parts, n));
      if (inserted) it->second.name = parts[n - 1];
      k = &it->second;
    }
    return *k;
  }
};

namespace {

// A handle on one key by its lower-cased path, looked up again on every call under reg_mutex.
// writable_ decides whether set and delete are allowed at all.
class SimRegKey final : public RegKey {
 public:
  SimRegKey(std::shared_ptr<SimPlatform::Impl> impl, std::string path, bool writable)
      : impl_(std::move(impl)), path_(std::move(path)), writable_(writable) {}

  std::expected<RegValue, OsError> read(std::string_view name) override {
    std::lock_guard lock(impl_->reg_mutex);
    auto* k = key();
    // A missing key and a missing value both give not_found.
    if (!k) return std::unexpected(not_found());
    auto* v = k->find(name);
    if (!v) return std::unexpected(not_found());
    return v->value;
  }
  std::expected<void, OsError> set_dword(std::string_view name, uint32_t x) override {
    // Stored little-endian, the layout reg_dword reads for REG_DWORD.
    return set(name, RegValue{kRegDword, {uint8_t(x), uint8_t(x >> 8), uint8_t(x >> 16), uint8_t(x >> 24)}});
  }
  std::expected<void, OsError> set_sz(std::string_view name, std::string_view utf8) override {
    return set(name, RegValue{kRegSz, utf16le_bytes(utf8, true)});
  }
  std::expected<void, OsError> delete_value(std::string_view name) override {
    std::lock_guard lock(impl_->reg_mutex);
    auto* k = key();
    if (!k) return std::unexpected(not_found());
    // Existence is checked before access, so a missing key reports not found even through a
    // read-only handle.
    if (!writable_ || k->denied) return std::unexpected(access_denied());
    auto ln = text::lower_ascii(name);
    auto it = std::find_if(k->values.begin(), k->values.end(),
                           [&](const SimValue& v) { return text::lower_ascii(v.name) == ln; });
    // Deleting an absent value reports not found, as reading it would.
    if (it == k->values.end()) return std::unexpected(not_found());
    k->values.erase(it);
    return {};
  }
  std::expected<std::vector<std::string>, OsError> subkeys() override {
    std::lock_guard lock(impl_->reg_mutex);
    if (!key()) return std::unexpected(not_found());
    std::vector<std::string> out;
    // The map is sorted, so every descendant of path_ follows lower_bound(prefix) in one run. Only
    // entries with no further backslash are direct children: for path a\b, a\b\c is listed and
    // a\b\c\d is not.
    std::string prefix = path_ + "\\";
    for (auto it = impl_->keys.lower_bound(prefix); it != impl_->keys.end() && it->first.starts_with(prefix); ++it)
      if (it->first.find('\\', prefix.size()) == std::string::npos) out.push_back(it->second.name);
    return out;
  }
  std::expected<std::vector<std::pair<std::string, RegValue>>, OsError> values() override {
    std::lock_guard lock(impl_->reg_mutex);
    auto* k = key();
    if (!k) return std::unexpected(not_found());
    std::vector<std::pair<std::string, RegValue>> out;
    // Names keep their spelling and the order they were added.
    for (auto& v : k->values) out.emplace_back(v.name, v.value);
    return out;
  }

 private:
  SimKey* key() {
    auto it = impl_->keys.find(path_);
    return it == impl_->keys.end() ? nullptr : &it->second;
  }
  std::expected<void, OsError> set(std::string_view name, RegValue value) {
    std::lock_guard lock(impl_->reg_mutex);
    auto* k = key();
    if (!k) return std::unexpected(not_found());
    if (!writable_ || k->denied) return std::unexpected(access_denied());
    // An existing name, matched ignoring case, keeps its spelling and takes the new value; a new
    // name is appended.
    if (auto* v = k->find(name)) v->value = std::move(value);
    else k->values.push_back({std::string(name), std::move(value)});
    return {};
  }

  std::shared_ptr<SimPlatform::Impl> impl_;
  std::string path_;
  bool writable_;
};

// Answers only the query texts listed for its namespace, matched exactly, including case. It
// points into the platform's map, so it is valid only while that platform lives.
class SimWmi final : public WmiConnection {
 public:
  explicit SimWmi(const std::map<std::string, std::vector<WmiRow>>* q) : queries_(q) {}
  Result<std::vector<WmiRow>> query(std::string_view wql) override {
    auto it = queries_->find(std::string(wql));
    if (it == queries_->end()) return fail("WMI query failed: Invalid query (0x80041017)");
    return it->second;
  }

 private:
  const std::map<std::string, std::vector<WmiRow>>* queries_;
};

// Each figure reads empty or zero until its own refresh has run once on this monitor. The values
// come from the shared current sample, which only refresh_memory advances, and physical_cores
// needs no refresh at all.
class SimMonitor final : public SystemMonitor {
 public:
  explicit SimMonitor(std::shared_ptr<SimPlatform::Impl> impl) : impl_(std::move(impl)) {}
  void refresh_cpu() override { cpu_ = true; }
  void refresh_memory() override {
    mem_ = true;
    impl_->next_sample();
  }
  void refresh_processes() override { procs_ = true; }
  std::vector<LogicalCpu> cpus() const override { return cpu_ ? impl_->sample().cpus : std::vector<LogicalCpu>{}; }
  float cpu_usage_percent() const override { return cpu_ ? impl_->sample().cpu_usage : 0.0f; }
  MemoryFigures memory() const override { return mem_ ? impl_->sample().memory : MemoryFigures{}; }
  std::vector<ProcessFigures> processes() const override {
    return procs_ ? impl_->sample().processes : std::vector<ProcessFigures>{};
  }
  std::optional<uint32_t> physical_cores() const override { return impl_->sample().physical_cores; }

 private:
  std::shared_ptr<SimPlatform::Impl> impl_;
  bool cpu_ = false, mem_ = false, procs_ = false;
};

}  // namespace

SimPlatform::SimPlatform() : impl_(std::make_shared<Impl>()) {}

Result<std::unique_ptr<SimPlatform>> SimPlatform::from_file(const fs::path& file) {
  auto text = halvex::read_file(file);
  if (!text) return fail("cannot read simulated machine " + halvex::path_text(file) + ": " + text.error());
  // Parses without exceptions, so a syntax error gives a discarded value instead of throwing.
  Json j = Json::parse(*text, nullptr, false);
  if (j.is_discarded()) return fail("simulated machine " + halvex::path_text(file) + " is not valid JSON");
  auto r = from_json(j);
  if (!r) return fail("simulated machine " + halvex::path_text(file) + ": " + r.error());
  return r;
}

namespace {

using Impl = SimPlatform::Impl;

// A null value means unset; any other non-string value stops the whole load.
Result<void> read_env(const Json& env, Impl& d) {
  if (!env.is_object()) return fail("\"env\" must be an object");
  for (auto it = env.begin(); it != env.end(); ++it) {
    if (it->is_null()) d.env[it.key()] = std::nullopt;
    else if (it->is_string()) d.env[it.key()] = it->get<std::string>();
    else return fail("\"env\"." + it.key() + " must be a string or null");
  }
  return {};
}

Result<uint64_t> read_clock_start(const Json& clock) {
  // A negative start is refused so the unsigned read below cannot wrap.
  if (!clock.is_object() || !clock.contains("start_ms") || !clock["start_ms"].is_number_integer() ||
      clock["start_ms"].get<int64_t>() < 0)
    return fail("\"clock\" must be {\"start_ms\": N}");
  return clock["start_ms"].get<uint64_t>();
}

Result<void> read_registry(const Json& reg, Impl& d) {
  if (!reg.is_object()) return fail("\"registry\" must be an object");
  for (auto it = reg.begin(); it != reg.end(); ++it) {
    // Key paths may use HKLM or HKCU and any case, and paths that lower-case to the same text fill
    // the same key.
    auto parts = split_key_path(it.key());
    if (!parts) return fail(parts.error());
    if (!it->is_object()) return fail("registry key \"" + it.key() + "\" must be an object");
    SimKey& k = d.ensure_key(*parts);
    for (auto v = it->begin(); v != it->end(); ++v) {
      // A boolean denied member is the flag; a denied member of any other kind is read as a value
      // of that name.
      if (v.key() == "denied" && v->is_boolean()) {
        k.denied = v->get<bool>();
        continue;
      }
      auto val = parse_reg_value(it.key(), v.key(), *v);
      if (!val) return fail(val.error());
      // Names repeated with different ASCII case replace the earlier value.
      if (auto* existing = k.find(v.key())) existing->value = std::move(*val);
      else k.values.push_back({v.key(), std::move(*val)});
    }
  }
  return {};
}

Result<std::vector<WmiRow>> read_wmi_rows(const std::string& query, const Json& rows) {
  if (!rows.is_array()) return fail("WMI query \"" + query + "\" must map to a list of rows");
  std::vector<WmiRow> out;
  for (const auto& r : rows) {
    if (!r.is_object()) return fail("a row of WMI query \"" + query + "\" must be an object");
    WmiRow row;
    // Property names keep their case, because WmiRow::get looks them up exactly.
    for (auto prop = r.begin(); prop != r.end(); ++prop) {
      auto v = parse_sim_wmi_value(*prop);
      if (!v) return fail("WMI query \"" + query + "\", property " + prop.key() + ": " + v.error());
      row.props[prop.key()] = std::move(*v);
    }
    out.push_back(std::move(row));
  }
  return out;
}

Result<void> read_wmi(const Json& wmi, Impl& d) {
  if (!wmi.is_object()) return fail("\"wmi\" must be an object");
  for (auto ns = wmi.begin(); ns != wmi.end(); ++ns) {
    // The namespace slot is created even for null, which is how a namespace that fails to connect
    // is described.
    auto& slot = d.wmi[text::lower_ascii(ns.key())];
    if (ns->is_null()) continue;
    if (!ns->is_object()) return fail("WMI namespace \"" + ns.key() + "\" must be an object or null");
    // emplace gives the namespace an empty query map, replacing one already there.
    slot.emplace();
    for (auto q = ns->begin(); q != ns->end(); ++q) {
      auto rows = read_wmi_rows(q.key(), *q);
      if (!rows) return fail(rows.error());
      (*slot)[q.key()] = std::move(*rows);
    }
  }
  return {};
}

Result<Answer> read_answer(const std::string& program, const Json& a) {
  if (!a.is_object()) return fail("an answer of program \"" + program + "\" must be an object");
  Answer ans;
  try {
    // Each get throws on a wrong JSON type, and the catch below turns that into a load error.
    if (a.contains("args") && !a["args"].is_null()) ans.args = a["args"].get<std::vector<std::string>>();
    // A null exit is a run without an exit code, which ProcessOutput::success treats as a failure;
    // a missing exit means 0.
    if (a.contains("exit") && !a["exit"].is_null()) ans.exit = a["exit"].get<int32_t>();
    else if (!a.contains("exit")) ans.exit = 0;
    if (a.contains("stdout")) {
      const auto& out = a["stdout"];
      if (out.is_array()) {
        // An empty list is refused because run picks an output by runs modulo the list's size.
        if (out.empty()) return fail("an answer of program \"" + program + "\": \"stdout\" lists no text");
        ans.outs = out.get<std::vector<std::string>>();
      } else {
        ans.outs = {out.get<std::string>()};
      }
    }
    if (a.contains("stderr")) ans.err = a["stderr"].get<std::string>();
    if (a.contains("error") && !a["error"].is_null()) ans.start_error = a["error"].get<std::string>();
  } catch (const std::exception& e) {
    return fail("an answer of program \"" + program + "\": " + e.what());
  }
  return ans;
}

Result<void> read_programs(const Json& progs, Impl& d) {
  if (!progs.is_object()) return fail("\"programs\" must be an object");
  for (auto prog = progs.begin(); prog != progs.end(); ++prog) {
    if (!prog->is_array()) return fail("program \"" + prog.key() + "\" must map to a list of answers");
    // Programs are keyed by exact name, and answers keep their file order, which run searches from
    // first to last.
    auto& list = d.programs[prog.key()];
    for (const auto& a : *prog) {
      auto ans = read_answer(prog.key(), a);
      if (!ans) return fail(ans.error());
      list.push_back(std::move(*ans));
    }
  }
  return {};
}

Result<SystemSample> read_system_sample(const Json& sys) {
  if (!sys.is_object()) return fail("a system sample must be an object");
  SystemSample s;
  try {
    // value(name, default) gives the default for a missing member and throws for a wrong type,
    // which the catch below reports.
    if (sys.contains("cpus"))
      for (const auto& c : sys["cpus"])
        s.cpus.push_back({c.value("brand", std::string()), c.value("mhz", uint64_t{0})});
    if (sys.contains("physical_cores") && !sys["physical_cores"].is_null())
      s.physical_cores = sys["physical_cores"].get<uint32_t>();
    s.cpu_usage = sys.value("cpu_usage_percent", 0.0f);
    if (sys.contains("memory")) {
      const auto& mem = sys["memory"];
      s.memory.total_bytes = mem.value("total_bytes", uint64_t{0});
      s.memory.available_bytes = mem.value("available_bytes", uint64_t{0});
      s.memory.swap_total_bytes = mem.value("swap_total_bytes", uint64_t{0});
      s.memory.swap_used_bytes = mem.value("swap_used_bytes", uint64_t{0});
    }
    if (sys.contains("processes"))
      for (const auto& pr : sys["processes"])
        s.processes.push_back({pr.value("pid", uint32_t{0}), pr.value("name", std::string()),
                               pr.value("cpu_percent", 0.0f), pr.value("rss_bytes", uint64_t{0})});
    s.stall_ms = sys.value("stall_ms", uint64_t{0});
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  return s;
}

// An object is the machine as it stays; a list is the machine moving, one sample per refresh.
Result<void> read_system(const Json& sys, Impl& d) {
  // Clears the single empty default sample so the file's samples replace it. When the section is
  // absent, that default stays.
  d.system.clear();
  if (sys.is_array()) {
    // An empty list is refused because sample() and next_sample take the index modulo the sample
    // count.
    if (sys.empty()) return fail("\"system\" lists no sample");
    for (size_t i = 0; i < sys.size(); ++i) {
      auto s = read_system_sample(sys[i]);
      if (!s) return fail("\"system\"[" + std::to_string(i) + "]: " + s.error());
      d.system.push_back(std::move(*s));
    }
    return {};
  }
  auto s = read_system_sample(sys);
  if (!s) return fail("\"system\": " + s.error());
  d.system.push_back(std::move(*s));
  return {};
}

Result<void> read_http(const Json& http, Impl& d) {
  if (!http.is_object()) return fail("\"http\" must be an object");
  for (auto u = http.begin(); u != http.end(); ++u) {
    Impl::Http h;
    try {
      // A listed URL answers 200 with an empty body unless its entry says otherwise. A non-null
      // error makes http_get fail.
      h.status = u->value("status", 200);
      h.body = u->value("body", std::string());
      if (u->contains("error") && !(*u)["error"].is_null()) h.error = (*u)["error"].get<std::string>();
    } catch (const std::exception& e) {
      return fail("http answer for " + u.key() + ": " + e.what());
    }
    d.http[u.key()] = std::move(h);
  }
  return {};
}

}  // namespace

// Builds the machine from a parsed description. Every section is optional, and the first malformed
// one fails the whole load.
Result<std::unique_ptr<SimPlatform>> SimPlatform::from_json(const Json& m) {
  if (!m.is_object()) return fail("the machine must be a JSON object");
  std::unique_ptr<SimPlatform> p(new SimPlatform());
  auto& d = *p->impl_;
  // A member that is missing or null counts as absent.
  auto section = [&](const char* name) -> const Json* {
    auto it = m.find(name);
    return it == m.end() || it->is_null() ? nullptr : &*it;
  };
  using Reader = Result<void> (*)(const Json&, Impl&);
  // Sections are read in this fixed order, whatever their order in the file.
  for (auto [name, read] : {std::pair<const char*, Reader>{"env", read_env},
                            {"registry", read_registry},
                            {"wmi", read_wmi},
                            {"programs", read_programs},
                            {"system", read_system},
                            {"http", read_http}}) {
    if (auto* j = section(name))
      if (auto r = read(*j, d); !r) return fail(r.error());
  }
  if (auto* elevated = section("elevated")) {
    if (!elevated->is_boolean()) return fail("\"elevated\" must be true or false");
    p->elevated_ = elevated->get<bool>();
  }
  if (auto* clock = section("clock")) {
    auto start = read_clock_start(*clock);
    if (!start) return fail(start.error());
    // With a clock section, time starts at start_ms and moves only through sleep_ms and
    // advance_ms.
    p->virtual_clock_ = true;
    p->clock_ms_ = *start;
  }
  // A stalled sample holds the refresh up on the machine's own clock (virtual or real).
  d.stall = [raw = p.get()](uint64_t ms) { raw->sleep_ms(ms); };
  return p;
}

Result<std::unique_ptr<WmiConnection>> SimPlatform::wmi_connect(std::string_view ns) {
  // Namespaces match without regard to ASCII case. An unlisted namespace and one listed as null
  // both fail to connect.
  auto it = impl_->wmi.find(text::lower_ascii(ns));
  if (it == impl_->wmi.end() || !it->second)
    return fail("WMI connect to " + std::string(ns) + " failed: Invalid namespace (0x8004100E)");
  // The connection points at the namespace's query map inside impl_.
  return std::unique_ptr<WmiConnection>(new SimWmi(&*it->second));
}

std::expected<std::unique_ptr<RegKey>, OsError> SimPlatform::reg_open(Hive hive, std::string_view path,
                                                                      RegAccess access) {
  auto parts = split_key_path(hive_prefix(hive) + "\\" + std::string(path));
  if (!parts) return std::unexpected(not_found());
  auto full = join_lower(*parts, parts->size());
  std::lock_guard lock(impl_->reg_mutex);
  auto it = impl_->keys.find(full);
  if (it == impl_->keys.end()) return std::unexpected(not_found());
  // A denied key may still be opened for reading. Only a Write or ReadWrite handle is refused, and
  // only such a handle is writable.
  if (access != RegAccess::Read && it->second.denied) return std::unexpected(access_denied());
  return std::unique_ptr<RegKey>(new SimRegKey(impl_, full, access != RegAccess::Read));
}

std::expected<std::unique_ptr<RegKey>, OsError> SimPlatform::reg_create(Hive hive, std::string_view path) {
  auto parts = split_key_path(hive_prefix(hive) + "\\" + std::string(path));
  if (!parts) return std::unexpected(not_found());
  std::lock_guard lock(impl_->reg_mutex);
  // The nearest existing key decides: a denied key refuses itself and new keys beneath it.
  for (size_t n = parts->size(); n >= 1; --n) {
    auto it = impl_->keys.find(join_lower(*parts, n));
    if (it != impl_->keys.end()) {
      if (it->second.denied) return std::unexpected(access_denied());
      break;
    }
  }
  // Every missing component is created, and the returned handle is writable.
  impl_->ensure_key(*parts);
  return std::unique_ptr<RegKey>(new SimRegKey(impl_, join_lower(*parts, parts->size()), true));
}

Result<ProcessOutput> SimPlatform::run(std::string_view program, const std::vector<std::string>& args) {
  std::lock_guard lock(impl_->programs_mutex);
  auto it = impl_->programs.find(std::string(program));
  if (it != impl_->programs.end()) {
    // The first answer whose args match exactly, or that lists none, serves the run; later answers
    // are never reached.
    for (auto& a : it->second) {
      if (a.args && *a.args != args) continue;
      if (a.start_error) return fail(*a.start_error);
      // Outputs cycle per answer: with outs a and b, successive runs give a, b, a.
      const auto& out = a.outs[a.runs++ % a.outs.size()];
      return ProcessOutput{a.exit, out, a.err};
    }
  }
  // An unlisted program, or one whose answers all list other arguments, fails as not found.
  return fail("program not found (os error 2)");
}

std::unique_ptr<SystemMonitor> SimPlatform::system_monitor() { return std::make_unique<SimMonitor>(impl_); }

std::optional<std::string> SimPlatform::env(std::string_view name) {
  auto it = impl_->env.find(std::string(name));
  if (it != impl_->env.end()) return it->second;
  // Names not listed in env fall through to the host's environment.
  const char* v = std::getenv(std::string(name).c_str());
  if (!v) return std::nullopt;
  std::string s(v);
  // Text that is not valid UTF-8 changes under lossy decoding, so it reads as unset.
  if (halvex::utf8_lossy(s) != s) return std::nullopt;
  return s;
}

uint64_t SimPlatform::now_ms() {
  // The virtual clock reads its own counter; otherwise the result is milliseconds since the epoch
  // from the system clock.
  if (virtual_clock_) return clock_ms_.load();
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
}

void SimPlatform::sleep_ms(uint64_t ms) {
  // On the virtual clock, sleeping returns at once and moves time forward, so stalls and waits
  // cost no real time.
  if (virtual_clock_) clock_ms_ += ms;
  else std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SimPlatform::advance_ms(uint64_t ms) {
  // advance_ms has no effect on the real clock.
  if (virtual_clock_) clock_ms_ += ms;
}

Result<std::unique_ptr<DirNotifier>> SimPlatform::dir_notifier(FsHandler handler) {
  // Directory watching is not simulated: the host's real directories are watched.
  return host_dir_notifier(std::move(handler));
}

std::expected<HttpResponse, HttpError> SimPlatform::http_get(std::string_view url, std::string_view, int) {
  // URLs match exactly. The user agent and redirect limit are ignored, and the response never
  // carries a location.
  auto it = impl_->http.find(std::string(url));
  if (it == impl_->http.end())
    return std::unexpected(HttpError{HttpError::Network, "error sending request for url (" + std::string(url) + ")"});
  if (it->second.error) return std::unexpected(HttpError{HttpError::Network, *it->second.error});
  return HttpResponse{it->second.status, it->second.body, {}};
}

}  // namespace halvex::platform
