#include "commands/cs2/launch_options.h"

#include <cstring>
#include <filesystem>
#include <vector>

#include "lib/text.h"
#include "lib/vdf.h"
#include "lib/text.h"
#include "lib/vdf_scan.h"
#include "lib/files.h"

namespace halvex::cs2 {

namespace fs = std::filesystem;

namespace {

// Steam's own place for a game's launch options; a block of the same name elsewhere (real files
// have a top-level "Apps" block) is ignored by Steam, so it is neither read nor written.
constexpr std::string_view kAppPath[] = {"UserLocalConfigStore", "Software", "Valve", "Steam", "apps", "730"};

fs::path localconfig_path(const std::string& steam_path, const std::string& steam_id) {
  return path_from_utf8(steam_path) / "userdata" / path_from_utf8(steam_id) / "config" / "localconfig.vdf";
}

// The walk both commands share: block names on a stack, the one-token line before "{" naming it.
// Most lines of Steam's file are key/value pairs that matter to neither command: they are only
// counted, and names are kept in reused strings.
class BlockWalk {
 public:
  enum class Step { Other, Opened, Closed, Target };

  Step line(std::string_view trimmed) {
    switch (vdf::classify(trimmed)) {
      case vdf::LineKind::Open:
        pushed_ = has_pending_;
        if (has_pending_) {
          if (names_.size() == depth_) names_.emplace_back();
          names_[depth_].assign(pending_);
          ++depth_;
          has_pending_ = false;
        }
        return Step::Opened;
      case vdf::LineKind::Close:
        if (depth_) --depth_;
        return Step::Closed;
      case vdf::LineKind::Tokens: break;
      default: return Step::Other;
    }
    size_t n = vdf::TokenScan::count(trimmed, 2, vdf::kEscapes);
    if (n == 1) {
      pending_.assign(scan_.scan(trimmed, vdf::kEscapes)[0]);
      has_pending_ = true;
    } else if (n == 2 && in_app_block()) {
      const auto& tokens = scan_.scan(trimmed, vdf::kEscapes);
      if (text::iequals(tokens[0], "LaunchOptions")) {
        value_ = tokens[1];
        return Step::Target;
      }
    }
    return Step::Other;
  }

  // The open blocks are exactly Steam's path to the game's block, in any case.
  bool in_app_block() const {
    if (depth_ != std::size(kAppPath)) return false;
    for (size_t i = 0; i < depth_; ++i)
      if (!text::iequals(names_[i], kAppPath[i])) return false;
    return true;
  }
  std::string_view value() const { return value_; }
  // Whether the last "{" pushed a name.
  bool pushed() const { return pushed_; }

