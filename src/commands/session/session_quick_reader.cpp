// A session file read straight into the records, for the files our own save writes. Anything it
// does not handle exactly as the JSON library and the record decoders would (negative or 20-digit
// integers, duplicate keys, a missing or mistyped field, a byte sequence outside UTF-8, a
// byte-order mark, very deep nesting) makes it give up, and the caller reads the text again with
// the exact reader: so results and error texts cannot differ, only the time taken.
#include <charconv>
#include <cstring>

#include "commands/session/session_data.h"

namespace halvex::session {

namespace {

struct GiveUp {};

[[noreturn]] void give_up() { throw GiveUp{}; }

constexpr std::array<std::string_view, 17> kFrameKeys = {
    "timestamp_ms", "elapsed_ms",       "frame_time_ms", "cpu_pct",       "gpu_pct",        "ram_pct",
    "ram_used_mb",  "gpu_vram_used_mb", "cpu_temp",      "gpu_temp",      "disk_read_mbps", "disk_write_mbps",
    "nvme_temp",    "pagefile_mb",      "is_stutter",    "stutter_cause", "stutter_reason",
};
// Frame keys that may be absent: gpu_pct, gpu_vram_used_mb, cpu_temp, gpu_temp, nvme_temp, stutter_reason.
constexpr uint32_t kFrameOptional = (1u << 4) | (1u << 7) | (1u << 8) | (1u << 9) | (1u << 12) | (1u << 16);

constexpr std::array<std::string_view, 19> kInfoKeys = {
    "id",
    "started_at",
    "ended_at",
    "duration_ms",
    "frame_count",
    "stutter_count",
    "micro_stutter_count",
    "avg_cpu_pct",
    "avg_gpu_pct",
    "max_cpu_pct",
    "max_gpu_pct",
    "peak_ram_mb",
    "avg_frame_ms",
    "p99_frame_ms",
    "jitter_ms",
    "max_frame_ms",
    "stutter_causes",
    "peak_disk_read_mbps",
    "avg_nvme_temp",
};
constexpr uint32_t kInfoOptional = (1u << 2) | (1u << 18);  // ended_at, avg_nvme_temp

// Which of `keys` k is, trying `hint` (the one after the previous key) first; -1 for an unknown key.
template <size_t N>
int key_index(const std::array<std::string_view, N>& keys, std::string_view k, size_t hint) {
  if (hint < N && keys[hint] == k) return static_cast<int>(hint);
  for (size_t i = 0; i < N; ++i)
    if (keys[i] == k) return static_cast<int>(i);
  return -1;
}

class QuickReader {
 public:
  explicit QuickReader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  SessionData session() {
    // The library skips a byte-order mark; rare enough to leave to it.
    if (p_ != end_ && static_cast<unsigned char>(*p_) == 0xEF) give_up();
    SessionData d;
    bool info = false, frames = false;
    expect('{');
    if (peek() != '}') {
      for (;;) {
        std::string_view k = key();
        if (k == "info") {
          if (info) give_up();
          info = true;
          d.info = read_info();
        } else if (k == "frames") {
          if (frames) give_up();
          frames = true;
          read_frames(d);
        } else {
          skip_value(0);
        }
        if (!next_member()) break;
      }
    } else {
      ++p_;
    }
    skip_ws();
    if (p_ != end_ || !info || !frames) give_up();
    return d;
  }

 private:
  const char* p_;
  const char* end_;
  std::string scratch_;  // a string with escapes, decoded
  size_t reserve_ = 0;

  void skip_ws() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }
  char peek() {
    skip_ws();
    if (p_ == end_) give_up();
    return *p_;
  }
  void expect(char c) {
    if (peek() != c) give_up();
    ++p_;
  }
  // After a member: true at ',', false at the closing '}'.
  bool next_member() {
    char c = peek();
    ++p_;
    if (c == ',') return true;
    if (c == '}') return false;
    give_up();
  }
  bool next_element() {
    char c = peek();
    ++p_;
    if (c == ',') return true;
    if (c == ']') return false;
    give_up();
  }
  // A record's key: the expected one (the one after the previous key) is matched on the raw
  // bytes, since record keys are plain ASCII; any other is read and looked up. -1: not a field.
  template <size_t N>
  int field_key(const std::array<std::string_view, N>& keys, size_t hint) {
    if (peek() != '"') give_up();
    if (hint < N) {
      std::string_view k = keys[hint];
      if (static_cast<size_t>(end_ - p_) > k.size() + 1 && p_[k.size() + 1] == '"' && same(p_ + 1, k)) {
        p_ += k.size() + 2;
        expect(':');
        return static_cast<int>(hint);
      }
    }
    return key_index(keys, key(), hint);
  }

