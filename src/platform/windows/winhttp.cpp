// HTTP GET through WinHTTP. Redirects are followed here rather than by WinHTTP so that the limit
// and its error are the same as on every other platform, and so that none leaves the first host or
// goes from https to http; with no redirect allowed, a redirect is answered with its target for the
// caller to check. The body is capped like everywhere else (WinHTTP is not asked to decompress, so
// the bytes read are the bytes sent) and decoded by the declared character set.
#include <windows.h>
#include <winhttp.h>

#include <map>
#include <mutex>
#include <optional>

#include "lib/files.h"
#include "platform/host.h"
#include "platform/windows/windows_services.h"
#include "lib/text.h"

namespace halvex::platform {

using windows_impl::narrow;
using windows_impl::widen;

namespace {

struct Internet {
  HINTERNET h = nullptr;
  Internet() = default;
  explicit Internet(HINTERNET x) : h(x) {}
  Internet(const Internet&) = delete;
  Internet& operator=(const Internet&) = delete;
  ~Internet() {
    if (h) WinHttpCloseHandle(h);
  }
};

std::string winhttp_message(DWORD code) {
  std::string text = windows_impl::module_message(L"winhttp.dll", code);
  if (text.empty()) return windows_impl::win_message(code);
  return text + " (os error " + std::to_string(code) + ")";
}

HttpError network(std::string text) { return HttpError{HttpError::Network, std::move(text)}; }

// The charset parameter of a Content-Type value, lower-cased; empty when there is none.
std::string charset_of(const std::string& content_type) {
  auto ct = text::lower_ascii(content_type);
  size_t pos = 0;
  while ((pos = ct.find("charset", pos)) != std::string::npos) {
    size_t eq = ct.find_first_not_of(" \t", pos + 7);
    pos += 7;
    if (eq == std::string::npos || ct[eq] != '=') continue;
    size_t b = ct.find_first_not_of(" \t\"'", eq + 1);
    if (b == std::string::npos) return {};
    size_t e = ct.find_first_of(" \t\"';,", b);
    return ct.substr(b, e == std::string::npos ? std::string::npos : e - b);
  }
  return {};
}

struct Charset {
  const char* label;
  UINT code_page;
};
// Labels as web pages declare them, mapped as browsers do (Latin-1 and ASCII read as windows-1252).
constexpr Charset kCharsets[] = {
    {"windows-1250", 1250}, {"windows-1251", 1251}, {"windows-1252", 1252}, {"windows-1253", 1253},
    {"windows-1254", 1254}, {"windows-1255", 1255}, {"windows-1256", 1256}, {"windows-1257", 1257},
    {"windows-1258", 1258}, {"cp1251", 1251},       {"cp1252", 1252},       {"iso-8859-1", 1252},
    {"latin1", 1252},       {"us-ascii", 1252},     {"ascii", 1252},        {"iso-8859-2", 28592},
    {"iso-8859-5", 28595},  {"iso-8859-7", 28597},  {"iso-8859-15", 28605}, {"koi8-r", 20866},
    {"koi8-u", 21866},      {"shift_jis", 932},     {"gbk", 936},           {"gb2312", 936},
    {"big5", 950},          {"euc-kr", 949},        {"euc-jp", 20932},
};

std::string decode_body(const std::string& body, const std::string& charset) {
  if (charset == "utf-16le" || charset == "utf-16") {
    return utf16le_to_utf8(reinterpret_cast<const uint8_t*>(body.data()), body.size() & ~size_t{1});
  }
  if (charset == "utf-16be") {
    std::string swapped(body.size() & ~size_t{1}, '\0');
    for (size_t i = 0; i + 1 < body.size(); i += 2) swapped[i] = body[i + 1], swapped[i + 1] = body[i];
    return utf16le_to_utf8(reinterpret_cast<const uint8_t*>(swapped.data()), swapped.size());
  }
  UINT cp = 0;
  for (const auto& c : kCharsets)
    if (charset == c.label) cp = c.code_page;
  // UTF-8 when none is declared, and for labels this machine cannot decode.
  if (cp == 0 || !IsValidCodePage(cp) || body.empty()) return utf8_lossy(body);
  int n = MultiByteToWideChar(cp, 0, body.data(), static_cast<int>(body.size()), nullptr, 0);
  if (n <= 0) return utf8_lossy(body);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(cp, 0, body.data(), static_cast<int>(body.size()), w.data(), n);
  return narrow(w);
}

std::wstring header(HINTERNET request, DWORD which) {
  DWORD bytes = 0;
  WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &bytes, WINHTTP_NO_HEADER_INDEX);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || bytes == 0) return {};
  std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
  if (!WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, value.data(), &bytes, WINHTTP_NO_HEADER_INDEX))
    return {};
  value.resize(bytes / sizeof(wchar_t));
  return value;
}

struct Target {
  bool secure = false;
  std::wstring host;
  INTERNET_PORT port = 0;
  std::wstring path;  // path and query
  std::wstring origin() const {
    return std::wstring(secure ? L"https://" : L"http://") + host + L":" + std::to_wstring(port);
  }
};

std::expected<Target, HttpError> crack(const std::wstring& url) {
  URL_COMPONENTS uc{};
  uc.dwStructSize = sizeof uc;
  uc.dwSchemeLength = uc.dwHostNameLength = uc.dwUrlPathLength = uc.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &uc))
    return std::unexpected(network("invalid URL " + narrow(url) + ": " + winhttp_message(GetLastError())));
  if (uc.nScheme != INTERNET_SCHEME_HTTP && uc.nScheme != INTERNET_SCHEME_HTTPS)
    return std::unexpected(network("unsupported URL scheme in " + narrow(url)));
  Target t;
  t.secure = uc.nScheme == INTERNET_SCHEME_HTTPS;
  t.host.assign(uc.lpszHostName, uc.dwHostNameLength);
  t.port = uc.nPort;
  t.path.assign(uc.lpszUrlPath, uc.dwUrlPathLength);
  t.path.append(uc.lpszExtraInfo, uc.dwExtraInfoLength);
  // The fragment never goes to the server.
  t.path = t.path.substr(0, t.path.find(L'#'));
  if (t.path.empty()) t.path = L"/";
  return t;
}

