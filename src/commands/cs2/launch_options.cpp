#include "commands/cs2/launch_options.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "lib/files.h"
#include "lib/text.h"
#include "lib/vdf.h"
#include "lib/vdf_scan.h"

namespace halvex::cs2 {

namespace fs = std::filesystem;

namespace {

// Steam's own place for a game's launch options; a block of the same name elsewhere (real files
// have a top-level "Apps" block) is ignored by Steam, so it is neither read nor written.
constexpr std::string_view kAppPath[] = {"UserLocalConfigStore", "Software", "Valve", "Steam", "apps", "730"};

fs::path localconfig_path(const std::string& steam_path, const std::string& steam_id) {
  return path_from_utf8(steam_path) / "userdata" / path_from_utf8(steam_id) / "config" / "localconfig.vdf";
}

size_t leading_space(std::string_view line);

// The walk both commands share: block names on a stack, the last one-token line before "{" naming
// it (a "{" with no such line pushes nothing, "}" pops when it can), and two-token lines inside
// the game's block as the targets. Steam's file is tens of megabytes of other games' blocks, so
// the walk does not look at every line: only lines holding a brace can open or close a block, and
// memchr finds those; a block's name is found by looking back from its "{" to the previous one;
// and lines are tokenized only while the game's block is open.
class BlockWalk {
 public:
  struct Found {
    size_t start = 0, end = 0, indent = 0;  // byte offsets: the line, its text's end, its indentation
    std::string value;
  };

  BlockWalk(std::string_view text, bool first_only) : text_(text), first_only_(first_only) {}

  // The last target line (the first with first_only), if any.
  const std::optional<Found>& target() const { return target_; }
  // The start and indentation of the closing line of the last application block closed.
  const std::optional<std::pair<size_t, size_t>>& closing() const { return closing_; }

  void run() {
    const size_t n = text_.size();
    size_t open_at = find('{', 0), close_at = find('}', 0);
    size_t from = 0;  // start of the first line not yet walked
    while (!done()) {
      size_t p = std::min(open_at, close_at);
      if (p == kNone) break;
      size_t start = line_start(p), end = line_end(p);
      size_t next = end == n ? n : end + 1;
      std::string_view line = text_.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      auto kind = vdf::classify(text::trim_line(line));
      if (kind == vdf::LineKind::Open || kind == vdf::LineKind::Close) {
        if (in_app_block()) walk_app_lines(from, start);
        if (done()) break;
        if (kind == vdf::LineKind::Open) {
          open(start);
          last_open_next_ = next;
        } else {
          close(start, line);
        }
      } else if (in_app_block()) {
        walk_app_lines(from, next);
      }
      from = next;
      if (open_at < from) open_at = find('{', from);
      if (close_at < from) close_at = find('}', from);
    }
    if (!done() && in_app_block()) walk_app_lines(from, n);
  }

 private:
  static constexpr size_t kNone = static_cast<size_t>(-1);

  size_t find(char c, size_t from) const {
    if (from >= text_.size()) return kNone;
    const void* hit = std::memchr(text_.data() + from, c, text_.size() - from);
    return hit ? static_cast<size_t>(static_cast<const char*>(hit) - text_.data()) : kNone;
  }
  size_t line_start(size_t p) const {
    while (p > 0 && text_[p - 1] != '\n') --p;
    return p;
  }
  // The offset of the line feed ending the line at p, or the text's size.
  size_t line_end(size_t p) const {
    // Brace lines end a byte or two later: look there before calling memchr.
    for (size_t e = p, stop = std::min(p + 4, text_.size()); e < stop; ++e)
      if (text_[e] == '\n') return e;
    size_t e = find('\n', p);
    return e == kNone ? text_.size() : e;
  }
  bool done() const { return first_only_ && target_; }

  // The open blocks are exactly Steam's path to the game's block, in any case.
  bool in_app_block() const { return depth_ == std::size(kAppPath) && on_path_[depth_ - 1]; }
  // Whether a block pushed now could still lie on that path, so that its name matters.
  bool on_app_path() const { return depth_ < std::size(kAppPath) && (depth_ == 0 || on_path_[depth_ - 1]); }

  // The "{" line starting at `start`: the pending name is the last one-token line since the
  // previous "{" (one that pushed nothing had none before it either).
  void open(size_t start) {
    bool pushed = false;
    size_t end = start;  // the start of the line after the one looked at
    while (end > last_open_next_) {
      size_t s = line_start(end - 1);
      std::string_view line = text_.substr(s, end - 1 - s);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      auto t = text::trim_line(line);
      std::optional<std::string_view> name = block_name(t);
      if (name) {
        if (on_path_.size() == depth_) on_path_.push_back(false);
        // Names are compared once, when pushed; off the path they are only counted.
        on_path_[depth_] = on_app_path() && text::iequals(*name, kAppPath[depth_]);
        ++depth_;
        pushed = true;
        break;
      }
      end = s;
    }
    ++braces_;
    if (!app_open_ && pushed && in_app_block()) app_open_ = true, app_braces_ = braces_;
  }