  // Short keys: a loop the compiler unrolls beats a call to memcmp.
  static bool same(const char* at, std::string_view k) {
    for (size_t i = 0; i < k.size(); ++i)
      if (at[i] != k[i]) return false;
    return true;
  }

  std::string_view key() {
    if (peek() != '"') give_up();
    std::string_view k = string();
    expect(':');
    return k;
  }

  // A string's text after its opening quote. Bytes are validated as UTF-8 with the library's
  // ranges (no overlong forms, no surrogates, nothing above U+10FFFF).
  std::string_view string() {
    ++p_;
    const char* start = p_;
    bool escaped = false;
    for (;;) {
      if (p_ == end_) give_up();
      auto c = static_cast<unsigned char>(*p_);
      if (c == '"') break;
      if (c < 0x20) give_up();
      if (c == '\\') {
        if (!escaped) scratch_.assign(start, p_);
        escaped = true;
        escape();
        continue;
      }
      const char* from = p_;
      if (c < 0x80) ++p_;
      else utf8();
      if (escaped) scratch_.append(from, p_);
    }
    std::string_view s = escaped ? std::string_view(scratch_) : std::string_view(start, p_);
    ++p_;
    return s;
  }

  void escape() {
    if (end_ - p_ < 2) give_up();
    char e = p_[1];
    char out;
    switch (e) {
      case '"': out = '"'; break;
      case '\\': out = '\\'; break;
      case '/': out = '/'; break;
      case 'b': out = '\b'; break;
      case 'f': out = '\f'; break;
      case 'n': out = '\n'; break;
      case 'r': out = '\r'; break;
      case 't': out = '\t'; break;
      case 'u': return unicode_escape();
      default: give_up();
    }
    scratch_.push_back(out);
    p_ += 2;
  }

  // \uXXXX, a surrogate pair as two of them, appended as UTF-8; a lone surrogate is an error.
  void unicode_escape() {
    uint32_t cp = hex4();
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') give_up();
      uint32_t low = hex4();
      if (low < 0xDC00 || low > 0xDFFF) give_up();
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
      give_up();
    }
    auto put = [&](uint32_t b) { scratch_.push_back(static_cast<char>(b)); };
    if (cp < 0x80) {
      put(cp);
    } else if (cp < 0x800) {
      put(0xC0 | (cp >> 6)), put(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      put(0xE0 | (cp >> 12)), put(0x80 | ((cp >> 6) & 0x3F)), put(0x80 | (cp & 0x3F));
    } else {
      put(0xF0 | (cp >> 18)), put(0x80 | ((cp >> 12) & 0x3F)), put(0x80 | ((cp >> 6) & 0x3F)), put(0x80 | (cp & 0x3F));
    }
  }

  // The four hex digits of the \u at p_, which is then past them.
  uint32_t hex4() {
    if (end_ - p_ < 6) give_up();
    uint32_t v = 0;
    for (int i = 2; i < 6; ++i) {
      char c = p_[i];
      uint32_t d;
      if (c >= '0' && c <= '9') d = static_cast<uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f') d = static_cast<uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') d = static_cast<uint32_t>(c - 'A' + 10);
      else give_up();
      v = v * 16 + d;
    }
    p_ += 6;
    return v;
  }

  void utf8() {
    auto at = [&](ptrdiff_t i) {
      if (end_ - p_ <= i) give_up();
      return static_cast<unsigned char>(p_[i]);
    };
    auto in = [](unsigned char c, unsigned lo, unsigned hi) { return c >= lo && c <= hi; };
    unsigned char c = at(0);
    int n;
    unsigned lo = 0x80, hi = 0xBF;  // the range of the second byte
    if (in(c, 0xC2, 0xDF)) n = 1;
    else if (c == 0xE0) n = 2, lo = 0xA0;
    else if (in(c, 0xE1, 0xEC) || c == 0xEE || c == 0xEF) n = 2;
    else if (c == 0xED) n = 2, hi = 0x9F;
    else if (c == 0xF0) n = 3, lo = 0x90;
    else if (in(c, 0xF1, 0xF3)) n = 3;
    else if (c == 0xF4) n = 3, hi = 0x8F;
    else give_up();
    if (!in(at(1), lo, hi)) give_up();
    for (int i = 2; i <= n; ++i)
      if (!in(at(i), 0x80, 0xBF)) give_up();
    p_ += n + 1;
  }

