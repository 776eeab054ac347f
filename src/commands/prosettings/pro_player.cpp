/*
 * Reads a player's settings page from one allowed site and turns it into a ProPlayerSettings.
 * fetch_prosettings_player checks the address, then fetches the page on a worker thread through
 * fetch_page, which follows redirects itself and checks each hop with is_player_url.
 * parse_player_page collects every data-field cell into a key-to-text map and converts selected
 * keys with strict number parsers and small word tables. A typed field stays empty when its key is
 * missing or its text does not parse, and to_json writes every field through opt_json.
 */
#include "commands/prosettings/pro_player.h"

#include <charconv>
#include <exception>
#include <future>
#include <system_error>
#include <thread>

#include "lib/text.h"
#include "lib/vdf.h"

namespace halvex::prosettings {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// "." or ".." also when spelled with %2e: the request would leave /players/ after normalisation.
bool is_dot_segment(std::string_view seg) {
  std::string s = text::lower_ascii(seg);
  for (size_t p = s.find("%2e"); p != std::string::npos; p = s.find("%2e", p)) s.replace(p, 3, ".");
  return s == "." || s == "..";
}

// Length in bytes of a Unicode white-space character at the start of `s`, or 0.
size_t white_space_at(std::string_view s) {
  // ASCII space and tab through carriage return take one byte. No sequence in the list below is a
  // prefix of another, so at most one term is non-zero and the sum is that sequence's length.
  if (s.empty()) return 0;
  auto b = static_cast<unsigned char>(s[0]);
  if (b == ' ' || (b >= 0x09 && b <= 0x0D)) return 1;
  auto at = [&](std::string_view seq) { return s.starts_with(seq) ? seq.size() : 0; };
  if (size_t n = at("\xC2\x85") + at("\xC2\xA0") + at("\xE1\x9A\x80") + at("\xE2\x80\xA8") + at("\xE2\x80\xA9") +
                 at("\xE2\x80\xAF") + at("\xE2\x81\x9F") + at("\xE3\x80\x80"))
    return n;
  if (s.size() >= 3 && b == 0xE2 && static_cast<unsigned char>(s[1]) == 0x80) {
    auto c = static_cast<unsigned char>(s[2]);
    if (c >= 0x80 && c <= 0x8A) return 3;  // U+2000..U+200A
  }
  return 0;
}

// Drops everything from each < through the next >, and text outside tags is kept as written. A
// stray > outside a tag is dropped too.
std::string strip_tags(std::string_view cell) {
  std::string out;
  bool in_tag = false;
  for (char c : cell) {
    if (c == '<') in_tag = true;
    else if (c == '>') in_tag = false;
    else if (!in_tag) out.push_back(c);
  }
  return out;
}

// The window ends 512 bytes after the marker's start, moved back to a character boundary.
size_t window_end(std::string_view html, size_t marker_start) {
  // Stepping back over continuation bytes (10xxxxxx) keeps a multi-byte character whole: if the
  // byte at marker_start+512 is the second byte of a two-byte character, end moves back one, to
  // its lead byte.
  size_t end = std::min(html.size(), marker_start + 512);
  while (end < html.size() && end > 0 && (static_cast<unsigned char>(html[end]) & 0xC0) == 0x80) --end;
  return end;
}

// For each data-field="key" marker, takes the first <td> that begins within 512 bytes of the
// marker and the text up to the next </td>, then strips tags and trims it. Empty keys and empty
// cells are skipped, and for a repeated key emplace keeps the first value. Scanning resumes at the
// key's closing quote, so a marker inside a cell is still found.
std::map<std::string, std::string> raw_fields(std::string_view html) {
  static constexpr std::string_view kMarker = "data-field=\"";
  std::map<std::string, std::string> out;
  size_t p = 0;
  while (true) {
    size_t start = html.find(kMarker, p);
    if (start == std::string_view::npos) break;
    size_t key_begin = start + kMarker.size();
    size_t quote = html.find('"', key_begin);
    if (quote == std::string_view::npos) break;
    std::string_view key = html.substr(key_begin, quote - key_begin);
    p = quote;
    size_t wend = window_end(html, start);
    if (wend <= key_begin) continue;
    // The <td> search starts at the key, so a cell before the marker is never used, but the
    // closing </td> may lie beyond the window.
    size_t td = html.substr(key_begin, wend - key_begin).find("<td>");
    if (td == std::string_view::npos) continue;
    size_t cell_begin = key_begin + td + 4;
    size_t close = html.find("</td>", cell_begin);
    if (close == std::string_view::npos) continue;
    std::string text(text::trim(strip_tags(html.substr(cell_begin, close - cell_begin))));
    if (!key.empty() && !text.empty()) out.emplace(std::string(key), std::move(text));
  }
  return out;
}

// Takes the text after <title> up to the first of the two spellings searched for, trimmed. The
// upper-case spelling wins whenever it occurs, even if the lower-case one comes earlier. A missing
// title, or neither spelling, gives Unknown.
std::string player_name(std::string_view html) {
  size_t t = html.find("<title>");
  if (t == std::string_view::npos) return "Unknown";
  size_t from = t + 7;
  size_t end = html.find(" CS2", from);
  if (end == std::string_view::npos) end = html.find(" cs2", from);
  if (end == std::string_view::npos) return "Unknown";
  return std::string(text::trim(html.substr(from, end - from)));
}

// The first word of the description's content, up to the next space, serves as the team; it is
// used only when no team field exists.
std::string description_team(std::string_view html) {
  static constexpr std::string_view kMarker = "name=\"description\" content=\"";
  size_t m = html.find(kMarker);
  if (m == std::string_view::npos) return "";
  size_t from = m + kMarker.size();
  size_t space = html.find(' ', from);
  if (space == std::string_view::npos) return "";
  return std::string(text::trim(html.substr(from, space - from)));
}

// Extends the first occurrence of the prefix until a quote, closing parenthesis, < or any white
// space. A match shorter than 11 bytes, prefix included, gives no code.
std::optional<std::string> share_code(std::string_view html) {
  size_t at = html.find("CSGO-");
  if (at == std::string_view::npos) return std::nullopt;
  size_t end = at;
  while (end < html.size()) {
    char c = html[end];
    if (c == '"' || c == '\'' || c == ')' || c == '<' || white_space_at(html.substr(end))) break;
    ++end;
  }
  if (end - at < 11) return std::nullopt;
  return std::string(html.substr(at, end - at));
}

// Unrecognised words map to 4 here and to 5 in colour_of, so a present field always yields a
// number.
uint32_t style_of(std::string_view raw) {
  auto s = text::lower_ascii(raw);
  if (s == "default") return 0;
  if (s == "default static") return 1;
  if (s == "classic") return 2;
  if (s == "classic dynamic") return 3;
  if (s == "legacy") return 5;
  return 4;
}

uint32_t colour_of(std::string_view raw) {
  auto s = text::lower_ascii(raw);
  if (s == "red") return 0;
  if (s == "green") return 1;
  if (s == "yellow") return 2;
  if (s == "blue") return 3;
  if (s == "cyan") return 4;
  return 5;
}

// ASCII lower-casing decides these words exactly as full lower-casing would.
bool yes_no(std::string_view raw) {
  auto s = text::lower_ascii(raw);
  return s == "yes" || s == "1" || s == "true" || s == "enabled";
}

}  // namespace

