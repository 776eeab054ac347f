/*
 * Built only on non-Windows hosts. These tests check that Windows registry paths for Steam are
 * answered, read-only, from Steam's files under a home directory passed in explicitly: the install
 * root for the LocalMachine key, and registry.vdf for CurrentUser keys. A last test checks that
 * host_run collects stdout, stderr and the exit code of a real child process.
 */
#ifndef _WIN32
#include "common/test_support.h"
#include "platform/host.h"
#include "platform/linux/linux_services.h"

namespace halvex::platform {
namespace {

TEST(LinuxRegistry, SteamRootAndRegistryVdfAreReadOnlyKeys) {
  test::TempDir home;
  // Only the steamapps directory is made. Its parent is what InstallPath must resolve to.
  fs::create_directories(home / ".local/share/Steam/steamapps");
  // The nesting of registry.vdf gives the key paths. HKCU then Software\Valve\Steam holds
  // "language", and Apps\730 holds "Cloud".
  test::write_text(home / ".steam/registry.vdf",
                   "\"Registry\"\n{\n\t\"HKCU\"\n\t{\n\t\t\"Software\"\n\t\t{\n\t\t\t\"Valve\"\n\t\t\t{\n"
                   "\t\t\t\t\"Steam\"\n\t\t\t\t{\n\t\t\t\t\t\"language\"\t\t\"english\"\n"
                   "\t\t\t\t\t\"Apps\"\n\t\t\t\t\t{\n\t\t\t\t\t\t\"730\"\n\t\t\t\t\t\t{\n"
                   "\t\t\t\t\t\t\t\"Cloud\"\t\t\"1\"\n\t\t\t\t\t\t}\n\t\t\t\t\t}\n\t\t\t\t}\n\t\t\t}\n\t\t}\n\t}\n}\n");
  auto home_text = std::optional<std::string>(home.str());

  auto steam = linux_impl::registry_open(Hive::LocalMachine, "SOFTWARE\\Valve\\Steam", RegAccess::Read, home_text);
  ASSERT_TRUE(steam);
  // The path is compared in canonical form, with symlinks and "." resolved.
  EXPECT_EQ(reg_text(*(*steam)->read("InstallPath")), fs::canonical(home / ".local/share/Steam").string());

  auto app =
      linux_impl::registry_open(Hive::CurrentUser, "Software\\Valve\\Steam\\Apps\\730", RegAccess::Read, home_text);
  ASSERT_TRUE(app);
  auto cloud = (*app)->read("Cloud");
  EXPECT_EQ(cloud->type, kRegDword);  // Steam keeps DWORDs as decimal text there
  EXPECT_EQ(reg_dword(*cloud), 1u);
  auto lang = linux_impl::registry_open(Hive::CurrentUser, "Software\\Valve\\Steam", RegAccess::Read, home_text);
  EXPECT_EQ(reg_text(*(*lang)->read("language")), "english");

  // Nothing on this machine can be changed through it.
  EXPECT_FALSE((*app)->set_dword("Cloud", 0));
  auto w = linux_impl::registry_open(Hive::CurrentUser, "Software\\Valve\\Steam", RegAccess::Write, home_text);
  ASSERT_FALSE(w);
  // The refusal is not a not-found code, so callers can tell "absent" from "not supported here".
  EXPECT_FALSE(is_not_found_code(w.error().code));
  EXPECT_NE(w.error().message.find("not available"), std::string::npos);

  // A home with no Steam install gives no Steam key at all.
  EXPECT_FALSE(linux_impl::registry_open(Hive::LocalMachine, "SOFTWARE\\Valve\\Steam", RegAccess::Read,
                                         std::optional<std::string>((home / "empty").string())));
}

// 20000 lines on each stream, interleaved. The exit status 3 must come back as the exit code.
TEST(LinuxProcesses, CapturesBothStreamsAndExitCode) {
  // Enough output on both streams to fill a pipe if they were read one after the other.
  auto r =
      host_run("sh", {"-c", "i=0; while [ $i -lt 20000 ]; do echo out$i; echo err$i >&2; i=$((i+1)); done; exit 3"});
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->exit_code, 3);
  EXPECT_NE(r->out.find("out19999\n"), std::string::npos);
  EXPECT_NE(r->err.find("err19999\n"), std::string::npos);
  // A program that does not exist fails as a Result error, not as an exit code.
  EXPECT_FALSE(host_run("halvex-no-such-program", {}));
}

}  // namespace
}  // namespace halvex::platform
#endif