  struct Number {
    const char* begin;
    const char* end;
    bool negative = false;
    bool integer = true;  // no fraction, no exponent: the library reads it as an integer
    bool exponent = false;
    int digits = 0;         // of the integer and fraction parts
    int fraction = 0;       // digits after the point
    uint64_t mantissa = 0;  // those digits as one integer, when there are at most 19
  };

  // A number's text, checked against the JSON grammar, with its digits gathered on the way.
  Number number() {
    Number n{p_, nullptr};
    auto digit = [&] { return p_ != end_ && *p_ >= '0' && *p_ <= '9'; };
    auto take = [&] {
      if (++n.digits <= 19) n.mantissa = n.mantissa * 10 + static_cast<uint64_t>(*p_ - '0');
      ++p_;
    };
    if (p_ != end_ && *p_ == '-') n.negative = true, ++p_;
    if (!digit()) give_up();
    if (*p_ == '0') take();
    else
      while (digit()) take();
    if (p_ != end_ && *p_ == '.') {
      n.integer = false;
      ++p_;
      if (!digit()) give_up();
      while (digit()) take(), ++n.fraction;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      n.integer = false;
      n.exponent = true;
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (!digit()) give_up();
      while (digit()) ++p_;
    }
    n.end = p_;
    return n;
  }

  // A non-negative integer literal of up to 19 digits, which always fits; others are left alone.
  static uint64_t small_unsigned(const Number& n) {
    if (n.negative || !n.integer || n.digits > 19) give_up();
    return n.mantissa;
  }

  uint64_t u64() {
    if (peek() == '-' || (*p_ >= '0' && *p_ <= '9')) return small_unsigned(number());
    give_up();
  }

  // As the decoder does: the library's double (an unsigned integer converted, a float literal
  // correctly rounded), then narrowed to float.
  float f32() {
    char c = peek();
    if (c != '-' && !(c >= '0' && c <= '9')) give_up();
    Number n = number();
    if (n.integer) return static_cast<float>(static_cast<double>(small_unsigned(n)));
    // Up to 15 digits and no exponent, as our files write percentages and rates: the digits and
    // the power of ten are exact doubles, so their quotient is the correctly rounded value.
    static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (!n.exponent && n.digits <= 15) {
      double d = static_cast<double>(n.mantissa) / kPow10[n.fraction];
      return static_cast<float>(n.negative ? -d : d);
    }
    double d = 0;
    auto r = std::from_chars(n.begin, n.end, d);
    if (r.ec != std::errc() || r.ptr != n.end) give_up();
    return static_cast<float>(d);
  }

  bool null() {
    if (peek() != 'n') return false;
    literal("null");
    return true;
  }
  void literal(std::string_view word) {
    if (static_cast<size_t>(end_ - p_) < word.size() || std::memcmp(p_, word.data(), word.size()) != 0) give_up();
    p_ += word.size();
  }
  bool boolean() {
    char c = peek();
    if (c == 't') return literal("true"), true;
    if (c == 'f') return literal("false"), false;
    give_up();
  }
  std::string text() {
    if (peek() != '"') give_up();
    return std::string(string());
  }

  template <class T, class Read>
  std::optional<T> optional(Read read) {
    if (null()) return std::nullopt;
    return read();
  }

  // Any value, checked as the library would; deep nesting is left to the exact reader.
  void skip_value(int depth) {
    if (depth > 64) give_up();
    char c = peek();
    if (c == '{') {
      ++p_;
      if (peek() == '}') return void(++p_);
      do {
        key();
        skip_value(depth + 1);
      } while (next_member());
    } else if (c == '[') {
      ++p_;
      if (peek() == ']') return void(++p_);
      do skip_value(depth + 1);
      while (next_element());
    } else if (c == '"') {
      string();
    } else if (c == 't' || c == 'f') {
      boolean();
    } else if (c == 'n') {
      literal("null");
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      number();
    } else {
      give_up();
    }
  }

