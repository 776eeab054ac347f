// Build-time tool: turns every file of a folder into a C++ source holding the asset table. Each
// file is stored as it is and, where it pays, also brotli- and gzip-compressed once here, so that
// neither the server nor the window compresses or inflates anything at run time.
// Usage: embed_assets OUT.cpp FOLDER built|fallback
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <brotli/encode.h>
#include <zlib.h>

namespace fs = std::filesystem;

namespace {

struct Kind {
  const char* ext;
  const char* mime;
  bool compressible;  // false for formats that are compressed already
};

constexpr Kind kKinds[] = {
    {".html", "text/html; charset=utf-8", true},
    {".js", "text/javascript; charset=utf-8", true},
    {".mjs", "text/javascript; charset=utf-8", true},
    {".css", "text/css; charset=utf-8", true},
    {".json", "application/json", true},
    {".map", "application/json", true},
    {".svg", "image/svg+xml", true},
    {".png", "image/png", false},
    {".jpg", "image/jpeg", false},
    {".jpeg", "image/jpeg", false},
    {".webp", "image/webp", false},
    {".avif", "image/avif", false},
    {".gif", "image/gif", false},
    {".ico", "image/x-icon", true},
    {".woff2", "font/woff2", false},
    {".woff", "font/woff", false},
    {".ttf", "font/ttf", true},
    {".otf", "font/otf", true},
    {".txt", "text/plain; charset=utf-8", true},
    {".wasm", "application/wasm", true},
    {".webmanifest", "application/manifest+json", true},
};

Kind kind_of(const fs::path& p) {
  // The interface build writes lower-case names; anything else is served as plain bytes.
  const std::string ext = p.extension().string();
  for (const auto& k : kKinds)
    if (ext == k.ext) return k;
  return {"", "application/octet-stream", false};
}

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string c_string(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::optional<std::string> brotli(const std::string& in) {
  std::string out(BrotliEncoderMaxCompressedSize(in.size()), '\0');
  size_t n = out.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, in.size(),
                             reinterpret_cast<const uint8_t*>(in.data()), &n, reinterpret_cast<uint8_t*>(out.data())))
    return std::nullopt;
  out.resize(n);
  return out;
}

std::optional<std::string> gzip(const std::string& in) {
  z_stream z{};
  // 15 window bits + 16: a gzip wrapper rather than zlib's own.
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) return std::nullopt;
  std::string out(deflateBound(&z, in.size()) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (rc != Z_STREAM_END) return std::nullopt;
  return out;
}

// FNV-1a: a content fingerprint for the validator, not a security measure.
uint64_t fingerprint(const std::string& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// Bundler output under assets/ carries a content hash in its name ("index-CIjvQbsp.js"): such a
// path never names other bytes, so browsers may keep it for good.
bool content_hashed(const std::string& url) {
  if (!url.starts_with("/assets/")) return false;
  // The bundler's hash is 8 characters of URL-safe base64 after a dash; it may hold dashes itself
  // ("index-D-ONW0fx"), so it is counted from the end.
  std::string stem = fs::path(url).stem().string();
  constexpr size_t kHash = 8;
  if (stem.size() < kHash + 2 || stem[stem.size() - kHash - 1] != '-') return false;
  return std::all_of(stem.end() - kHash, stem.end(),
                     [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-'; });
}

void write_array(std::ostringstream& src, const std::string& name, const std::string& bytes) {
  src << "const unsigned char " << name << "[] = {";
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i % 24 == 0) src << "\n";
    src << static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << ',';
  }
  if (bytes.empty()) src << "0";
  src << "};\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: embed_assets OUT.cpp FOLDER built|fallback\n";
    return 2;
  }
  fs::path out_path = argv[1], root = argv[2];
  bool built = std::string(argv[3]) == "built";

  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());

  std::ostringstream src;
  src << "// Generated by embed_assets from " << root.generic_string() << "; do not edit.\n"
      << "#include \"app/assets.h\"\n\nnamespace halvex::assets {\nnamespace {\n";
  std::ostringstream rows;
  size_t index = 0;
  for (const auto& f : files) {
    std::string bytes = read_all(f);
    Kind kind = kind_of(f);
    std::string url = "/" + fs::relative(f, root).generic_string();
    std::string id = "d" + std::to_string(index);
    write_array(src, id, bytes);
    // A compressed form is kept only where it is smaller than the file itself.
    auto variant = [&](const char* suffix, std::optional<std::string> packed) {
      if (!kind.compressible || !packed || packed->size() >= bytes.size()) return std::string("{nullptr, 0}");
      write_array(src, id + suffix, *packed);
      return "{" + id + suffix + ", sizeof " + id + suffix + "}";
    };
    std::string br = variant("br", kind.compressible ? brotli(bytes) : std::nullopt);
    std::string gz = variant("gz", kind.compressible ? gzip(bytes) : std::nullopt);
    char tag[17];
    std::snprintf(tag, sizeof tag, "%016llx", static_cast<unsigned long long>(fingerprint(bytes)));
    rows << "    {" << c_string(url) << ", " << c_string(kind.mime) << ", " << c_string(tag) << ", "
         << (content_hashed(url) ? "true" : "false") << ", {" << id << ", " << bytes.size() << "}, " << gz << ", " << br
         << "},\n";
    ++index;
  }
  src << "const Entry kEntries[] = {\n" << rows.str();
  if (files.empty()) src << "    {\"\", \"\", \"\", false, {nullptr, 0}, {nullptr, 0}, {nullptr, 0}},\n";
  src << "};\n}  // namespace\n\n"
      << "std::span<const Entry> table() { return {kEntries, " << files.size() << "}; }\n"
      << "bool interface_built() { return " << (built ? "true" : "false") << "; }\n\n"
      << "}  // namespace halvex::assets\n";

  // Rewrite only on change, so an unchanged interface does not recompile the table.
  std::string text = src.str();
  if (fs::exists(out_path) && read_all(out_path) == text) return 0;
  fs::create_directories(out_path.parent_path());
  std::ofstream(out_path, std::ios::binary) << text;
  return 0;
}
