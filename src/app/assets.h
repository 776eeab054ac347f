#pragma once
// The interface files, compiled into the program and keyed by their URL path. Serve mode and the
// desktop window answer every page request from this table; compressed forms are made at build
// time, so nothing is compressed or inflated while serving.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace halvex::assets {

struct Bytes {
  const unsigned char* data;
  size_t size;  // 0 with data null: this form is not stored
  std::string_view view() const { return {reinterpret_cast<const char*>(data), size}; }
};

// One row of the generated table.
struct Entry {
  const char* path;  // "/index.html", "/assets/index-….js"
  const char* mime;
  const char* fingerprint;  // 16 hex digits of the content, the base of its validators
  bool immutable;           // a content-hashed name: these bytes are the only ones it will ever name
  Bytes identity;
  Bytes gzip;
  Bytes brotli;
};

// The generated table (see cmake/app.cmake) and whether it holds a real interface build or only
// the page that says the interface was not built.
std::span<const Entry> table();
bool interface_built();

// The row for a request path ("/" means "/index.html"). A path without an extension that names no
// file is a route of the page and answers the page itself; any other miss answers null.
const Entry* find(std::string_view request_path);

enum class Coding { Identity, Gzip, Brotli };

// The stored form to send for an Accept-Encoding header (absent: empty), by its quality values;
// brotli before gzip before identity when the client likes them equally.
Coding choose_coding(std::string_view accept_encoding, const Entry& e);
Bytes bytes_of(const Entry& e, Coding c);
// "br", "gzip" or empty for identity.
std::string_view content_encoding(Coding c);
// The strong validator of one stored form: each form is its own representation.
std::string etag(const Entry& e, Coding c);
// Whether an If-None-Match header names the validator (weak comparison, "*" included).
bool etag_matches(std::string_view if_none_match, std::string_view tag);

}  // namespace halvex::assets
