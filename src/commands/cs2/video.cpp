/*
 * Turns the video settings sent by the interface into cs2_video.txt entries and writes them into
 * the profile's file. from_json fills a VideoConfigInput indexed like kVideoFields, and
 * video_file_settings expands it into file key/value pairs. write_video_config passes those pairs
 * through edit_file. A missing file is written whole by video_file_text. An existing file goes
 * through merge_video_settings, which rewrites only value tokens and inserts new lines before the
 * block's closing brace. Keys are matched ASCII case-insensitively throughout.
 */
#include "commands/cs2/video.h"

#include <algorithm>

#include "lib/files.h"
#include "lib/text.h"
#include "lib/vdf.h"

namespace halvex::cs2 {

VideoConfigInput VideoConfigInput::from_json(const Json& j) {
  expect_object(j, "struct VideoConfigInput");
  VideoConfigInput c;
  for (size_t i = 0; i < kVideoFieldCount; ++i) {
    const auto& f = kVideoFields[i];
    // Read-only fields are never taken from JSON, so a no_window_border key sent by the interface
    // is ignored.
    if (f.write == VideoWrite::ReadOnly) continue;
    const std::string key(f.name);
    switch (f.type) {
      case VideoType::U32:
        if (auto v = field<std::optional<uint32_t>>(j, key.c_str())) c[i] = *v;
        break;
      case VideoType::I32:
        if (auto v = field<std::optional<int32_t>>(j, key.c_str())) c[i] = *v;
        break;
      case VideoType::Bool:
        // Booleans are stored as 1 or 0 in the shared int64 array.
        if (auto v = field<std::optional<bool>>(j, key.c_str())) c[i] = *v ? 1 : 0;
        break;
    }
  }
  return c;
}

Json VideoConfigInput::to_json() const {
  Json j = Json::object();
  for (size_t i = 0; i < kVideoFieldCount; ++i) {
    const auto& f = kVideoFields[i];
    if (f.write == VideoWrite::ReadOnly) continue;
    const auto& v = values[i];
    // Every writable field appears in the output; a field without a value is written as null.
    if (!v) j[std::string(f.name)] = nullptr;
    else if (f.type == VideoType::Bool) j[std::string(f.name)] = *v != 0;
    else j[std::string(f.name)] = *v;
  }
  return j;
}

std::vector<std::pair<std::string, std::string>> video_file_settings(const VideoConfigInput& c) {
  std::vector<std::pair<std::string, std::string>> out;
  for (size_t i = 0; i < kVideoFieldCount; ++i) {
    const auto& f = kVideoFields[i];
    const auto& v = c[i];
    if (!v || f.write == VideoWrite::ReadOnly) continue;
    // Signed fields keep their sign: an fsr_detail of -1 is written as "-1".
    std::string value = f.type == VideoType::Bool ? (*v ? "1" : "0") : std::to_string(*v);
    switch (f.write) {
      case VideoWrite::DisplayMode:
        // Mode 0 gives fullscreen 0 and border 0, mode 1 gives 1 and 0, and mode 2 gives 1 and 1.
        // Any other number is written like 0.
        out.emplace_back("setting.fullscreen", *v == 1 || *v == 2 ? "1" : "0");
        out.emplace_back("setting.nowindowborder", *v == 2 ? "1" : "0");
        break;
      case VideoWrite::RefreshRate:
        out.emplace_back(f.file_key, value);
        out.emplace_back("setting.refreshrate_denominator", "1");
        break;
      case VideoWrite::ShadowQuality:
        out.emplace_back(f.file_key, value);
        out.emplace_back("setting.videocfg_dynamic_shadows", value);
        break;
      default: out.emplace_back(f.file_key, std::move(value));
    }
  }
  return out;
}

void set_video_entry(VideoEntries& entries, std::string_view key, std::string_view value) {
  // A linear search, so a key that is set twice keeps one entry holding the later value.
  for (auto& [k, v] : entries) {
    if (text::iequals(k, key)) {
      v.assign(value);
      return;
    }
  }
  entries.emplace_back(std::string(key), std::string(value));
}

VideoEntries video_entries(std::string_view text) {
  VideoEntries out;
  int depth = 0;
  for (auto line : text::split_lines(text)) {
    auto t = text::trim(line);
    switch (vdf::classify(t)) {
      case vdf::LineKind::Open: ++depth; continue;
      case vdf::LineKind::Close: --depth; continue;
      case vdf::LineKind::Tokens: break;
      default: continue;
    }
    // Only lines directly inside the outermost block count, and only those with exactly two
    // tokens.
    if (depth != 1) continue;
    auto tokens = vdf::tokenize_kv_line(t);
    if (tokens.size() == 2) out.emplace_back(std::move(tokens[0]), std::move(tokens[1]));
  }
  return out;
}

std::string video_file_text(const VideoEntries& entries) {
  // The text ends at the closing brace, with no newline after it.
  std::string s = "\"video.cfg\"\n{\n";
  for (const auto& [k, v] : entries) {
    s += "\t\"";
    s += k;
    s += "\"\t\t\"";
    s += v;
    s += "\"\n";
  }
  s += "}";
  return s;
}

namespace {

// One line of the file as it stands: its bytes and its terminator ("\n", "\r\n" or none).
struct RawLine {
  std::string_view text, end;
};

std::vector<RawLine> raw_lines(std::string_view bytes) {
  std::vector<RawLine> out;
  size_t start = 0;
  // For example, "a" CR LF "b" gives "a" ending in CR LF and "b" with no ending. A final newline
  // adds no empty line, and empty input gives no lines.
  while (start < bytes.size()) {
    size_t nl = bytes.find('\n', start);
    if (nl == std::string_view::npos) {
      out.push_back({bytes.substr(start), {}});
      break;
    }
    // A carriage return belongs to the terminator only when it stands just before the newline.
    size_t end = nl > start && bytes[nl - 1] == '\r' ? nl - 1 : nl;
    out.push_back({bytes.substr(start, end - start), bytes.substr(end, nl + 1 - end)});
    start = nl + 1;
  }
  return out;
}

// Where the tokens of a line lie (from an opening quote or first byte to just past the closing
// quote or last byte), by the tokenizer's rules.
std::vector<std::pair<size_t, size_t>> token_spans(std::string_view line) {
  std::vector<std::pair<size_t, size_t>> spans;
  bool quoted = false, open = false, filled = false;
  size_t start = 0;
  auto finish = [&](size_t end) {
    if (filled) spans.emplace_back(start, end);
    open = filled = false;
  };
  // For a tab, "Key", a tab and "5", the spans are (1, 6) and (7, 10): a quoted token's span
  // includes both of its quotes.
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if ((c == ' ' || c == '\t') && !quoted) {
      finish(i);
      continue;
    }
    if (!open) open = true, start = i;
    if (c == '"') {
      quoted = !quoted;
      if (!quoted) finish(i + 1);
    } else {
      filled = true;
    }
  }
  finish(line.size());
  return spans;
}

}  // namespace

