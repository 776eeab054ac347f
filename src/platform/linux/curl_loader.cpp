// The few libcurl functions the program calls, forwarded to libcurl loaded on first use. libcurl
// with its TLS, HTTP/2, IDN, LDAP and Kerberos libraries is some thirty shared libraries and
// several MiB mapped at every start; only fetching pages needs it, so the command line does not
// pay for it. Where the library is missing, requests fail with curl's own "failed to initialise".
// Plain declarations: the type-checking macros would rename the functions defined here.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>

namespace {

struct CurlApi {
  decltype(&curl_global_init) global_init = nullptr;
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_perform) easy_perform = nullptr;
  decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&curl_easy_strerror) easy_strerror = nullptr;
};

template <class F>
bool bind(void* lib, const char* name, F& fn) {
  fn = reinterpret_cast<F>(::dlsym(lib, name));
  return fn != nullptr;
}

// Null when the library cannot be loaded or lacks a function; loaded once, kept for the process.
const CurlApi* api() {
  static const CurlApi* loaded = []() -> const CurlApi* {
    void* lib = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return nullptr;
    static CurlApi a;
    bool ok = bind(lib, "curl_global_init", a.global_init) && bind(lib, "curl_easy_init", a.easy_init) &&
              bind(lib, "curl_easy_cleanup", a.easy_cleanup) && bind(lib, "curl_easy_setopt", a.easy_setopt) &&
              bind(lib, "curl_easy_perform", a.easy_perform) && bind(lib, "curl_easy_getinfo", a.easy_getinfo) &&
              bind(lib, "curl_easy_strerror", a.easy_strerror);
    if (!ok) {
      ::dlclose(lib);
      return nullptr;
    }
    return &a;
  }();
  return loaded;
}

}  // namespace

extern "C" {

CURLcode curl_global_init(long flags) {
  auto* a = api();
  return a ? a->global_init(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init() {
  auto* a = api();
  return a ? a->easy_init() : nullptr;
}

void curl_easy_cleanup(CURL* h) {
  if (auto* a = api()) a->easy_cleanup(h);
}

// The argument's type follows from the option's number range, as libcurl itself reads it.
CURLcode curl_easy_setopt(CURL* h, CURLoption option, ...) {
  auto* a = api();
  if (!a) return CURLE_FAILED_INIT;
  va_list ap;
  va_start(ap, option);
  CURLcode rc;
  if (option < CURLOPTTYPE_OBJECTPOINT) {
    rc = a->easy_setopt(h, option, va_arg(ap, long));
  } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
    rc = a->easy_setopt(h, option, va_arg(ap, void*));
  } else if (option < CURLOPTTYPE_OFF_T) {
    rc = a->easy_setopt(h, option, va_arg(ap, void (*)()));
  } else if (option < CURLOPTTYPE_BLOB) {
    rc = a->easy_setopt(h, option, va_arg(ap, curl_off_t));
  } else {
    rc = a->easy_setopt(h, option, va_arg(ap, void*));
  }
  va_end(ap);
  return rc;
}

CURLcode curl_easy_perform(CURL* h) {
  auto* a = api();
  return a ? a->easy_perform(h) : CURLE_FAILED_INIT;
}

// Every piece of information is answered through a pointer.
CURLcode curl_easy_getinfo(CURL* h, CURLINFO info, ...) {
  auto* a = api();
  if (!a) return CURLE_FAILED_INIT;
  va_list ap;
  va_start(ap, info);
  void* out = va_arg(ap, void*);
  va_end(ap);
  return a->easy_getinfo(h, info, out);
}

const char* curl_easy_strerror(CURLcode rc) {
  auto* a = api();
  return a ? a->easy_strerror(rc) : "the HTTP client library (libcurl.so.4) is not installed";
}

}  // extern "C"