  // One record's members in any order: `field(k)` reads the value of the k-th expected key;
  // unknown keys are skipped; a repeated key, or a missing one not marked in `may_miss`, gives up.
  template <size_t N, class Field>
  void record(const std::array<std::string_view, N>& keys, uint32_t may_miss, Field&& field) {
    expect('{');
    uint32_t seen = 0;
    if (peek() == '}') {
      ++p_;
    } else {
      size_t hint = 0;
      do {
        int k = field_key(keys, hint);
        if (k < 0) {
          skip_value(0);
          continue;
        }
        if (seen & (1u << k)) give_up();
        seen |= 1u << k;
        hint = static_cast<size_t>(k) + 1;
        field(k);
      } while (next_member());
    }
    if ((seen | may_miss) != (1u << N) - 1) give_up();
  }

  SessionInfo read_info() {
    SessionInfo i;
    record(kInfoKeys, kInfoOptional, [&](int k) {
      switch (k) {
        case 0: i.id = text(); break;
        case 1: i.started_at = u64(); break;
        case 2: i.ended_at = optional<uint64_t>([&] { return u64(); }); break;
        case 3: i.duration_ms = u64(); break;
        case 4: i.frame_count = u64(); break;
        case 5: i.stutter_count = u64(); break;
        case 6: i.micro_stutter_count = u64(); break;
        case 7: i.avg_cpu_pct = f32(); break;
        case 8: i.avg_gpu_pct = f32(); break;
        case 9: i.max_cpu_pct = f32(); break;
        case 10: i.max_gpu_pct = f32(); break;
        case 11: i.peak_ram_mb = u64(); break;
        case 12: i.avg_frame_ms = f32(); break;
        case 13: i.p99_frame_ms = u64(); break;
        case 14: i.jitter_ms = f32(); break;
        case 15: i.max_frame_ms = u64(); break;
        case 16: i.stutter_causes = causes(); break;
        case 17: i.peak_disk_read_mbps = f32(); break;
        case 18: i.avg_nvme_temp = optional<float>([&] { return f32(); }); break;
      }
    });
    reserve_ = i.frame_count;
    return i;
  }

  std::map<std::string, uint64_t> causes() {
    std::map<std::string, uint64_t> out;
    expect('{');
    if (peek() == '}') return ++p_, out;
    do {
      std::string k(key());
      if (!out.emplace(std::move(k), u64()).second) give_up();
    } while (next_member());
    return out;
  }

  void read_frames(SessionData& d) {
    expect('[');
    // The summary's count, when it came first and is believable, sizes the list once.
    if (reserve_ <= static_cast<size_t>(end_ - p_) / 64) d.frames.reserve(reserve_);
    if (peek() == ']') return void(++p_);
    do d.frames.push_back(read_frame());
    while (next_element());
  }

  SessionFrame read_frame() {
    SessionFrame f;
    record(kFrameKeys, kFrameOptional, [&](int k) {
      switch (k) {
        case 0: f.timestamp_ms = u64(); break;
        case 1: f.elapsed_ms = u64(); break;
        case 2: f.frame_time_ms = u64(); break;
        case 3: f.cpu_pct = f32(); break;
        case 4: f.gpu_pct = optional<float>([&] { return f32(); }); break;
        case 5: f.ram_pct = f32(); break;
        case 6: f.ram_used_mb = u64(); break;
        case 7: f.gpu_vram_used_mb = optional<uint64_t>([&] { return u64(); }); break;
        case 8: f.cpu_temp = optional<float>([&] { return f32(); }); break;
        case 9: f.gpu_temp = optional<float>([&] { return f32(); }); break;
        case 10: f.disk_read_mbps = f32(); break;
        case 11: f.disk_write_mbps = f32(); break;
        case 12: f.nvme_temp = optional<float>([&] { return f32(); }); break;
        case 13: f.pagefile_mb = u64(); break;
        case 14: f.is_stutter = boolean(); break;
        case 15: {
          if (peek() != '"') give_up();
          auto c = cause_from_name(string());
          if (!c) give_up();
          f.stutter_cause = *c;
          break;
        }
        case 16: f.stutter_reason = optional<std::string>([&] { return text(); }); break;
      }
    });
    return f;
  }
};

}  // namespace

std::optional<SessionData> read_session_quick(std::string_view text) {
  try {
    return QuickReader(text).session();
  } catch (const GiveUp&) {
    return std::nullopt;
  }
}

}  // namespace halvex::session