// Accepts an optional + and then decimal digits only. The 64-bit total is checked after each
// digit, so 4294967296 is rejected the moment it passes UINT32_MAX instead of wrapping. Leading
// zeros pass (007 gives 7), and a bare + is rejected.
std::optional<uint32_t> parse_u32(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  uint64_t v = 0;
  for (char c : text) {
    if (!is_digit(c)) return std::nullopt;
    v = v * 10 + static_cast<uint64_t>(c - '0');
    if (v > UINT32_MAX) return std::nullopt;
  }
  return static_cast<uint32_t>(v);
}

// The sign is removed here and applied at the end, because from_chars does not take a leading +.
// The grammar check keeps out inf, nan and trailing text. For example, -.5e1 has no integer
// digits, one fraction digit and exponent 1, and gives -5.
std::optional<float> parse_f32(std::string_view text) {
  std::string_view body = text;
  bool negative = false;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  // sign? (digits [. digits?] | . digits) ([eE] sign? digits)?
  size_t i = 0, int_digits = 0, frac_digits = 0;
  while (i < body.size() && is_digit(body[i])) ++i, ++int_digits;
  if (i < body.size() && body[i] == '.') {
    ++i;
    while (i < body.size() && is_digit(body[i])) ++i, ++frac_digits;
  }
  if (int_digits + frac_digits == 0) return std::nullopt;
  bool negative_exponent = false;
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    ++i;
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) negative_exponent = body[i++] == '-';
    size_t exp_digits = 0;
    while (i < body.size() && is_digit(body[i])) ++i, ++exp_digits;
    if (exp_digits == 0) return std::nullopt;
  }
  if (i != body.size()) return std::nullopt;
  float v = 0;
  auto r = std::from_chars(body.data(), body.data() + body.size(), v);
  // For example, 1e-50 gives 0 while 1e50 gives no value.
  if (r.ec == std::errc::result_out_of_range) {
    // Too small rounds to zero; too large is not a finite number.
    if (!negative_exponent) return std::nullopt;
    v = 0;
  } else if (r.ec != std::errc() || r.ptr != body.data() + body.size()) {
    return std::nullopt;
  }
  return negative ? -v : v;
}

