#pragma once
// Helpers for the Windows platform tests: telling Wine from Windows, and logging where Wine
// falls short so that the same test stays strict on Windows.
#include <windows.h>

#include <iostream>
#include <string>

#include "platform/windows/windows_platform.h"

namespace halvex::test {

inline bool under_wine() {
  static const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  return wine;
}

// True (after logging the gap) only under Wine; on Windows the caller's check stays a failure.
inline bool wine_gap(const std::string& what) {
  if (!under_wine()) return false;
  std::cout << "[ wine gap ] " << what << std::endl;
  return true;
}

inline std::wstring to_wide(std::string_view utf8) {
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
  return w;
}

inline std::string own_exe_path() {
  wchar_t buf[MAX_PATH * 4];
  DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH * 4);
  int len = WideCharToMultiByte(CP_UTF8, 0, buf, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(len), '\0');
  WideCharToMultiByte(CP_UTF8, 0, buf, static_cast<int>(n), s.data(), len, nullptr, nullptr);
  return s;
}

}  // namespace halvex::test
