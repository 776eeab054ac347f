// A Linux machine describes itself by its distribution and kernel, not as Windows.
#include <gtest/gtest.h>
#include <sys/utsname.h>

#include "common/test_support.h"
#include "platform/linux/cpu_sources.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/linux_services.h"

namespace halvex::platform::linux_impl {
namespace {

// Each case feeds os-release text through parse_os_release and identity_from with the same kernel
// and architecture. The cases cover: VERSION preferred over VERSION_ID, then VERSION_ID, then
// BUILD_ID; quotes and backslash escapes removed; comment lines, blank lines and CR dropped; and
// empty input giving the defaults.
TEST(OsRelease, FieldsAndWhatTheyBecome) {
  struct Case {
    const char* what;
    const char* text;
    const char* name;
    const char* version;
  };
  const Case cases[] = {
      {"double quotes",
       "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n"
       "VERSION=\"12 (bookworm)\"\nID=debian\n",
       "Debian GNU/Linux", "12 (bookworm)"},
      {"no VERSION: the id", "NAME=Fedora Linux\nVERSION_ID=40\n", "Fedora Linux", "40"},
      {"rolling: the build", "NAME='Arch Linux'\nBUILD_ID=rolling\n", "Arch Linux", "rolling"},
      {"escapes, comments, CR LF", "# comment\r\nNAME=\"My \\\"Own\\\" Linux\"\r\n\r\nVERSION=\"1\"\r\n",
       "My \"Own\" Linux", "1"},
      {"empty file: the format's defaults", "", "Linux", "Unknown"},
  };
  for (const auto& c : cases) {
    auto id = identity_from(parse_os_release(c.text), "6.1.0-18-amd64", "x86_64");
    EXPECT_EQ(id.name, c.name) << c.what;
    EXPECT_EQ(id.version, c.version) << c.what;
    // The kernel string passes through unchanged whatever the file says.
    EXPECT_EQ(id.kernel, "6.1.0-18-amd64");
  }
}

TEST(OsRelease, SystemInfoReportsTheDistributionAndKernel) {
  test::TempDir root;
  // At first only /usr/lib/os-release exists, so it is the file that is read.
  test::write_text(root / "usr/lib/os-release", "NAME=\"Fallback Linux\"\nVERSION=\"7\"\n");
  set_fs_root_for_tests(root.str());
  LinuxPlatform platform;
  NullEmitter emitter;
  Context ctx(platform, emitter);
  auto from_usr_lib = dispatch(command_registry(), ctx, "get_system_info", Json::object());
  // Once /etc/os-release exists it takes precedence. The second dispatch reads the files again
  // instead of reusing the first answer.
  test::write_text(root / "etc/os-release", "NAME=\"Debian GNU/Linux\"\nVERSION=\"12 (bookworm)\"\n");
  auto from_etc = dispatch(command_registry(), ctx, "get_system_info", Json::object());
  // The root is reset before any ASSERT, so a failure cannot leave later tests reading from the
  // temporary directory.
  set_fs_root_for_tests("");
  ASSERT_TRUE(from_usr_lib && from_etc);

  utsname u{};
  ASSERT_EQ(::uname(&u), 0);
  EXPECT_EQ((*from_usr_lib)["os"]["name"], "Fallback Linux");
  Json expected = Json::object();
  expected["name"] = "Debian GNU/Linux";
  expected["version"] = "12 (bookworm)";
  // Architecture and kernel come from uname on the real machine, not from the fake tree.
  expected["arch"] = u.machine;
  expected["kernel"] = u.release;
  expected["windows_settings"] = false;
  EXPECT_EQ((*from_etc)["os"], expected);
}

}  // namespace
}  // namespace halvex::platform::linux_impl