// Every key is always written, with opt_json deciding how an empty value appears; raw_fields is
// copied as a nested object in the map's sorted key order.
Json ProPlayerSettings::to_json() const {
  Json j = Json::object();
  j["player_name"] = player_name;
  j["team"] = team;
  j["source_url"] = source_url;
  Json raw = Json::object();
  for (const auto& [k, v] : raw_fields) raw[k] = v;
  j["raw_fields"] = std::move(raw);
  j["dpi"] = opt_json(dpi);
  j["sensitivity"] = opt_json(sensitivity);
  j["edpi"] = opt_json(edpi);
  j["polling_rate"] = opt_json(polling_rate);
  j["zoom_sensitivity"] = opt_json(zoom_sensitivity);
  j["windows_sensitivity"] = opt_json(windows_sensitivity);
  j["crosshair_style"] = opt_json(crosshair_style);
  j["crosshair_size"] = opt_json(crosshair_size);
  j["crosshair_gap"] = opt_json(crosshair_gap);
  j["crosshair_thickness"] = opt_json(crosshair_thickness);
  j["crosshair_dot"] = opt_json(crosshair_dot);
  j["crosshair_color"] = opt_json(crosshair_color);
  j["crosshair_color_r"] = opt_json(crosshair_color_r);
  j["crosshair_color_g"] = opt_json(crosshair_color_g);
  j["crosshair_color_b"] = opt_json(crosshair_color_b);
  j["crosshair_alpha"] = opt_json(crosshair_alpha);
  j["crosshair_outline"] = opt_json(crosshair_outline);
  j["crosshair_outline_thickness"] = opt_json(crosshair_outline_thickness);
  j["crosshair_t_style"] = opt_json(crosshair_t_style);
  j["crosshair_use_alpha"] = opt_json(crosshair_use_alpha);
  j["crosshair_recoil"] = opt_json(crosshair_recoil);
  j["crosshair_share_code"] = opt_json(crosshair_share_code);
  j["fixed_crosshair_gap"] = opt_json(fixed_crosshair_gap);
  j["resolution_w"] = opt_json(resolution_w);
  j["resolution_h"] = opt_json(resolution_h);
  j["aspect_ratio"] = opt_json(aspect_ratio);
  j["display_mode"] = opt_json(display_mode);
  j["scaling_mode"] = opt_json(scaling_mode);
  j["viewmodel_fov"] = opt_json(viewmodel_fov);
  j["viewmodel_offset_x"] = opt_json(viewmodel_offset_x);
  j["viewmodel_offset_y"] = opt_json(viewmodel_offset_y);
  j["viewmodel_offset_z"] = opt_json(viewmodel_offset_z);
  return j;
}

