// The readers of powercfg and sc output.
#include <gtest/gtest.h>

#include "commands/optimizer/machine.h"
#include "lib/text.h"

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
      // Without the English caption: the first of the two current indexes that end the query, never
      // the range's minimum; a lone hex word is taken as it is.
      {"Minimum: 0x00000000\nMaximum: 0x00000064\nStep: 0x00000001\nAC: 0x00000032\nDC: 0x00000005\n", 50},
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

// `powercfg -query SCHEME_CURRENT SUB_PROCESSOR CPMINCORES` on Russian and German Windows, as the
// tools print it: in the console's OEM code page.
constexpr std::string_view kRussianCp866Query =
    "GUID \xe1\xe5\xa5\xac\xeb \xaf\xa8\xe2\xa0\xad\xa8\xef: 381b4222-f694-41f0-9685-ff5bb260df2e  "
    "(\x91\xa1\xa0\xab\xa0\xad\xe1\xa8\xe0\xae\xa2\xa0\xad\xad\xa0\xef)\r\n"
    "  GUID \xaf\xae\xa4\xa3\xe0\xe3\xaf\xaf\xeb: 54533251-82be-4824-96c1-47b60b740d00  "
    "(\x93\xaf\xe0\xa0\xa2\xab\xa5\xad\xa8\xa5 \xaf\xa8\xe2\xa0\xad\xa8\xa5\xac \xaf\xe0\xae\xe6\xa5\xe1\xe1\xae\xe0\xa0)\r\n"
    "    \x8f\xe1\xa5\xa2\xa4\xae\xad\xa8\xac GUID: SUB_PROCESSOR\r\n"
    "    GUID \xaf\xa0\xe0\xa0\xac\xa5\xe2\xe0\xa0 \xaf\xa8\xe2\xa0\xad\xa8\xef: 0cc5b647-c1df-4637-891a-dec35c318583  "
    "(\x8c\xa8\xad\xa8\xac\xa0\xab\xec\xad\xae\xa5 \xe7\xa8\xe1\xab\xae \xef\xa4\xa5\xe0)\r\n"
    "      \x8f\xe1\xa5\xa2\xa4\xae\xad\xa8\xac GUID: CPMINCORES\r\n"
    "      \x8c\xa8\xad\xa8\xac\xa0\xab\xec\xad\xae\xa5 \xa7\xad\xa0\xe7\xa5\xad\xa8\xa5: 0x00000000\r\n"
    "      \x8c\xa0\xaa\xe1\xa8\xac\xa0\xab\xec\xad\xae\xa5 \xa7\xad\xa0\xe7\xa5\xad\xa8\xa5: 0x00000064\r\n"
    "      \x98\xa0\xa3 \xe3\xa2\xa5\xab\xa8\xe7\xa5\xad\xa8\xef: 0x00000001\r\n"
    "      \x85\xa4\xa8\xad\xa8\xe6\xeb: %\r\n"
    "    \x92\xa5\xaa\xe3\xe9\xa8\xa9 \xa8\xad\xa4\xa5\xaa\xe1 \xae\xe2 \xe1\xa5\xe2\xa8: 0x0000000a\r\n"
    "    \x92\xa5\xaa\xe3\xe9\xa8\xa9 \xa8\xad\xa4\xa5\xaa\xe1 \xae\xe2 \xa1\xa0\xe2\xa0\xe0\xa5\xa8: 0x00000005\r\n";
constexpr std::string_view kGermanCp850Query =
    "GUID des Energieschemas: 381b4222-f694-41f0-9685-ff5bb260df2e  (Ausbalanciert)\r\n"
    "  GUID der Untergruppe: 54533251-82be-4824-96c1-47b60b740d00  (Prozessorenergieverwaltung)\r\n"
    "    GUID-Alias: SUB_PROCESSOR\r\n"
    "    GUID der Energieeinstellung: 0cc5b647-c1df-4637-891a-dec35c318583  (Mindestanzahl geparkter Kerne)\r\n"
    "      GUID-Alias: CPMINCORES\r\n"
    "      Minimale m\x94gliche Einstellung: 0x00000000\r\n"
    "      Maximale m\x94gliche Einstellung: 0x00000064\r\n"
    "      M\x94gliche Einstellungsschritte: 0x00000001\r\n"
    "      M\x94gliche Einstellungseinheiten: %\r\n"
    "    Index der aktuellen Wechselstromeinstellung: 0x0000000a\r\n"
    "    Index der aktuellen Gleichstromeinstellung: 0x00000005\r\n";

TEST(OptimizerReaders, LocalisedPowercfgReadsTheCurrentAcValue) {
  struct Case {
    std::string_view bytes;
    unsigned code_page;
    const char* caption;  // a line of the output as it should read once decoded
  } cases[] = {
      {kRussianCp866Query, 866, "Текущий индекс от сети: 0x0000000a"},
      {kGermanCp850Query, 850, "Minimale mögliche Einstellung: 0x00000000"},
  };
  for (const auto& c : cases) {
    auto text = text::decode_tool_output(c.bytes, c.code_page);
    EXPECT_NE(text.find(c.caption), std::string::npos) << text;
    EXPECT_EQ(parse_ac_index(text), 10u) << text;
    EXPECT_EQ(parse_current_ac_index(text), 10u) << text;
  }
}

TEST(OptimizerReaders, ToolOutputDecoding) {
  struct Case {
    std::string_view bytes;
    unsigned code_page;
    std::string text;
  } cases[] = {
      // `where cs2.exe` with a Cyrillic folder, printed in CP866.
      {"C:\\\x88\xa3\xe0\xeb\\Steam\\steamapps\\common\\cs2.exe\r\n", 866,
       "C:\\Игры\\Steam\\steamapps\\common\\cs2.exe\r\n"},
      // Valid UTF-8 (and so ASCII) is kept as it is, whatever the console's code page.
      {"C:\\Игры\\cs2.exe\r\n", 866, "C:\\Игры\\cs2.exe\r\n"},
      {"0x00000064\r\n", 850, "0x00000064\r\n"},
      // No code page to read it in: every undecodable byte becomes U+FFFD.
      {"C:\\\x88\xa3\xe0\xeb", 0, "C:\\\uFFFD\uFFFD\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) EXPECT_EQ(text::decode_tool_output(c.bytes, c.code_page), c.text) << c.bytes;
  EXPECT_EQ(text::decode_code_page("\x9a", 850), "Ü");
  EXPECT_EQ(text::decode_code_page("abc", 99999), std::nullopt);  // no such code page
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