Result<std::string> merge_video_settings(std::string_view bytes,
                                         const std::vector<std::pair<std::string, std::string>>& settings) {
  // A UTF-8 byte order mark is set aside before the scan and copied back unchanged at the front of
  // the output.
  const size_t bom = text::utf8_bom_size(bytes);
  auto lines = raw_lines(bytes.substr(bom));

  // The top-level entries (line index, key) and the line that closes the top-level block.
  struct Entry {
    size_t line;
    std::string key;
  };
  std::vector<Entry> entries;
  size_t closing = lines.size();
  bool had_block = false, had_tokens = false;
  int depth = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    auto t = text::trim_line(lines[i].text);
    switch (vdf::classify(t)) {
      case vdf::LineKind::Open:
        had_block = true;
        ++depth;
        continue;
      case vdf::LineKind::Close:
        // The first closing brace that returns to depth 0 marks where new settings are inserted;
        // any later blocks are left as they are.
        if (depth == 1 && closing == lines.size()) closing = i;
        --depth;
        continue;
      case vdf::LineKind::Tokens: break;
      default: continue;
    }
    had_tokens = true;
    if (depth != 1) continue;
    auto tokens = vdf::tokenize_kv_line(t);
    if (tokens.size() == 2) entries.push_back({i, std::move(tokens[0])});
  }
  // Tokens with no block around them cannot be edited in place, so such a file is refused rather
  // than rewritten.
  if (!had_block && had_tokens) return fail("cs2_video.txt has no settings block; it was left unchanged");

  std::vector<std::optional<std::string>> replaced(lines.size());
  VideoEntries added;
  for (const auto& [key, value] : settings) {
    auto hit = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return text::iequals(e.key, key); });
    // Only the first matching line is rewritten. If two settings name the same key, the later
    // value wins, both here and among the added entries.
    if (hit != entries.end()) replaced[hit->line] = value;
    else set_video_entry(added, key, value);
  }
  if (!had_block) {
    // Nothing but blank lines or comments: the settings make a new block after them.
    std::string out(bytes);
    // The original bytes are kept, byte order mark included. The new block starts on a line of its
    // own and holds only the settings.
    if (!out.empty() && out.back() != '\n') out += '\n';
    return out + video_file_text(added);
  }

  // New lines take the terminator of the first terminated line, so a CR LF file stays CR LF; a
  // file with no terminated line gets a plain newline.
  std::string_view eol = "\n";
  for (const auto& l : lines)
    if (!l.end.empty()) {
      eol = l.end;
      break;
    }
  std::string out(bytes.substr(0, bom));
  out.reserve(bytes.size() + 64 * (added.size() + 1));
  auto add_new = [&] {
    for (const auto& [k, v] : added) out += "\t\"" + k + "\"\t\t\"" + v + "\"" + std::string(eol);
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    // New entries go just before the closing brace's line, after every existing entry.
    if (i == closing) add_new();
    const auto& l = lines[i];
    if (replaced[i]) {
      // The value token is rewritten; indentation, the key's spelling and what follows stay.
      auto spans = token_spans(l.text);
      // The second span is the value. Its replacement is always written quoted, so a value that
      // was unquoted gains quotes.
      auto [from, to] = spans.at(1);
      out.append(l.text.substr(0, from));
      out += '"' + *replaced[i] + '"';
      out.append(l.text.substr(to));
    } else {
      out.append(l.text);
    }
    out.append(l.end);
  }
  if (closing == lines.size() && !added.empty()) {
    // The block is never closed: the new settings go at the end, where it still is open.
    if (!lines.empty() && lines.back().end.empty()) out.append(eol);
    add_new();
  }
  return out;
}

