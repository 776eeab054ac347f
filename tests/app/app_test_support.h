#pragma once
// A simulated machine with one Steam install, CS2 in it and one player profile.
#include "common/test_support.h"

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

}  // namespace halvex::test
