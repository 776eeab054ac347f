// HTTP GET on Linux through libcurl; the body is decoded to UTF-8 by the declared character set.
#include <curl/curl.h>
#include <iconv.h>

#include <cerrno>
#include <mutex>
#include <string>

#include "lib/files.h"
#include "platform/host.h"
#include "platform/linux/charset.h"
#include "lib/text.h"

namespace halvex::platform {

namespace {

// The body as it arrives, decompressed; a page past the cap ends the transfer (a small compressed
// answer can expand to gigabytes).
struct Body {
  std::string bytes;
  bool too_large = false;
};

size_t append_body(char* data, size_t size, size_t count, void* user) {
  auto* body = static_cast<Body*>(user);
  size_t n = size * count;
  if (body->bytes.size() + n > kHttpMaxBodyBytes) {
    body->too_large = true;
    return 0;
  }
  body->bytes.append(data, n);
  return n;
}

// Bytes on the wire, before decompression.
int watch_progress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t) {
  auto* body = static_cast<Body*>(user);
  if (received > static_cast<curl_off_t>(kHttpMaxBodyBytes)) {
    body->too_large = true;
    return 1;
  }
  return 0;
}

std::string too_large_text() { return "the answer is larger than " + std::to_string(kHttpMaxBodyBytes >> 20) + " MiB"; }

struct CurlEasy {
  CURL* h = curl_easy_init();
  ~CurlEasy() {
    if (h) curl_easy_cleanup(h);
  }
};

// Failures that happen after the response started arriving belong to reading the body.
bool is_read_failure(CURLcode rc) {
  switch (rc) {
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_WRITE_ERROR:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_GOT_NOTHING: return true;
    default: return false;
  }
}

}  // namespace

std::string charset_of_content_type(std::string_view content_type) {
  auto lower = text::lower_ascii(content_type);
  size_t pos = 0;
  while ((pos = lower.find(';', pos)) != std::string::npos) {
    ++pos;
    while (pos < lower.size() && (lower[pos] == ' ' || lower[pos] == '\t')) ++pos;
    if (lower.compare(pos, 8, "charset=") != 0) continue;
    std::string value = lower.substr(pos + 8);
    value = value.substr(0, value.find(';'));
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    return value;
  }
  return "";
}

