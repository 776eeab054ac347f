// The readers of powercfg and sc output.
#include <gtest/gtest.h>

#include "commands/optimizer/machine.h"

namespace halvex::optimizer {
namespace {

TEST(OptimizerReaders, ActiveSchemeGuid) {
  struct Case {
    const char* output;
    std::optional<std::string> guid;
  } cases[] = {
      {"Power Scheme GUID: 381b4222-f694-41f0-9685-ff5bb260df2e  (Balanced)\r\n",
       "381b4222-f694-41f0-9685-ff5bb260df2e"},
      {"GUID схемы питания: 8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c  (Высокая производительность)\r\n",
       "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c"},
      {"Power Scheme GUID:e9a42b02-d5df-448d-aa00-03f14749eb61", "e9a42b02-d5df-448d-aa00-03f14749eb61"},
      // Only the piece up to the next colon counts.
      {"A: first: second", "first"},
      {"no colon at all", std::nullopt},
      {"Power Scheme GUID:   \r\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_active_scheme_guid(c.output), c.guid) << c.output;
}

constexpr const char* kCpMinCoresQuery =
    "Power Scheme GUID: 381b4222-f694-41f0-9685-ff5bb260df2e  (Balanced)\r\n"
    "  Subgroup GUID: 54533251-82be-4824-96c1-47b60b740d00  (Processor power management)\r\n"
    "    GUID Alias: SUB_PROCESSOR\r\n"
    "    Power Setting GUID: 0cc5b647-c1df-4637-891a-dec35c318583  (Processor performance core parking min cores)\r\n"
    "      GUID Alias: CPMINCORES\r\n"
    "      Minimum Possible Setting: 0x00000000\r\n"
    "      Maximum Possible Setting: 0x00000064\r\n"
    "      Possible Settings increment: 0x00000001\r\n"
    "      Possible Settings units: %\r\n"
    "    Current AC Power Setting Index: 0x0000000a\r\n"
    "    Current DC Power Setting Index: 0x00000005\r\n";

TEST(OptimizerReaders, CurrentAcIndex) {
  struct Case {
    const char* output;
    std::optional<uint32_t> value;
  } cases[] = {
      // The range lines come first in real output; the value in use is the AC index.
      {kCpMinCoresQuery, 10},
      {"Current AC Power Setting Index: 0x00000064\nCurrent DC Power Setting Index: 0x00000000\n", 100},
      // Without the English caption the first line holding a hex word gives the value.
      {"Index der aktuellen Wechselstromeinstellung: 0x00000032\n", 50},
      {"junk 0xZZ\n  value: 0x+1F  \n", 31},
      {"first: 0x 12 34\n", 0x12},
      {"too big: 0x100000000\nnext: 0xFFFFFFFF\n", 0xFFFFFFFFu},
      {"lone sign: 0x+\nnothing here\n", std::nullopt},
      {"Current AC Power Setting Index: 000\nPossible Setting Index: 001\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_ac_index(c.output), c.value) << c.output;
}

TEST(OptimizerReaders, ServiceStartType) {
  struct Case {
    const char* output;
    std::optional<std::string> type;
  } cases[] = {
      {"SERVICE_NAME: SysMain\r\n        TYPE               : 20  WIN32_SHARE_PROCESS\r\n"
       "        START_TYPE         : 4   DISABLED\r\n        ERROR_CONTROL      : 1   NORMAL\r\n",
       "disabled"},
      {"        START_TYPE         : 2   AUTO_START  (DELAYED)\r\n", "auto"},
      {"        START_TYPE         : 3   DEMAND_START\r\n", "demand"},
      {"START_TYPE : 0 BOOT_START", "boot"},
      {"START_TYPE : 1 SYSTEM_START", "system"},
      // A START_TYPE line without a known word is passed over; the caption itself is case-sensitive.
      {"START_TYPE : 9 ODD\nSTART_TYPE : 3 DEMAND_START\n", "demand"},
      {"start_type : 4 DISABLED\n", std::nullopt},
      {"[SC] OpenService FAILED 1060:\r\n\r\nThe specified service does not exist as an installed service.\r\n",
       std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_start_type(c.output), c.type) << c.output;
}

}  // namespace
}  // namespace halvex::optimizer