 private:
  std::string pending_;
  bool has_pending_ = false;
  std::vector<std::string> names_;  // the stack is names_[0, depth_)
  size_t depth_ = 0;
  vdf::TokenScan scan_;
  std::string_view value_;
  bool pushed_ = false;
};

// Calls fn(line, offset of the line) for every line; a false answer stops the walk.
template <class Fn>
void for_each_line(std::string_view text, Fn&& fn) {
  size_t start = 0;
  while (start < text.size()) {
    const void* hit = std::memchr(text.data() + start, '\n', text.size() - start);
    size_t end = hit ? static_cast<size_t>(static_cast<const char*>(hit) - text.data()) : text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!fn(line, start)) break;
    if (!hit) break;
    start = end + 1;
  }
}

size_t leading_space(std::string_view line) {
  auto t = text::trim_line(line);
  if (t.empty()) return line.size();
  return static_cast<size_t>(t.data() - line.data());
}

// The value is written with Steam's escapes, so quotes and backslashes read back as given.
void append_options_line(std::string& out, std::string_view options) {
  out += "\"LaunchOptions\"\t\t\"";
  for (char c : options) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
}

// Appends text with the carriage return of every CR LF pair dropped.
void append_lf_only(std::string& out, std::string_view text) {
  size_t from = 0;
  while (from < text.size()) {
    const void* hit = std::memchr(text.data() + from, '\r', text.size() - from);
    if (!hit) break;
    size_t cr = static_cast<size_t>(static_cast<const char*>(hit) - text.data());
    if (cr + 1 < text.size() && text[cr + 1] == '\n') {
      out.append(text.substr(from, cr - from));
      from = cr + 1;
    } else {
      out.append(text.substr(from, cr + 1 - from));
      from = cr + 1;
    }
  }
  out.append(text.substr(from));
}

// The backup as a copy of its own, put in place by a rename; a failure is not reported.
void refresh_copy(const fs::path& f, const fs::path& bak) {
  fs::path tmp = bak;
  tmp += ".copy-tmp";
  std::error_code ec;
  if (fs::copy_file(f, tmp, fs::copy_options::overwrite_existing, ec)) fs::rename(tmp, bak, ec);
  if (ec) fs::remove(tmp, ec);
}

// The file is replaced by renaming a new one over it, so its old content lives on under a second
// name linked now: the backup without writing the 20 MB again. False where links are not possible.
bool link_backup(const fs::path& f, const fs::path& bak) {
  fs::path tmp = bak;
  tmp += ".link-tmp";
  std::error_code ec;
  fs::remove(tmp, ec);
  fs::create_hard_link(f, tmp, ec);
  if (ec) return false;
  fs::rename(tmp, bak, ec);
  if (ec) {
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> launch_options_in(std::string_view text) {
  BlockWalk walk;
  std::optional<std::string> found;
  for_each_line(text, [&](std::string_view line, size_t) {
    if (walk.line(text::trim_line(line)) != BlockWalk::Step::Target) return true;
    found.emplace(walk.value());
    return false;
  });
  return found;
}

std::optional<std::string> with_launch_options(std::string_view text, std::string_view options) {
  constexpr size_t kNone = static_cast<size_t>(-1);
  BlockWalk walk;
  // Byte offsets in text: the last target line (its start and the end of its text), and the start
  // of the last application block's closing line.
  size_t target = kNone, target_end = 0, target_indent = 0, closing = kNone, closing_indent = 0;
  long depth = 0, app_depth = 0;
  bool app_open = false;
  for_each_line(text, [&](std::string_view line, size_t at) {
    switch (walk.line(text::trim_line(line))) {
      case BlockWalk::Step::Opened:
        ++depth;
        if (!app_open && walk.pushed() && walk.in_app_block()) app_open = true, app_depth = depth;
        break;
      case BlockWalk::Step::Closed:
        if (app_open && depth == app_depth) app_open = false, closing = at, closing_indent = leading_space(line);
        --depth;
        break;
      case BlockWalk::Step::Target:
        target = at, target_end = at + line.size(), target_indent = leading_space(line);
        break;
      case BlockWalk::Step::Other: break;
    }
    return true;
  });
  if (target == kNone && closing == kNone) return std::nullopt;

  // The lines joined by bare line feeds: the text with CR LF made LF, and the final line's
  // terminator dropped. Edits fall on line boundaries, so they are spliced in between.
  std::string out;
  out.reserve(text.size() + options.size() + 64);
  if (target != kNone) {
    append_lf_only(out, text.substr(0, target + target_indent));
    append_options_line(out, options);
    append_lf_only(out, text.substr(target_end));
  } else {
    append_lf_only(out, text.substr(0, closing));
    out.append(closing_indent + 1, '\t');
    append_options_line(out, options);
    out.push_back('\n');
    append_lf_only(out, text.substr(closing));
  }
  if (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

Result<std::optional<std::string>> get_cs2_launch_options(Context&, const std::string& steam_path,
                                                          const std::string& steam_id) {
  fs::path f = localconfig_path(steam_path, steam_id);
  std::error_code ec;
  if (!fs::exists(f, ec)) return std::optional<std::string>();
  auto bytes = read_file(f, kMaxLocalConfigBytes);
  if (!bytes) return fail("Cannot read localconfig.vdf: " + bytes.error());
  // Reading only: a stray byte elsewhere in Steam's file must not hide the options.
  return launch_options_in(text::decode_for_reading(*bytes).text);
}

Result<void> set_cs2_launch_options(Context&, const std::string& steam_path, const std::string& steam_id,
                                    const std::string& options) {
  // Quotes and backslashes are escaped; Steam's format has no escape for a line break.
  if (options.find_first_of("\r\n") != std::string::npos)
    return fail("Launch options cannot contain a carriage return or a line feed");
  auto steam = folder_argument(steam_path);
  if (!steam) return fail(steam.error());
  fs::path f = localconfig_path(steam_path, steam_id);
  std::error_code ec;
  if (!fs::exists(f, ec)) return fail("localconfig.vdf not found at " + path_text(f));
  // A linked file is edited where it lies: its backup is made of the file, not of the link.
  fs::path real = fs::is_symlink(fs::symlink_status(f, ec)) ? fs::canonical(f, ec) : f;
  fs::path bak = real;
  bak.replace_extension("vdf.bak");
  bool linked = false;
  auto written = edit_file(
      f, kMaxLocalConfigBytes, "Write error: ", [&](Result<std::optional<FileRead>> current) -> Result<std::string> {
        if (!current) return fail("Read error: " + current.error());
        if (!*current) return fail("localconfig.vdf not found at " + path_text(f));
        const std::string& bytes = (*current)->bytes;
        // The edit works on the bytes, so lines it does not touch stay as they were, whatever
        // their encoding; only UTF-16 would have to be rewritten whole.
        if (text::has_utf16_bom(bytes))
          return fail("Read error: localconfig.vdf is UTF-16 text, which cannot be edited in place");
        const size_t bom = text::utf8_bom_size(bytes);
        auto text = with_launch_options(std::string_view(bytes).substr(bom), options);
        if (!text) {
          refresh_copy(real, bak);
          return fail("CS2 (app 730) section not found in localconfig.vdf");
        }
        text->insert(0, bytes, 0, bom);
        linked = link_backup(real, bak);
        if (!linked) refresh_copy(real, bak);
        return std::move(*text);
      });
  // The file was not replaced: a link would follow its later changes, so keep a real copy.
  if (!written && linked) refresh_copy(real, bak);
  if (!written) return fail(written.error());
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
