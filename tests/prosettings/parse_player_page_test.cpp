/*
 * Tests parse_player_page, which turns a page body into ProPlayerSettings, together with the
 * parse_f32 and parse_u32 helpers it uses. Pages are built from data-field rows. The tests cover
 * the 512-byte window in which a row's cell is looked for, the mapping of text values to numbers,
 * flags and tables, and how the player name, team and crosshair share code are found. parse passes
 * a fixed source_url so that it can be checked.
 */
#include <gtest/gtest.h>

#include "commands/prosettings/pro_player.h"

namespace halvex::prosettings {
namespace {

// The marker sits in a table row with a th before the td, as on the site.
std::string row(const std::string& field, const std::string& cell) {
  return "<tr data-field=\"" + field + "\"><th>" + field + "</th><td>" + cell + "</td></tr>\n";
}

ProPlayerSettings parse(const std::string& body) { return parse_player_page(body, "https://example/players/p/"); }

// The raw text is kept for each key at its first occurrence. Tags are stripped and whitespace is
// trimmed, but entities are not decoded. Cells that are empty after trimming and rows with an
// empty key are dropped. Text that does not convert leaves the typed field empty.
TEST(ParsePlayerPage, RawFieldsAndTypedValues) {
  std::string page =
      "<html><head><title>ZywOo CS2 Settings, Crosshair &amp; Config</title>\n"
      "<meta name=\"description\" content=\"Vitality player ZywOo\"></head><body><table>\n" +
      row("dpi", "<span class=\"v\"> 800 </span>") + row("sensitivity", "2.0") + row("sensitivity", "9") +
      row("edpi", "1600") + row("hz", "+1000") + row("zoom_sensitivity_ratio_mouse", "1.0") +
      row("windows_sensitivity", "6") + row("cl_crosshairstyle", "Classic Static") + row("cl_crosshaircolor", "Cyan") +
      row("cl_crosshairdot", "No") + row("cl_crosshair_drawoutline", "Enabled") + row("cl_crosshair_t", "maybe") +
      row("cl_crosshairsize", "1.5") + row("cl_crosshairgap", "-3") + row("cl_crosshairthickness", ".5") +
      row("cl_crosshaircolor_r", "255") + row("cl_crosshairalpha", "4294967296") + row("cl_fixedcrosshairgap", "1e3") +
      row("resolution", "1920 x 1080") + row("aspect_ratio", "16:9") + row("display_mode", "Fullscreen") +
      row("viewmodel_fov", "68") + row("viewmodel_offset_x", "2.5") + row("viewmodel_offset_y", "abc") +
      row("empty", "<span> </span>") + row("", "keyless") + row("note", "Tom &amp; Jerry <b>x</b>") +
      "<p>Code: CSGO-ABCDE-FGHIJ-KLMNO-PQRST-UVWXY\"</p></table></body></html>";
  auto s = parse(page);
  EXPECT_EQ(s.player_name, "ZywOo");
  EXPECT_EQ(s.team, "Vitality");
  EXPECT_EQ(s.source_url, "https://example/players/p/");
  EXPECT_EQ(s.raw_fields.at("dpi"), "800");
  // The later row value "9" is ignored.
  EXPECT_EQ(s.raw_fields.at("sensitivity"), "2.0");  // the first occurrence wins
  EXPECT_EQ(s.raw_fields.at("note"), "Tom &amp; Jerry x");
  EXPECT_FALSE(s.raw_fields.contains("empty"));
  EXPECT_FALSE(s.raw_fields.contains(""));
  EXPECT_EQ(s.dpi, 800u);
  EXPECT_EQ(s.sensitivity, 2.0f);
  EXPECT_EQ(s.edpi, 1600.0f);
  EXPECT_EQ(s.polling_rate, 1000u);
  EXPECT_EQ(s.zoom_sensitivity, 1.0f);
  EXPECT_EQ(s.windows_sensitivity, 6u);
  // Named styles map through a table; "Classic Static" is 4.
  EXPECT_EQ(s.crosshair_style, 4u);
  EXPECT_EQ(s.crosshair_color, 4u);
  EXPECT_EQ(s.crosshair_dot, false);
  EXPECT_EQ(s.crosshair_outline, true);
  // "maybe" is not a yes-word, so it gives false rather than no value.
  EXPECT_EQ(s.crosshair_t_style, false);
  // There is no row for it, so it stays empty.
  EXPECT_EQ(s.crosshair_use_alpha, std::nullopt);
  EXPECT_EQ(s.crosshair_size, 1.5f);
  EXPECT_EQ(s.crosshair_gap, -3.0f);
  EXPECT_EQ(s.crosshair_thickness, 0.5f);
  EXPECT_EQ(s.crosshair_color_r, 255u);
  EXPECT_EQ(s.crosshair_color_g, std::nullopt);
  // 4294967296 is 2^32, one past the uint32 maximum.
  EXPECT_EQ(s.crosshair_alpha, std::nullopt);  // beyond 32 bits
  EXPECT_EQ(s.fixed_crosshair_gap, 1000.0f);
  // "1920 x 1080" splits on the x, with spaces allowed around it.
  EXPECT_EQ(s.resolution_w, 1920u);
  EXPECT_EQ(s.resolution_h, 1080u);
  EXPECT_EQ(s.aspect_ratio, "16:9");
  EXPECT_EQ(s.display_mode, "Fullscreen");
  EXPECT_EQ(s.scaling_mode, std::nullopt);
  EXPECT_EQ(s.viewmodel_fov, 68.0f);
  EXPECT_EQ(s.viewmodel_offset_y, std::nullopt);
  // The share code ends at the quote that follows it.
  EXPECT_EQ(s.crosshair_share_code, "CSGO-ABCDE-FGHIJ-KLMNO-PQRST-UVWXY");

  auto j = s.to_json();
  EXPECT_EQ(j["dpi"], 800);
  EXPECT_EQ(j["crosshair_thickness"], 0.5);
  EXPECT_EQ(j["scaling_mode"], nullptr);
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  // to_json writes all 36 fields in a fixed order, with null for empty ones.
  ASSERT_EQ(keys.size(), 36u);
  EXPECT_EQ(keys.front(), "player_name");
  EXPECT_EQ(keys[4], "dpi");
  EXPECT_EQ(keys.back(), "viewmodel_offset_z");
}

TEST(ParsePlayerPage, CellWindowIs512BytesFromTheMarker) {
  // The marker `data-field="` starts at offset 4. The row head is 21 bytes, so a pad of p puts the
  // end of "<td>" 17 + p + 4 bytes from the marker: 512 when p is 491, and 513 when p is 492.
  auto padded = [](size_t pad) { return "<tr data-field=\"dpi\">" + std::string(pad, ' ') + "<td>400</td></tr>"; };
  // "<td>" must lie wholly within 512 bytes of the marker's first byte, which is 4 bytes into the row.
  EXPECT_EQ(parse(padded(491)).dpi, 400u);
  EXPECT_EQ(parse(padded(492)).dpi, std::nullopt);
  // A window that ends inside a multi-byte character is cut before it.
  EXPECT_EQ(parse("<tr data-field=\"dpi\"><td>7</td>" + std::string(484, ' ') + "\xD0\x96").dpi, 7u);
  // A key without its closing quote ends the scan; a cell without </td> is skipped.
  EXPECT_TRUE(parse("<tr data-field=\"dpi><td>800</td>").raw_fields.empty());
  // The first "</td>" after a's cell is the one closing b, so both keys are recorded.
  EXPECT_EQ(parse("<x data-field=\"a\"><td>1<x data-field=\"b\"><td>2</td>").raw_fields.size(), 2u);
  EXPECT_EQ(parse("<x data-field=\"a\"><td>unterminated").raw_fields.size(), 0u);
}

// Style and colour names match without regard to case, and a bare number is taken as it stands.
// Any "Custom (...)" colour maps to 5.
TEST(ParsePlayerPage, TablesAndConversions) {
  struct Style {
    const char* raw;
    uint32_t style;
  } styles[] = {{"Default", 0}, {"Default Static", 1}, {"CLASSIC", 2}, {"Classic Dynamic", 3},
                {"Legacy", 5},  {"Classic Static", 4}, {"4", 4}};
  for (auto s : styles) EXPECT_EQ(parse(row("cl_crosshairstyle", s.raw)).crosshair_style, s.style) << s.raw;
  struct Colour {
    const char* raw;
    uint32_t colour;
  } colours[] = {{"Red", 0}, {"green", 1}, {"Yellow", 2}, {"Blue", 3}, {"Cyan", 4}, {"Custom (50, 250, 84)", 5}};
  for (auto c : colours) EXPECT_EQ(parse(row("cl_crosshaircolor", c.raw)).crosshair_color, c.colour) << c.raw;
  for (const char* yes : {"Yes", "1", "TRUE", "enabled"})
    EXPECT_EQ(parse(row("cl_crosshairdot", yes)).crosshair_dot, true) << yes;

  struct Res {
    const char* raw;
    std::optional<uint32_t> w, h;
  } res[] = {{"1280x960", 1280, 960},
             {"1920 X 1080", 1920, 1080},
             {"1280\xC3\x97"
              "960",
              {},
              {}},
             {"native", {}, {}},
             {"1280x", 1280, {}},
             {"x960", {}, 960}};
  for (auto r : res) {
    auto s = parse(row("resolution", r.raw));
    EXPECT_EQ(s.resolution_w, r.w) << r.raw;
    EXPECT_EQ(s.resolution_h, r.h) << r.raw;
  }

  struct F {
    const char* text;
    std::optional<float> v;
  } floats[] = {{"1.25", 1.25f}, {"-4", -4.0f},   {"0.7", 0.7f}, {"+2", 2.0f}, {"5.", 5.0f},
                {"2E-1", 0.2f},  {"1e-60", 0.0f}, {"1e50", {}},  {"inf", {}},  {"NaN", {}},
                {"1,5", {}},     {".", {}},       {"1e", {}},    {"", {}},     {"- 1", {}}};
  for (auto f : floats) EXPECT_EQ(parse_f32(f.text), f.v) << f.text;
  struct U {
    const char* text;
    std::optional<uint32_t> v;
  } ints[] = {{"800", 800u}, {"+800", 800u}, {"4294967295", 4294967295u}, {"4294967296", {}}, {"-1", {}}, {"8 00", {}},
              {"+", {}},     {"1.0", {}}};
  for (auto u : ints) EXPECT_EQ(parse_u32(u.text), u.v) << u.text;
}

TEST(ParsePlayerPage, TitleTeamAndShareCode) {
  // The title must end in " CS2 Settings", matched without regard to case, and the name is
  // trimmed. Otherwise the name is "Unknown".
  EXPECT_EQ(parse("<title>Player CS2 Settings</title>").player_name, "Player");
  EXPECT_EQ(parse("<title> s1mple cs2 settings</title>").player_name, "s1mple");
  EXPECT_EQ(parse("<title>Just a page</title>").player_name, "Unknown");
  EXPECT_EQ(parse("no title CS2").player_name, "Unknown");
  // The name runs from "<title>" to the CS2 marker, even across "</title>".
  EXPECT_EQ(parse("<title>x</title> and later CS2").player_name, "x</title> and later");

  // The team is the word before " player" in the meta description, and a leading space gives none.
  // A team row overrides it.
  EXPECT_EQ(parse("<meta name=\"description\" content=\" NAVI player\">").team, "");
  EXPECT_EQ(parse("<meta name=\"description\" content=\"NAVI player\">").team, "NAVI");
  EXPECT_EQ(parse("<meta name=\"description\" content=\"NAVI\">").team, "");
  EXPECT_EQ(parse("<meta name=\"description\" content=\"NAVI player\">" + row("team", "FaZe Clan")).team, "FaZe Clan");

  // "CSGO-abc" is too short to count as a share code.
  EXPECT_EQ(parse("only CSGO-abc here").crosshair_share_code, std::nullopt);
  EXPECT_EQ(parse("CSGO-abcdef").crosshair_share_code, "CSGO-abcdef");  // 11 bytes
  // The code stops at a closing parenthesis, a no-break space or an apostrophe.
  EXPECT_EQ(parse("(CSGO-aaaaa-bbbbb)").crosshair_share_code, "CSGO-aaaaa-bbbbb");
  EXPECT_EQ(parse("CSGO-aaaaa-bbbbb\xC2\xA0next").crosshair_share_code, "CSGO-aaaaa-bbbbb");  // no-break space
  EXPECT_EQ(parse("CSGO-aaaaa-bbbbb'").crosshair_share_code, "CSGO-aaaaa-bbbbb");
}

}  // namespace
}  // namespace halvex::prosettings
