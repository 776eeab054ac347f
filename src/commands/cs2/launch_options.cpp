#include "commands/cs2/launch_options.h"

#include <filesystem>
#include <vector>

#include "commands/cs2/kv.h"
#include "commands/cs2/text_case.h"
#include "commands/cs2/token_scan.h"
#include "lib/files.h"

namespace halvex::cs2 {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kNotUtf8 = "stream did not contain valid UTF-8";

fs::path localconfig_path(const std::string& steam_path, const std::string& steam_id) {
  return path_from_utf8(steam_path) / "userdata" / path_from_utf8(steam_id) / "config" / "localconfig.vdf";
}

// The walk both commands share: block names on a stack, the one-token line before "{" naming it.
class BlockWalk {
 public:
  enum class Step { Other, Opened, Closed, Target };

  Step line(std::string_view trimmed) {
    switch (kv::classify(trimmed)) {
      case kv::LineKind::Open:
        pushed_ = pending_.has_value();
        if (pending_) {
          stack_.push_back(to_lower(*pending_));
          pending_.reset();
        }
        return Step::Opened;
      case kv::LineKind::Close:
        if (!stack_.empty()) stack_.pop_back();
        return Step::Closed;
      case kv::LineKind::Tokens: break;
      default: return Step::Other;
    }
    const auto& tokens = scan_.scan(trimmed);
    if (tokens.size() == 1) {
      pending_.emplace(tokens[0]);
    } else if (tokens.size() == 2 && kv::iequals(tokens[0], "LaunchOptions") && in_app_block()) {
      value_ = tokens[1];
      return Step::Target;
    }
    return Step::Other;
  }

  // The two innermost names are "apps" (any case) and exactly "730".
  bool in_app_block() const {
    size_t n = stack_.size();
    return n >= 2 && stack_[n - 1] == "730" && kv::iequals(stack_[n - 2], "apps");
  }
  std::string_view value() const { return value_; }
  // Whether the last "{" pushed a name.
  bool pushed() const { return pushed_; }

 private:
  std::optional<std::string> pending_;
  std::vector<std::string> stack_;
  TokenScan scan_;
  std::string_view value_;
  bool pushed_ = false;
};

template <class Fn>
void for_each_line(std::string_view text, Fn&& fn) {
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    size_t end = nl == std::string_view::npos ? text.size() : nl;
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!fn(line)) break;
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
}

std::string_view leading_space(std::string_view line) {
  auto t = kv::trim(line);
  if (t.empty()) return line;
  return line.substr(0, static_cast<size_t>(t.data() - line.data()));
}

void append_options_line(std::string& out, std::string_view options) {
  out += "\"LaunchOptions\"\t\t\"";
  out += options;
  out += '"';
}

}  // namespace

std::optional<std::string> launch_options_in(std::string_view text) {
  BlockWalk walk;
  std::optional<std::string> found;
  for_each_line(text, [&](std::string_view line) {
    if (walk.line(kv::trim(line)) != BlockWalk::Step::Target) return true;
    found.emplace(walk.value());
    return false;
  });
  return found;
}

std::optional<std::string> with_launch_options(std::string_view text, std::string_view options) {
  constexpr size_t kNone = static_cast<size_t>(-1);
  BlockWalk walk;
  size_t index = 0, target = kNone, closing = kNone;
  long depth = 0, app_depth = 0;
  bool app_open = false;
  for_each_line(text, [&](std::string_view line) {
    switch (walk.line(kv::trim(line))) {
      case BlockWalk::Step::Opened:
        ++depth;
        if (!app_open && walk.pushed() && walk.in_app_block()) app_open = true, app_depth = depth;
        break;
      case BlockWalk::Step::Closed:
        if (app_open && depth == app_depth) app_open = false, closing = index;
        --depth;
        break;
      case BlockWalk::Step::Target: target = index; break;
      case BlockWalk::Step::Other: break;
    }
    ++index;
    return true;
  });
  if (target == kNone && closing == kNone) return std::nullopt;

  std::string out;
  out.reserve(text.size() + options.size() + 64);
  index = 0;
  for_each_line(text, [&](std::string_view line) {
    if (index) out.push_back('\n');
    if (index == target) {
      out += leading_space(line);
      append_options_line(out, options);
    } else {
      if (target == kNone && index == closing) {
        out.append(leading_space(line).size() + 1, '\t');
        append_options_line(out, options);
        out.push_back('\n');
      }
      out += line;
    }
    ++index;
    return true;
  });
  return out;
}

Result<std::optional<std::string>> get_cs2_launch_options(Context&, const std::string& steam_path,
                                                          const std::string& steam_id) {
  fs::path f = localconfig_path(steam_path, steam_id);
  std::error_code ec;
  if (!fs::exists(f, ec)) return std::optional<std::string>();
  auto bytes = read_file(f);
  if (!bytes) return fail("Cannot read localconfig.vdf: " + bytes.error());
  if (!valid_utf8(*bytes)) return fail("Cannot read localconfig.vdf: " + std::string(kNotUtf8));
  return launch_options_in(*bytes);
}

Result<void> set_cs2_launch_options(Context&, const std::string& steam_path, const std::string& steam_id,
                                    const std::string& options) {
  // The value is written between quotes and the format has no escapes: a quote or a line break
  // would break Steam's file.
  if (options.find_first_of("\"\r\n") != std::string::npos)
    return fail("Launch options cannot contain a double quote, a carriage return or a line feed");
  fs::path f = localconfig_path(steam_path, steam_id);
  std::error_code ec;
  if (!fs::exists(f, ec)) return fail("localconfig.vdf not found at " + path_text(f));
  auto bytes = read_file(f);
  if (!bytes) return fail("Read error: " + bytes.error());
  if (!valid_utf8(*bytes)) return fail("Read error: " + std::string(kNotUtf8));
  fs::path bak = f;
  bak.replace_extension("vdf.bak");
  fs::copy_file(f, bak, fs::copy_options::overwrite_existing, ec);  // a failed copy is not reported

  auto text = with_launch_options(*bytes, options);
  if (!text) return fail("CS2 (app 730) section not found in localconfig.vdf");
  if (auto w = write_file_atomic(f, *text); !w) return fail("Write error: " + w.error());
  return {};
}

bool check_steam_cloud_sync(Context& ctx) {
  auto key = ctx.platform().reg_open(platform::Hive::CurrentUser, "Software\\Valve\\Steam\\Apps\\730",
                                     platform::RegAccess::Read);
  if (!key) return false;
  auto v = (*key)->read("Cloud");
  if (!v || v->data.size() != 4) return false;
  if (v->type != platform::kRegDword && v->type != platform::kRegDwordBigEndian) return false;
  auto n = platform::reg_dword(*v);
  return n && *n == 1;
}

}  // namespace halvex::cs2
