#include "util/cp437_utf8.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

std::string Utf8Of(char32_t character) {
  char out[3];
  return std::string(out, EncodeUtf8(character, out));
}

TEST(Cp437Utf8Test, KnownBytesBecomeTheirCharacters) {
  struct Case {
    unsigned char byte;
    const char* text;    // as text
    const char* screen;  // as the screen draws it
  } const cases[] = {
      {0x00, "\x00", " "}, {0x01, "\x01", "☺"}, {0x1B, "\x1B", "←"}, {0x41, "A", "A"},
      {0x7F, "\x7F", "⌂"}, {0x80, "Ç", "Ç"},    {0xB3, "│", "│"},    {0xC9, "╔", "╔"},
      {0xDB, "█", "█"},    {0xE1, "ß", "ß"},    {0xFE, "■", "■"},    {0xFF, "\u00A0", "\u00A0"},
  };
  for (const Case& c : cases) {
    const std::string text = c.byte == 0 ? std::string(1, '\0') : std::string(c.text);
    EXPECT_EQ(Utf8Of(Cp437TextCharacter(c.byte)), text) << int{c.byte};
    EXPECT_EQ(Utf8Of(Cp437ScreenCharacter(c.byte)), c.screen) << int{c.byte};
  }
}

// Every byte has a character of its own, so a converted text can be turned back.
TEST(Cp437Utf8Test, EveryByteHasADifferentCharacter) {
  std::set<char32_t> text;
  std::set<char32_t> screen;
  for (int byte = 0; byte < 256; ++byte) {
    text.insert(Cp437TextCharacter(static_cast<unsigned char>(byte)));
    screen.insert(Cp437ScreenCharacter(static_cast<unsigned char>(byte)));
  }
  EXPECT_EQ(text.size(), 256u);
  EXPECT_EQ(screen.size(), 255u);  // byte 0 and the space are both drawn blank
}

TEST(Cp437Utf8Test, EncodesOneToThreeBytes) {
  EXPECT_EQ(Utf8Of(0x24), "$");
  EXPECT_EQ(Utf8Of(0xA2), "\xC2\xA2");
  EXPECT_EQ(Utf8Of(0x7FF), "\xDF\xBF");
  EXPECT_EQ(Utf8Of(0x20AC), "\xE2\x82\xAC");
  EXPECT_EQ(Utf8Of(0xFFFF), "\xEF\xBF\xBF");
}

}  // namespace
