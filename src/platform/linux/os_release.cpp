// What the Linux system says it is: the distribution's os-release file and the kernel.
#include <sys/utsname.h>

#include "platform/linux/cpu_sources.h"
#include "platform/linux/linux_services.h"

namespace halvex::platform::linux_impl {

namespace {

// Line endings are already split off. Dropping '\r' makes CRLF files read like LF files.
std::string_view trim_blank(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// A value as the shell would read it: quotes removed, backslash escapes applied in double quotes.
std::string unquote(std::string_view v) {
  // Inside single quotes there are no escapes: the text is taken as it stands.
  if (v.size() >= 2 && v.front() == '\'' && v.back() == '\'') return std::string(v.substr(1, v.size() - 2));
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') {
    std::string out;
    v = v.substr(1, v.size() - 2);
    for (size_t i = 0; i < v.size(); ++i) {
      // A backslash is dropped and the next character kept literally, so "a\"b" gives a"b. A final
      // lone backslash stays.
      if (v[i] == '\\' && i + 1 < v.size()) ++i;
      out += v[i];
    }
    return out;
  }
  return std::string(v);
}

}  // namespace

// A later line with the same key replaces the earlier value. Lines with no '=' or an empty key are
// skipped.
std::map<std::string, std::string> parse_os_release(std::string_view text) {
  std::map<std::string, std::string> fields;
  while (!text.empty()) {
    auto nl = text.find('\n');
    auto line = trim_blank(text.substr(0, nl));
    // The last line is parsed even without a trailing newline.
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    // A '#' counts only as the first non-blank character, so a '#' inside a value stays.
    if (line.empty() || line.front() == '#') continue;
    auto eq = line.find('=');
    if (eq == std::string_view::npos || eq == 0) continue;
    fields[std::string(line.substr(0, eq))] = unquote(trim_blank(line.substr(eq + 1)));
  }
  return fields;
}

OsIdentity identity_from(const std::map<std::string, std::string>& fields, std::string kernel, std::string arch) {
  auto field = [&](const char* key) -> std::string {
    auto it = fields.find(key);
    return it == fields.end() ? std::string() : it->second;
  };
  OsIdentity id;
  id.name = field("NAME");
  if (id.name.empty()) id.name = "Linux";  // the file format's own default
  // Rolling distributions name a build instead of a version.
  for (const char* key : {"VERSION", "VERSION_ID", "BUILD_ID"})
    if (id.version = field(key); !id.version.empty()) break;
  // Reached when VERSION, VERSION_ID and BUILD_ID are all absent or empty.
  if (id.version.empty()) id.version = "Unknown";
  id.kernel = std::move(kernel);
  id.arch = std::move(arch);
  return id;
}

OsIdentity os_identity() {
  std::string text;
  // /usr/lib is read only when /etc cannot be. If both fail, the empty text yields the name
  // "Linux" and the version "Unknown".
  if (!read_small_file(sys_path("/etc/os-release"), text)) read_small_file(sys_path("/usr/lib/os-release"), text);
  utsname u{};
  std::string kernel, arch;
  // If uname fails, both stay empty and become "Unknown" below.
  if (::uname(&u) == 0) kernel = u.release, arch = u.machine;
  return identity_from(parse_os_release(text), kernel.empty() ? "Unknown" : kernel, arch.empty() ? "Unknown" : arch);
}

}  // namespace halvex::platform::linux_impl
