#include "app/assets.h"

#include <map>
#include <mutex>

#ifndef HALVEX_ASSETS_STORED
#include <zstd.h>
#endif

namespace halvex::assets {

namespace {

const Entry* lookup(std::string_view path) {
  for (const auto& e : table())
    if (path == e.path) return &e;
  return nullptr;
}

// Decompressed once per file and kept: the page asks for the same few files on every load.
std::shared_ptr<const std::string> inflate(const Entry& e) {
  static std::mutex mutex;
  static std::map<const Entry*, std::shared_ptr<const std::string>> cache;
  std::lock_guard lock(mutex);
  if (auto it = cache.find(&e); it != cache.end()) return it->second;
#ifdef HALVEX_ASSETS_STORED
  if (e.compressed_size != e.size) return nullptr;
  auto out = std::make_shared<std::string>(reinterpret_cast<const char*>(e.data), e.size);
#else
  auto out = std::make_shared<std::string>(e.size, '\0');
  size_t n = ZSTD_decompress(out->data(), out->size(), e.data, e.compressed_size);
  if (ZSTD_isError(n) || n != e.size) return nullptr;  // a damaged table: treat the file as missing
#endif
  cache.emplace(&e, out);
  return out;
}

}  // namespace

std::optional<Asset> find(std::string_view request_path) {
  std::string path(request_path.empty() || request_path == "/" ? "/index.html" : request_path);
  const Entry* e = lookup(path);
  if (!e) {
    // Client-side routes (/settings, /binds…) have no dot in their last segment.
    auto slash = path.rfind('/');
    if (path.find('.', slash == std::string::npos ? 0 : slash) != std::string::npos) return std::nullopt;
    e = lookup("/index.html");
    if (!e) return std::nullopt;
  }
  auto bytes = inflate(*e);
  if (!bytes) return std::nullopt;
  return Asset{e->path, e->mime, std::move(bytes)};
}

}  // namespace halvex::assets