bool is_player_url(std::string_view url, std::string_view host) {
  size_t scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return false;
  auto scheme = text::lower_ascii(url.substr(0, scheme_end));
  if (scheme != "http" && scheme != "https") return false;
  std::string_view rest = url.substr(scheme_end + 3);
  size_t auth_end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, auth_end);
  // Credentials or backslashes in the authority are where parsers disagree about the host.
  if (authority.find_first_of("@\\") != std::string_view::npos) return false;
  std::string_view name = authority;
  // rfind takes the last colon, so the port is whatever follows it; an empty port passes the digit
  // loop.
  if (size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
    auto port = authority.substr(colon + 1);
    for (char c : port)
      if (!is_digit(c)) return false;
    name = authority.substr(0, colon);
  }
  auto lname = text::lower_ascii(name);
  auto lhost = text::lower_ascii(host);
  if (lname != lhost && lname != "www." + lhost) return false;
  if (auth_end == std::string_view::npos) return false;
  std::string_view path = rest.substr(auth_end);
  path = path.substr(0, path.find_first_of("?#"));
  if (!path.starts_with("/players/")) return false;
  // Walks each segment between slashes after the leading one; p <= size lets a trailing empty
  // segment be checked, and an empty segment is never a dot segment.
  for (size_t p = 1; p <= path.size();) {
    size_t slash = path.find('/', p);
    if (slash == std::string_view::npos) slash = path.size();
    if (is_dot_segment(path.substr(p, slash - p))) return false;
    p = slash + 1;
  }
  return true;
}

// The lambdas search s.raw_fields, so that map is filled before any of them runs. Numbers that
// fail to parse leave their field empty, while style, colour and flags always give a value when
// present. The name and share code come from the whole page, not from fields.
ProPlayerSettings parse_player_page(std::string_view html, std::string_view url) {
  ProPlayerSettings s;
  s.source_url = std::string(url);
  s.raw_fields = raw_fields(html);
  s.player_name = player_name(html);
  const auto raw = [&](const char* key) -> const std::string* {
    auto it = s.raw_fields.find(key);
    return it == s.raw_fields.end() ? nullptr : &it->second;
  };
  const auto u32 = [&](const char* key) -> std::optional<uint32_t> {
    auto* r = raw(key);
    return r ? parse_u32(*r) : std::nullopt;
  };
  const auto f32 = [&](const char* key) -> std::optional<float> {
    auto* r = raw(key);
    return r ? parse_f32(*r) : std::nullopt;
  };
  const auto flag = [&](const char* key) -> std::optional<bool> {
    auto* r = raw(key);
    return r ? std::optional<bool>(yes_no(*r)) : std::nullopt;
  };
  const auto text = [&](const char* key) -> std::optional<std::string> {
    auto* r = raw(key);
    return r ? std::optional<std::string>(*r) : std::nullopt;
  };

  // A team field takes precedence; otherwise the description meta tag is used.
  s.team = raw("team") ? *raw("team") : description_team(html);
  s.dpi = u32("dpi");
  s.sensitivity = f32("sensitivity");
  s.edpi = f32("edpi");
  s.polling_rate = u32("hz");
  s.zoom_sensitivity = f32("zoom_sensitivity_ratio_mouse");
  s.windows_sensitivity = u32("windows_sensitivity");
  if (auto* r = raw("cl_crosshairstyle")) s.crosshair_style = style_of(*r);
  s.crosshair_size = f32("cl_crosshairsize");
  s.crosshair_gap = f32("cl_crosshairgap");
  s.crosshair_thickness = f32("cl_crosshairthickness");
  s.crosshair_dot = flag("cl_crosshairdot");
  if (auto* r = raw("cl_crosshaircolor")) s.crosshair_color = colour_of(*r);
  s.crosshair_color_r = u32("cl_crosshaircolor_r");
  s.crosshair_color_g = u32("cl_crosshaircolor_g");
  s.crosshair_color_b = u32("cl_crosshaircolor_b");
  s.crosshair_alpha = u32("cl_crosshairalpha");
  s.crosshair_outline = flag("cl_crosshair_drawoutline");
  s.crosshair_outline_thickness = f32("cl_crosshair_outlinethickness");
  s.crosshair_t_style = flag("cl_crosshair_t");
  s.crosshair_use_alpha = flag("cl_crosshairusealpha");
  s.crosshair_recoil = flag("cl_crosshair_recoil");
  s.crosshair_share_code = share_code(html);
  s.fixed_crosshair_gap = f32("cl_fixedcrosshairgap");
  // Spaces are removed and the text lower-cased, so 1280 x 960 and 1280X960 both split at the x
  // into 1280 and 960. Each side parses on its own, so one can be set while the other stays empty.
  if (auto* r = raw("resolution")) {
    std::string compact;
    for (char c : *r)
      if (c != ' ') compact.push_back(c);
    compact = text::lower_ascii(compact);
    if (size_t x = compact.find('x'); x != std::string::npos) {
      s.resolution_w = parse_u32(std::string_view(compact).substr(0, x));
      s.resolution_h = parse_u32(std::string_view(compact).substr(x + 1));
    }
  }
  s.aspect_ratio = text("aspect_ratio");
  s.display_mode = text("display_mode");
  s.scaling_mode = text("scaling_mode");
  s.viewmodel_fov = f32("viewmodel_fov");
  s.viewmodel_offset_x = f32("viewmodel_offset_x");
  s.viewmodel_offset_y = f32("viewmodel_offset_y");
  s.viewmodel_offset_z = f32("viewmodel_offset_z");
  return s;
}

