#include <gtest/gtest.h>

#include "core/common/errors.h"
#include "core/pdf/fonts.h"
#include "core/pdf/styles.h"
#include "support/test_env.h"

namespace kalvoro::pdf {
namespace {

TEST(WinAnsi, MapsUtf8ToCodePage1252) {
  const std::pair<std::string, std::string> cases[] = {
      {"Plain ASCII & <tags>", "Plain ASCII & <tags>"},
      {"Jalan Raya \xC3\x98" "16 \xC3\xA9", "Jalan Raya \xD8" "16 \xE9"},  // Ø, é
      {"m\xC2\xB2 m\xC2\xB3", "m\xB2 m\xB3"},                               // ², ³
      {"\xE2\x82\xAC \xE2\x80\x93 \xE2\x80\x9C" "a\xE2\x80\x9D", "\x80 \x96 \x93" "a\x94"},  // € – “ ”
      {"\xC2\xA0", "\xA0"},                       // non-breaking space stays a glyph
      {"\xE4\xB8\xAD", "?"},                      // not in the code page
      {"a\xFF" "b", "a?b"},                       // broken UTF-8
      {"a\tb\nc\rd", "a b\ncd"},                  // tab to blank, line feed kept, CR dropped
  };
  for (const auto& [utf8, expected] : cases) EXPECT_EQ(to_win_ansi(utf8), expected) << utf8;
}

TEST(Fonts, StandardFontsNeedNoRegistration) {
  EXPECT_TRUE(is_standard_font("Helvetica"));
  EXPECT_TRUE(is_standard_font("Helvetica-Bold"));
  EXPECT_FALSE(is_standard_font("Calibri"));
  EXPECT_TRUE(is_font_registered("Helvetica-Bold"));
  EXPECT_FALSE(is_font_registered("NotAFont"));
}

TEST(Fonts, RegisteringABadFileFailsAndRegistersNothing) {
  auto dir = test::make_temp_dir("fonts");
  EXPECT_THROW(register_truetype_font("Missing", dir / "missing.ttf"), OperationError);
  test::write_file(dir / "broken.ttf", "this is not a font");
  EXPECT_THROW(register_truetype_font("Broken", dir / "broken.ttf"), OperationError);
  EXPECT_FALSE(is_font_registered("Missing"));
  EXPECT_FALSE(is_font_registered("Broken"));
  EXPECT_THROW(register_truetype_font("Helvetica", dir / "broken.ttf"), InvalidInputError);
}

// Files that crashed the PDF library before they were checked: a few bytes, a TrueType header
// whose table directory runs past the end, and a table that lies beyond the file.
TEST(Fonts, ShortAndCutOffFontFilesAreRefusedWithoutCrashing) {
  auto dir = test::make_temp_dir("fonts_cut");
  const std::string header("\x00\x01\x00\x00\x00\x02\x00\x20\x00\x01\x00\x00", 12);
  std::string table_beyond = std::string("\x00\x01\x00\x00\x00\x01\x00\x10\x00\x00\x00\x00", 12) +
                             std::string("head\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x36", 16);
  const std::vector<std::pair<std::string, std::string>> files = {
      {"ten.ttf", "0123456789"},
      {"header_only.ttf", header},
      {"table_beyond.ttf", table_beyond},
  };
  for (const auto& [name, bytes] : files) {
    test::write_file(dir / name, bytes);
    EXPECT_THROW(register_truetype_font("Cut", dir / name), OperationError) << name;
  }
  EXPECT_FALSE(is_font_registered("Cut"));
}

TEST(Colours, ReadHexWithOrWithoutHashAndAlpha) {
  EXPECT_EQ(Colour::from_hex("#FFFFFF"), Colour::white());
  EXPECT_EQ(Colour::from_hex("000000"), Colour::black());
  auto navy = Colour::from_hex("#203D67");
  EXPECT_DOUBLE_EQ(navy.red, 0x20 / 255.0);
  EXPECT_DOUBLE_EQ(navy.green, 0x3D / 255.0);
  EXPECT_DOUBLE_EQ(navy.blue, 0x67 / 255.0);
  EXPECT_EQ(Colour::from_hex("FF203D67"), navy);  // alpha byte dropped
  for (const char* bad : {"", "#12345", "GGGGGG", "#20 D67"}) {
    EXPECT_THROW(Colour::from_hex(bad), InvalidInputError) << bad;
  }
}

}  // namespace
}  // namespace kalvoro::pdf
