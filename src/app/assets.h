#pragma once
// The interface files, compiled into the program compressed and keyed by their URL path.
// Serve mode and the desktop window answer every page request from this table.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace halvex::assets {

// One row of the generated table.
struct Entry {
  const char* path;  // "/index.html", "/assets/index-….js"
  const char* mime;
  const unsigned char* data;  // zstd frame
  size_t compressed_size;
  size_t size;
};

// The generated table (see cmake/app.cmake) and whether it holds a real interface build or only
// the page that says the interface was not built.
std::span<const Entry> table();
bool interface_built();

struct Asset {
  std::string path;  // the table path that answered
  std::string_view mime;
  std::shared_ptr<const std::string> bytes;
};

// The file for a request path ("/" means "/index.html"). A path without an extension that names no
// file is a route of the page and answers the page itself; any other miss answers nothing.
std::optional<Asset> find(std::string_view request_path);

}  // namespace halvex::assets