Result<std::string> write_video_config(Context&, const std::string& userdata_cfg_path, const VideoConfigInput& c) {
  // folder_argument's error is returned as it is; a missing directory is created together with its
  // parents.
  auto dir = folder_argument(userdata_cfg_path);
  if (!dir) return fail(dir.error());
  const fs::path& d = *dir;
  std::error_code ec;
  if (!fs::exists(d, ec)) {
    fs::create_directories(d, ec);
    if (ec) return fail("Cannot create dir: " + os_message(ec));
  }
  fs::path f = d / "cs2_video.txt";
  auto settings = video_file_settings(c);
  auto written = edit_file(
      f, kMaxConfigFileBytes, "Write failed: ", [&](Result<std::optional<FileRead>> current) -> Result<std::string> {
        // What cannot be read cannot be kept: refuse rather than write the settings alone.
        if (!current) return fail("Write failed: " + current.error());
        if (!*current) {
          // A new file starts with Version 16 and AutoConfig 2; a setting with one of these keys
          // replaces that entry.
          VideoEntries entries = {{"Version", "16"}, {"AutoConfig", "2"}};
          for (const auto& [k, v] : settings) set_video_entry(entries, k, v);
          return video_file_text(entries);
        }
        const std::string& bytes = (*current)->bytes;
        if (text::has_utf16_bom(bytes))
          return fail(
              "cs2_video.txt is UTF-16 text, which cannot be edited without rewriting it; it was left unchanged");
        auto merged = merge_video_settings(bytes, settings);
        if (!merged) return fail(merged.error());
        // The previous file is kept beside it, no more readable than it; a failed copy is not
        // reported.
        (void)write_file_atomic(d / "cs2_video.txt.bak", bytes,
                                {.mode = (*current)->stamp.mode, .expect = std::nullopt});
        // The merged text goes back to edit_file, which writes it; by then the backup of the old
        // bytes has already been attempted.
        return std::move(*merged);
      });
  if (!written) return fail(written.error());
  // Answers with the written file's path as text.
  return path_text(f);
}

}  // namespace halvex::cs2
