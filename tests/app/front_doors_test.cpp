// The command line (serve mode included) starts without the window's libraries; those live in the
// program it hands the window to (its arguments reach it: see desktop_test.cpp).
#include <cstdio>
#include <filesystem>
#include <string>

#include "common/test_support.h"

namespace halvex::test {
namespace {

// The shared libraries the dynamic loader maps for a program, as ldd lists them.
std::string libraries_of(const std::string& program) {
  std::string out;
  FILE* p = ::popen(("ldd '" + program + "' 2>&1").c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

constexpr const char* kWindowLibraries[] = {"libgtk", "libgdk", "libwebkit", "libjavascriptcoregtk", "libsoup-3"};

TEST(FrontDoors, TheCommandLineLoadsNoWindowLibrary) {
  std::string libs = libraries_of(HALVEX_BINARY);
  ASSERT_NE(libs.find("libc.so"), std::string::npos) << libs;  // ldd did list something
  for (const char* lib : kWindowLibraries) EXPECT_EQ(libs.find(lib), std::string::npos) << lib << " in\n" << libs;

  std::string window_program = std::string(HALVEX_BINARY) + "-window";
  if (!std::filesystem::exists(window_program)) GTEST_SKIP() << "built without WebKitGTK: no window program";
  std::string window = libraries_of(window_program);
  EXPECT_NE(window.find("libwebkitgtk"), std::string::npos) << window;
}

}  // namespace
}  // namespace halvex::test