// Only the scheme http, in any case, is rewritten, with everything from :// on kept; other text,
// including an address without a scheme, passes unchanged.
std::string https_address(std::string_view url) {
  size_t scheme_end = url.find("://");
  if (scheme_end != std::string_view::npos && text::lower_ascii(url.substr(0, scheme_end)) == "http")
    return "https" + std::string(url.substr(scheme_end));
  return std::string(url);
}

Result<std::string> fetch_page(Context& ctx, const std::string& url) {
  // Redirects are followed here, one at a time, so that every address reached passes the same
  // check as the first one; all of them over https.
  std::string address = https_address(url);
  for (int hops = 0;; ++hops) {
    auto response = ctx.platform().http_get(address, kUserAgent, 0);
    if (!response) {
      const auto& e = response.error();
      switch (e.stage) {
        case platform::HttpError::Client: return fail(e.message);
        case platform::HttpError::Network: return fail("Network error: " + e.message);
        case platform::HttpError::Read: return fail("Read error: " + e.message);
      }
    }
    // A 3xx status without a Location is not treated as a redirect, and its body is returned as
    // the page.
    bool redirect = response->status >= 300 && response->status < 400 && !response->location.empty();
    // Any other status: a 404 page is parsed like any other.
    if (!redirect) return std::move(response->body);
    // hops counts redirects already followed, so up to kMaxRedirects are followed and the next one
    // fails.
    if (hops >= kMaxRedirects) return fail("Network error: more than " + std::to_string(kMaxRedirects) + " redirects");
    // The Location is upgraded to https before the check; a relative Location has no scheme and so
    // fails is_player_url.
    std::string next = https_address(response->location);
    if (!is_player_url(next))
      return fail("Network error: redirected away from " + std::string(kProSettingsHost) + "/players/ to " +
                  response->location);
    address = std::move(next);
  }
}

// Checks the address before any network access, then runs fetch_page on a separate thread and
// joins it at once, so the call still blocks. An exception from the fetch becomes a Task error
// through the promise, and a thread that cannot start is caught as system_error. source_url is the
// address passed in, not the last redirect target.
Result<ProPlayerSettings> fetch_prosettings_player(Context& ctx, const std::string& url) {
  if (!is_player_url(url)) return fail("URL must be from " + std::string(kProSettingsHost) + "/players/");
  std::promise<Result<std::string>> done;
  auto page = done.get_future();
  try {
    std::thread worker([&] {
      try {
        done.set_value(fetch_page(ctx, url));
      } catch (const std::exception& e) {
        done.set_value(fail("Task error: " + std::string(e.what())));
      }
    });
    worker.join();
  } catch (const std::system_error& e) {
    return fail("Task error: " + std::string(e.what()));
  }
  auto text = page.get();
  if (!text) return fail(text.error());
  return parse_player_page(*text, url);
}

}  // namespace halvex::prosettings
