// The command registry against its two peers: the interface's client and the command line.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "common/test_support.h"
#include "lib/dispatcher.h"

namespace halvex {
namespace {

std::vector<std::string> client_command_names() {
  std::ifstream in(std::string(HALVEX_SOURCE_DIR) + "/ui/src/lib/client.ts");
  std::stringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  // Every command the client sends: call<T>("name", …) and tweak("name").
  std::regex call(R"((?:call<[^(]*>|tweak)\("([a-z0-9_]+)\")");
  std::vector<std::string> names;
  for (auto it = std::sregex_iterator(s.begin(), s.end(), call); it != std::sregex_iterator(); ++it)
    names.push_back((*it)[1]);
  return names;
}

TEST(CommandRegistry, HoldsEachOfTheFortySixCommandsOnce) {
  auto names = command_registry().names();
  EXPECT_EQ(names.size(), 46u);
  // A set as large as the list proves that no name is registered twice.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
  EXPECT_EQ(names.front(), "get_system_info");
  EXPECT_EQ(names.back(), "stop_cs2_watcher");
}

TEST(CommandRegistry, ClientSendsExactlyTheRegisteredNames) {
  auto registered = command_registry().names();
  auto client = client_command_names();
  // Catches an unreadable or moved client file, which would otherwise show up only as a puzzling
  // set mismatch.
  ASSERT_FALSE(client.empty()) << "no command found in ui/src/lib/client.ts";
  // Compared as sets, so the client may send one command from several places, but every name must
  // appear on both sides.
  EXPECT_EQ(std::set<std::string>(client.begin(), client.end()),
            std::set<std::string>(registered.begin(), registered.end()));
}

TEST(CommandRegistry, CommandLineListsTheRegistryInOrder) {
  std::string expected;
  for (const auto& n : command_registry().names()) expected += n + "\n";
  EXPECT_EQ(test::run_halvex({"commands"}).out, expected);
}

}  // namespace
}  // namespace halvex