  // The token of a trimmed one-token line, or none for any other line.
  std::optional<std::string_view> block_name(std::string_view t) {
    // Most names are one quoted word with no escapes: the token is what lies between the quotes.
    if (t.size() > 2 && t.front() == '"' && t.back() == '"') {
      std::string_view inner = t.substr(1, t.size() - 2);
      if (inner.find_first_of("\"\\") == std::string_view::npos) return inner;
    }
    if (vdf::classify(t) != vdf::LineKind::Tokens || vdf::TokenScan::count(t, 2, vdf::kEscapes) != 1)
      return std::nullopt;
    return scan_.scan(t, vdf::kEscapes)[0];
  }

  void close(size_t start, std::string_view line) {
    if (app_open_ && braces_ == app_braces_) {
      app_open_ = false;
      closing_.emplace(start, leading_space(line));
    }
    --braces_;
    if (depth_) --depth_;
  }

  // Lines [from, to) inside the game's block: two-token lines keyed LaunchOptions are targets.
  void walk_app_lines(size_t from, size_t to) {
    while (from < to && !done()) {
      size_t end = std::min(line_end(from), to);
      std::string_view line = text_.substr(from, end - from);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      auto t = text::trim_line(line);
      if (vdf::classify(t) == vdf::LineKind::Tokens && vdf::TokenScan::count(t, 2, vdf::kEscapes) == 2) {
        const auto& tokens = scan_.scan(t, vdf::kEscapes);
        if (text::iequals(tokens[0], "LaunchOptions")) {
          if (!target_) target_.emplace();
          target_->start = from, target_->end = from + line.size(), target_->indent = leading_space(line);
          target_->value.assign(tokens[1]);
        }
      }
      from = end + 1;
    }
  }

  std::string_view text_;
  bool first_only_;
  // The name stack as its depth and, for each level, whether the names up to it are Steam's path.
  size_t depth_ = 0;
  std::vector<bool> on_path_;
  long braces_ = 0, app_braces_ = 0;  // every "{" and "}" counts here, named or not
  bool app_open_ = false;
  size_t last_open_next_ = 0;  // start of the line after the last "{" line
  vdf::TokenScan scan_;
  std::optional<Found> target_;
  std::optional<std::pair<size_t, size_t>> closing_;
};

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
  BlockWalk walk(text, true);
  walk.run();
  if (!walk.target()) return std::nullopt;
  return walk.target()->value;
}

namespace {

// The edit as text[0, cut_from) + middle + text[cut_to, end): edits fall on line boundaries.
struct Splice {
  size_t cut_from = 0, cut_to = 0;
  std::string middle;
};

std::optional<Splice> plan_edit(std::string_view text, std::string_view options) {
  BlockWalk walk(text, false);
  walk.run();
  Splice s;
  if (const auto& t = walk.target()) {
    s.cut_from = t->start + t->indent, s.cut_to = t->end;
    append_options_line(s.middle, options);
  } else if (const auto& c = walk.closing()) {
    s.cut_from = s.cut_to = c->first;
    s.middle.append(c->second + 1, '\t');
    append_options_line(s.middle, options);
    s.middle.push_back('\n');
  } else {
    return std::nullopt;
  }
  return s;
}

// The lines joined by bare line feeds: the text with CR LF made LF, and the final line's
// terminator dropped.
std::string joined(std::string_view text, const Splice& s) {
  std::string out;
  out.reserve(text.size() + s.middle.size());
  append_lf_only(out, text.substr(0, s.cut_from));
  out += s.middle;
  append_lf_only(out, text.substr(s.cut_to));
  if (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

}  // namespace

std::optional<std::string> with_launch_options(std::string_view text, std::string_view options) {
  auto s = plan_edit(text, options);
  if (!s) return std::nullopt;
  return joined(text, *s);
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
  auto written = edit_file_pieces(
      f, kMaxLocalConfigBytes, "Write error: ",
      [&](Result<std::optional<FileRead>>& current, std::string& scratch) -> Result<std::vector<std::string_view>> {
        if (!current) return fail("Read error: " + current.error());
        if (!*current) return fail("localconfig.vdf not found at " + path_text(f));
        const std::string_view bytes = (*current)->bytes;
        // The edit works on the bytes, so lines it does not touch stay as they were, whatever
        // their encoding; only UTF-16 would have to be rewritten whole.
        if (text::has_utf16_bom(bytes))
          return fail("Read error: localconfig.vdf is UTF-16 text, which cannot be edited in place");
        const size_t bom = text::utf8_bom_size(bytes);
        const std::string_view text = bytes.substr(bom);
        auto splice = plan_edit(text, options);
        if (!splice) {
          refresh_copy(real, bak);
          return fail("CS2 (app 730) section not found in localconfig.vdf");
        }
        linked = link_backup(real, bak);
        if (!linked) refresh_copy(real, bak);
        if (std::memchr(text.data(), '\r', text.size())) {
          // Line ends change all through the file: it is written anew.
          scratch.assign(bytes.substr(0, bom));
          scratch += joined(text, *splice);
          return std::vector<std::string_view>{scratch};
        }
        // Otherwise the unchanged parts go out straight from the bytes read, and only the final
        // line feed is dropped.
        scratch = std::move(splice->middle);
        std::string_view head = bytes.substr(0, bom + splice->cut_from), mid = scratch,
                         tail = text.substr(splice->cut_to);
        std::string_view& last = !tail.empty() ? tail : !mid.empty() ? mid : head;
        if (!last.empty() && last.back() == '\n') last.remove_suffix(1);
        return std::vector<std::string_view>{head, mid, tail};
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
