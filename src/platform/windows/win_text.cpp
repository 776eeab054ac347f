// Text conversions and error texts shared by the Windows pieces. The conversions reuse the
// platform's own decoders so that every platform replaces invalid text the same way.
#include <cstring>

#include "platform/windows/windows_services.h"

namespace halvex::platform::windows_impl {

std::wstring widen(std::string_view utf8) {
  auto bytes = utf16le_bytes(utf8, false);
  std::wstring out(bytes.size() / 2, L'\0');
  // Each pair of bytes is one little-endian UTF-16 unit.
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<wchar_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  return out;
}

std::string narrow(std::wstring_view w) {
  // Splits each unit into its low and high byte so the shared UTF-16LE decoder does the
  // conversion.
  std::vector<uint8_t> bytes(w.size() * 2);
  for (size_t i = 0; i < w.size(); ++i) {
    bytes[2 * i] = static_cast<uint8_t>(w[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<uint8_t>((w[i] >> 8) & 0xFF);
  }
  return utf16le_to_utf8(bytes.data(), bytes.size());
}

std::optional<std::string> narrow_strict(std::wstring_view w) {
  for (size_t i = 0; i < w.size(); ++i) {
    wchar_t c = w[i];
    // A high surrogate must be followed directly by a low one: D83D DE00 passes, while D83D
    // followed by 0041 returns nothing.
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= w.size() || w[i + 1] < 0xDC00 || w[i + 1] > 0xDFFF) return std::nullopt;
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return std::nullopt;
    }
  }
  return narrow(w);
}

namespace {
std::string format_message(DWORD flags, const void* source, DWORD code) {
  wchar_t* buf = nullptr;
  // The system allocates the buffer, which LocalFree releases once the text is copied.
  DWORD n = FormatMessageW(flags | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS, source, code,
                           MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
  if (n == 0 || !buf) return {};
  std::wstring text(buf, n);
  LocalFree(buf);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.pop_back();
  return narrow(text);
}
}  // namespace

std::string win_message(DWORD code) {
  std::string text = format_message(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, code);
  // Code 2 gives the system's text followed by " (os error 2)", and an unknown code gives "Unknown
  // error (os error 2)".
  if (text.empty()) text = "Unknown error";
  return text + " (os error " + std::to_string(code) + ")";
}

std::string module_message(const wchar_t* module, DWORD code) {
  // GetModuleHandleW only finds a module already loaded in this process; it does not load one.
  HMODULE h = GetModuleHandleW(module);
  if (!h) return {};
  return format_message(FORMAT_MESSAGE_FROM_HMODULE, h, code);
}

std::wstring quote_argument(std::wstring_view arg) {
  // Empty text is quoted as "" so it still counts as one argument.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) return std::wstring(arg);
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are literal unless they precede a quote: then each must be doubled.
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, L'\\');  // the closing quote follows
  out.push_back(L'"');
  return out;
}

}  // namespace halvex::platform::windows_impl
