#include "app/assets.h"

#include <charconv>

namespace halvex::assets {

namespace {

const Entry* lookup(std::string_view path) {
  for (const auto& e : table())
    if (path == e.path) return &e;
  return nullptr;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
  return true;
}

// Calls fn(element) for every comma-separated element of a header value, trimmed.
template <class Fn>
void for_each_element(std::string_view list, Fn&& fn) {
  while (!list.empty()) {
    auto comma = list.find(',');
    auto item = trim(list.substr(0, comma));
    if (!item.empty()) fn(item);
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
}

// The q parameter of "coding;q=0.5"; 1 without one, 0 when it cannot be read.
double quality(std::string_view params) {
  while (!params.empty()) {
    auto semi = params.find(';');
    auto p = trim(params.substr(0, semi));
    if (p.size() >= 2 && (p[0] == 'q' || p[0] == 'Q') && p[1] == '=') {
      auto v = trim(p.substr(2));
      double q = 0;
      auto r = std::from_chars(v.data(), v.data() + v.size(), q);
      if (r.ec != std::errc() || r.ptr != v.data() + v.size() || q < 0 || q > 1) return 0;
      return q;
    }
    if (semi == std::string_view::npos) break;
    params.remove_prefix(semi + 1);
  }
  return 1;
}

}  // namespace

const Entry* find(std::string_view request_path) {
  std::string_view path = request_path.empty() || request_path == "/" ? "/index.html" : request_path;
  if (const Entry* e = lookup(path)) return e;
  // Client-side routes (/settings, /binds…) have no dot in their last segment.
  auto slash = path.rfind('/');
  if (path.find('.', slash == std::string_view::npos ? 0 : slash) != std::string_view::npos) return nullptr;
  return lookup("/index.html");
}

Coding choose_coding(std::string_view accept_encoding, const Entry& e) {
  // Unlisted: -1. Without the header only the file itself is sure to be understood.
  double br = -1, gz = -1, identity = -1, any = -1;
  for_each_element(accept_encoding, [&](std::string_view item) {
    auto semi = item.find(';');
    auto name = trim(item.substr(0, semi));
    double q = semi == std::string_view::npos ? 1 : quality(item.substr(semi + 1));
    if (iequals(name, "br")) br = q;
    else if (iequals(name, "gzip") || iequals(name, "x-gzip")) gz = q;
    else if (iequals(name, "identity")) identity = q;
    else if (name == "*") any = q;
  });
  auto resolve = [&](double q, double unlisted) { return q >= 0 ? q : any >= 0 ? any : unlisted; };
  double q_br = e.brotli.size ? resolve(br, 0) : 0;
  double q_gz = e.gzip.size ? resolve(gz, 0) : 0;
  // Unlisted, the file itself stays acceptable but comes after any coding the client names.
  double q_id = resolve(identity, 0.001);
  if (q_br > 0 && q_br >= q_gz && q_br >= q_id) return Coding::Brotli;
  if (q_gz > 0 && q_gz >= q_id) return Coding::Gzip;
  return Coding::Identity;  // also when nothing is acceptable: the plain file is the safest answer
}

Bytes bytes_of(const Entry& e, Coding c) {
  switch (c) {
    case Coding::Brotli: return e.brotli;
    case Coding::Gzip: return e.gzip;
    case Coding::Identity: break;
  }
  return e.identity;
}

std::string_view content_encoding(Coding c) {
  switch (c) {
    case Coding::Brotli: return "br";
    case Coding::Gzip: return "gzip";
    case Coding::Identity: break;
  }
  return {};
}

std::string etag(const Entry& e, Coding c) {
  std::string tag = "\"";
  tag += e.fingerprint;
  if (c == Coding::Brotli) tag += "-br";
  else if (c == Coding::Gzip) tag += "-gz";
  return tag + "\"";
}

bool etag_matches(std::string_view if_none_match, std::string_view tag) {
  bool hit = false;
  if (trim(if_none_match) == "*") return true;
  for_each_element(if_none_match, [&](std::string_view item) {
    if (item.starts_with("W/")) item.remove_prefix(2);
    if (item == tag) hit = true;
  });
  return hit;
}

}  // namespace halvex::assets