std::string decode_to_utf8(std::string_view body, std::string_view charset) {
  // A byte-order mark decides over any declaration, as browsers do.
  if (body.starts_with("\xEF\xBB\xBF")) return utf8_lossy(body.substr(3));
  std::string cs = text::lower_ascii(charset);
  if (cs.empty() || cs == "utf-8" || cs == "utf8" || cs == "unicode-1-1-utf-8") return utf8_lossy(body);
  // Web pages labelled latin-1 or ASCII are windows-1252 in practice (the WHATWG mapping).
  if (cs == "iso-8859-1" || cs == "iso8859-1" || cs == "latin1" || cs == "l1" || cs == "us-ascii" || cs == "ascii" ||
      cs == "cp1252")
    cs = "windows-1252";
  iconv_t cd = iconv_open("UTF-8", cs.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return utf8_lossy(body);  // unknown label: read as UTF-8
  std::string out;
  out.reserve(body.size() * 2);
  char buf[4096];
  char* in = const_cast<char*>(body.data());
  size_t in_left = body.size();
  while (in_left > 0) {
    char* o = buf;
    size_t o_left = sizeof buf;
    size_t rc = iconv(cd, &in, &in_left, &o, &o_left);
    out.append(buf, static_cast<size_t>(o - buf));
    if (rc == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      // An unmapped or truncated byte becomes U+FFFD and decoding goes on after it.
      out += "\xEF\xBF\xBD";
      ++in;
      --in_left;
    }
  }
  iconv_close(cd);
  return out;
}

std::expected<HttpResponse, HttpError> host_http_get(std::string_view url, std::string_view user_agent,
                                                     int max_redirects) {
  static std::once_flag global_init;
  std::call_once(global_init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  CurlEasy curl;
  if (!curl.h) return std::unexpected(HttpError{HttpError::Client, "failed to initialise the HTTP client"});
  Body body;
  char error_text[CURL_ERROR_SIZE] = {0};
  std::string url_text(url), agent(user_agent);
  auto set_ok = [](CURLcode rc) { return rc == CURLE_OK; };
  bool ok = set_ok(curl_easy_setopt(curl.h, CURLOPT_URL, url_text.c_str())) &&
            set_ok(curl_easy_setopt(curl.h, CURLOPT_USERAGENT, agent.c_str())) &&
            // No redirect is followed when none is allowed: the caller sees the target and decides.
            set_ok(curl_easy_setopt(curl.h, CURLOPT_FOLLOWLOCATION, max_redirects > 0 ? 1L : 0L)) &&
            set_ok(curl_easy_setopt(curl.h, CURLOPT_MAXREDIRS, static_cast<long>(max_redirects))) &&
            set_ok(curl_easy_setopt(curl.h, CURLOPT_PROTOCOLS_STR, "http,https")) &&
            set_ok(curl_easy_setopt(curl.h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https")) &&
            set_ok(curl_easy_setopt(curl.h, CURLOPT_ACCEPT_ENCODING, "")) &&
            set_ok(curl_easy_setopt(curl.h, CURLOPT_NOSIGNAL, 1L)) &&
            set_ok(curl_easy_setopt(curl.h, CURLOPT_CONNECTTIMEOUT, 30L)) &&
            // A stalled transfer (under 1 byte/s for a minute) is abandoned rather than left hanging.
            set_ok(curl_easy_setopt(curl.h, CURLOPT_LOW_SPEED_LIMIT, 1L)) &&
            set_ok(curl_easy_setopt(curl.h, CURLOPT_LOW_SPEED_TIME, 60L)) &&
            set_ok(curl_easy_setopt(curl.h, CURLOPT_ERRORBUFFER, error_text)) &&
            set_ok(curl_easy_setopt(curl.h, CURLOPT_WRITEFUNCTION, append_body)) &&
            set_ok(curl_easy_setopt(curl.h, CURLOPT_WRITEDATA, &body)) &&
            set_ok(curl_easy_setopt(curl.h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kHttpMaxBodyBytes))) &&
            set_ok(curl_easy_setopt(curl.h, CURLOPT_XFERINFOFUNCTION, watch_progress)) &&
            set_ok(curl_easy_setopt(curl.h, CURLOPT_XFERINFODATA, &body)) &&
            set_ok(curl_easy_setopt(curl.h, CURLOPT_NOPROGRESS, 0L));
  if (!ok) return std::unexpected(HttpError{HttpError::Client, "failed to configure the HTTP client"});

  CURLcode rc = curl_easy_perform(curl.h);
  long status = 0;
  curl_easy_getinfo(curl.h, CURLINFO_RESPONSE_CODE, &status);
  if (rc != CURLE_OK && (body.too_large || rc == CURLE_FILESIZE_EXCEEDED))
    return std::unexpected(HttpError{HttpError::Read, too_large_text()});
  if (rc != CURLE_OK) {
    std::string message = error_text[0] ? std::string(error_text) : std::string(curl_easy_strerror(rc));
    message = "error sending request for url (" + url_text + "): " + message;
    auto stage = status != 0 && is_read_failure(rc) ? HttpError::Read : HttpError::Network;
    return std::unexpected(HttpError{stage, std::move(message)});
  }
  char* content_type = nullptr;
  curl_easy_getinfo(curl.h, CURLINFO_CONTENT_TYPE, &content_type);
  std::string charset = content_type ? charset_of_content_type(content_type) : std::string();
  HttpResponse out{static_cast<int>(status), decode_to_utf8(body.bytes, charset), {}};
  if (max_redirects == 0) {
    char* target = nullptr;
    if (curl_easy_getinfo(curl.h, CURLINFO_REDIRECT_URL, &target) == CURLE_OK && target) out.location = target;
  }
  return out;
}

}  // namespace halvex::platform
