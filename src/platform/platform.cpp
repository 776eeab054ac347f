/*
 * Shared helpers behind the platform interface: a WMI row lookup that cannot fail, the Windows
 * codes that mean not found, and conversion between UTF-8 and the little-endian UTF-16 bytes the
 * registry stores. reg_text and utf16le_to_utf8 both cut bytes into 16-bit units with units_of and
 * decode them with units_to_utf8. utf16le_bytes goes the other way, building the bytes of stored
 * string values.
 */
#include "platform/platform.h"

#include "lib/files.h"

namespace halvex::platform {

const WmiValue& WmiRow::get(std::string_view name) const {
  // One static absent value, so a missing name still returns a reference that stays valid after
  // the call.
  static const WmiValue absent;
  auto it = props.find(std::string(name));
  return it == props.end() ? absent : it->second;
}

bool is_not_found_code(uint32_t code) {
  return code == kErrorFileNotFound || code == kErrorPathNotFound || code == kErrorInvalidDrive ||
         code == kErrorBadNetpath || code == kErrorBadNetName;
}

namespace {
std::vector<uint16_t> units_of(const uint8_t* data, size_t bytes) {
  // An odd trailing byte is dropped: 3 bytes give one unit.
  std::vector<uint16_t> u(bytes / 2);
  for (size_t i = 0; i < u.size(); ++i) u[i] = static_cast<uint16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  return u;
}

std::string units_to_utf8(const std::vector<uint16_t>& u) {
  std::string out;
  out.reserve(u.size());
  for (size_t i = 0; i < u.size(); ++i) {
    uint32_t c = u[i];
    // A high surrogate followed by a low one joins into one code point. D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < u.size() && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
      halvex::append_utf8(out, 0x10000 + ((c - 0xD800) << 10) + (u[i + 1] - 0xDC00));
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      halvex::append_utf8(out, 0xFFFD);
    } else {
      halvex::append_utf8(out, c);
    }
  }
  return out;
}
}  // namespace

std::string utf16le_to_utf8(const uint8_t* data, size_t bytes) { return units_to_utf8(units_of(data, bytes)); }

std::vector<uint8_t> utf16le_bytes(std::string_view s, bool with_nul) {
  std::vector<uint8_t> out;
  out.reserve(s.size() * 2 + 2);
  auto push = [&](uint32_t u) {
    out.push_back(static_cast<uint8_t>(u & 0xFF));
    out.push_back(static_cast<uint8_t>(u >> 8));
  };
  const auto* b = reinterpret_cast<const unsigned char*>(s.data());
  size_t i = 0;
  while (i < s.size()) {
    uint32_t c = b[i], cp = 0xFFFD;
    // Sequence length from the lead byte. A stray continuation byte or an invalid lead gives 0.
    size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 1) {
      cp = c;
    } else if (len && i + len <= s.size()) {
      // Keeps the lead byte's payload bits. For C3 A9, 0xC3 & 0x1F = 3, then (3 << 6) | 0x29 =
      // 0xE9.
      cp = c & (0x7F >> len);
      for (size_t k = 1; k < len; ++k) {
        if ((b[i + k] & 0xC0) != 0x80) {
          cp = 0xFFFD;
          // A bad continuation byte ends the sequence before it, so that byte is read again as a
          // new lead.
          len = k;
          break;
        }
        cp = (cp << 6) | (b[i + k] & 0x3F);
      }
    } else {
      // An invalid lead, or a sequence that would run past the end, yields one U+FFFD and moves on
      // by one byte.
      len = 1;
    }
    i += len;
    // Code points above 0xFFFF are written as a surrogate pair.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      push(0xD800 + (cp >> 10));
      push(0xDC00 + (cp & 0x3FF));
    } else {
      push(cp);
    }
  }
  if (with_nul) push(0);
  return out;
}

std::optional<std::string> reg_text(const RegValue& v) {
  if (v.type != kRegSz && v.type != kRegExpandSz && v.type != kRegMultiSz) return std::nullopt;
  auto u = units_of(v.data.data(), v.data.size());
  while (!u.empty() && u.back() == 0) u.pop_back();
  if (v.type == kRegMultiSz)
    for (auto& c : u)
      if (c == 0) c = '\n';
  return units_to_utf8(u);
}

std::optional<uint32_t> reg_dword(const RegValue& v) {
  if (v.data.size() < 4) return std::nullopt;
  const auto& d = v.data;
  // Shorter data has already failed above, and bytes past the fourth are ignored.
  if (v.type == kRegDword) return d[0] | (d[1] << 8) | (d[2] << 16) | (static_cast<uint32_t>(d[3]) << 24);
  if (v.type == kRegDwordBigEndian) return d[3] | (d[2] << 8) | (d[1] << 16) | (static_cast<uint32_t>(d[0]) << 24);
  return std::nullopt;
}

}  // namespace halvex::platform