// A Location header resolved against the URL it answered.
std::wstring resolve(const Target& base, const std::wstring& location) {
  auto scheme_end = location.find(L"://");
  if (scheme_end != std::wstring::npos && location.find_first_of(L"/?#") > scheme_end) return location;
  if (location.starts_with(L"//")) return std::wstring(base.secure ? L"https:" : L"http:") + location;
  if (location.starts_with(L"/")) return base.origin() + location;
  std::wstring dir = base.path.substr(0, base.path.find(L'?'));
  dir = dir.substr(0, dir.rfind(L'/') + 1);
  if (location.starts_with(L"?")) return base.origin() + base.path.substr(0, base.path.find(L'?')) + location;
  return base.origin() + dir + location;
}

// One session for the process (one per user agent, and the program sends one): WinHTTP keeps its
// connections and proxy detection per session.
HINTERNET shared_session(const std::wstring& agent) {
  static std::mutex m;
  static std::map<std::wstring, Internet> sessions;
  std::lock_guard lock(m);
  auto it = sessions.find(agent);
  if (it != sessions.end()) return it->second.h;
  HINTERNET s = WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                            WINHTTP_NO_PROXY_BYPASS, 0);
  // Before Windows 8.1 (and under some Wine versions) the automatic proxy kind is unknown.
  if (!s)
    s = WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS,
                    0);
  if (!s) return nullptr;
  // Name resolution, connecting and sending 30 s each, as elsewhere; a stalled answer is abandoned
  // after a minute rather than left hanging.
  WinHttpSetTimeouts(s, 30000, 30000, 30000, 60000);
  sessions.try_emplace(agent, s);
  return s;
}

std::string too_large_text() { return "the answer is larger than " + std::to_string(kHttpMaxBodyBytes >> 20) + " MiB"; }

}  // namespace

std::expected<HttpResponse, HttpError> host_http_get(std::string_view url, std::string_view user_agent,
                                                     int max_redirects) {
  HINTERNET session = shared_session(widen(user_agent));
  if (!session) return std::unexpected(HttpError{HttpError::Client, winhttp_message(GetLastError())});

  std::wstring current = widen(url);
  std::optional<Target> first;
  for (int redirects = 0;; ++redirects) {
    auto target = crack(current);
    if (!target) return std::unexpected(target.error());
    if (!first) {
      first = *target;
    } else if (text::lower_ascii(narrow(target->host)) != text::lower_ascii(narrow(first->host)) ||
               (first->secure && !target->secure)) {
      return std::unexpected(network("redirect to " + narrow(current) + " refused: another host or not https"));
    }
    Internet connection(WinHttpConnect(session, target->host.c_str(), target->port, 0));
    if (!connection.h) return std::unexpected(network(winhttp_message(GetLastError())));
    Internet request(WinHttpOpenRequest(connection.h, L"GET", target->path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                        WINHTTP_DEFAULT_ACCEPT_TYPES, target->secure ? WINHTTP_FLAG_SECURE : 0));
    if (!request.h) return std::unexpected(network(winhttp_message(GetLastError())));
    DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    WinHttpSetOption(request.h, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy);
    if (!WinHttpSendRequest(request.h, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
        !WinHttpReceiveResponse(request.h, nullptr))
      return std::unexpected(network(winhttp_message(GetLastError())));

    DWORD status = 0, size = sizeof status;
    WinHttpQueryHeaders(request.h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                        &status, &size, WINHTTP_NO_HEADER_INDEX);
    bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    std::wstring location;
    if (redirect) {
      auto header_value = header(request.h, WINHTTP_QUERY_LOCATION);
      if (!header_value.empty()) {
        location = resolve(*target, header_value);
        if (max_redirects > 0) {
          if (redirects >= max_redirects)
            return std::unexpected(network("too many redirects (more than " + std::to_string(max_redirects) + ")"));
          current = std::move(location);
          continue;
        }
      }
    }

    // A declared length past the cap fails before anything is read.
    DWORD declared = 0;
    size = sizeof declared;
    if (WinHttpQueryHeaders(request.h, WINHTTP_QUERY_CONTENT_LENGTH | WINHTTP_QUERY_FLAG_NUMBER,
                            WINHTTP_HEADER_NAME_BY_INDEX, &declared, &size, WINHTTP_NO_HEADER_INDEX) &&
        declared > kHttpMaxBodyBytes)
      return std::unexpected(HttpError{HttpError::Read, too_large_text()});
    std::string body;
    for (;;) {
      char buf[16384];
      DWORD got = 0;
      if (!WinHttpReadData(request.h, buf, sizeof buf, &got))
        return std::unexpected(HttpError{HttpError::Read, winhttp_message(GetLastError())});
      if (got == 0) break;
      if (body.size() + got > kHttpMaxBodyBytes) return std::unexpected(HttpError{HttpError::Read, too_large_text()});
      body.append(buf, got);
    }
    auto charset = charset_of(narrow(header(request.h, WINHTTP_QUERY_CONTENT_TYPE)));
    return HttpResponse{static_cast<int>(status), decode_body(body, charset), narrow(location)};
  }
}

}  // namespace halvex::platform
