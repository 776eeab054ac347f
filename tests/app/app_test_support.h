#pragma once
// A simulated machine with one Steam install, CS2 in it and one player profile, and serve mode
// running on it.
#include <memory>
#include <thread>

#include "app/serve.h"
#include "common/test_support.h"
#include "platform/sim/sim_platform.h"

namespace halvex::test {

struct SteamFixture {
  TempDir dir;
  fs::path steam = dir / "Steam";
  fs::path game = steam / "steamapps" / "common" / "Counter-Strike Global Offensive";
  fs::path userdata_cfg = steam / "userdata" / "123456789" / "730" / "local" / "cfg";

  SteamFixture() {
    write_text(game / "game" / "bin" / "win64" / "cs2.exe", "");
    write_text(game / "game" / "csgo" / "cfg" / "config.cfg", "sensitivity \"1.5\"\n");
    write_text(userdata_cfg / "cs2_video.txt", "\"video.cfg\"\n{\n}\n");
    fs::create_directories(dir / "appdata");
  }

  Json machine() const {
    return Json{{"env", {{"APPDATA", (dir / "appdata").string()}}},
                {"registry",
                 {{"HKEY_LOCAL_MACHINE\\SOFTWARE\\Valve\\Steam", {{"InstallPath", {{"REG_SZ", steam.string()}}}}}}}};
  }
  fs::path machine_file() const {
    fs::path f = dir / "machine.json";
    write_text(f, machine().dump());
    return f;
  }
};

// Serve mode on the fixture's machine, on a free loopback port, for the length of one test.
class RunningServeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform = sim(fixture.machine());
    server = std::make_unique<ServeServer>(*platform);
    auto bound = server->bind(0);
    ASSERT_TRUE(bound) << bound.error();
    port = *bound;
    runner = std::thread([this] { server->run(); });
  }
  void TearDown() override {
    server->stop();
    runner.join();
  }

  SteamFixture fixture;
  std::unique_ptr<platform::SimPlatform> platform;
  std::unique_ptr<ServeServer> server;
  std::thread runner;
  int port = 0;
};

}  // namespace halvex::test
