/*
 * Checks the conversion from UTF-8 to code page 437 and the character lookups for the way back.
 * Ill-formed input must give one question mark for each broken piece, and a result stops at 255
 * characters. The round trip over bytes 128 to 255 uses the same table in both directions, so it
 * finds duplicate entries but not wrong ones; the known bytes and the conversion cases check some
 * entries against fixed characters.
 */
#include "util/code_page_437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

namespace {

struct Utf8Case {
  const char* name;
  std::string_view utf8;
  std::string_view cp437;
};

TEST(Cp437FromUtf8Test, CharactersAndIllFormedSubparts) {
  // Each ill-formed case gives as many "?" as Python's decoder gives U+FFFD.
  const Utf8Case cases[] = {
      {"ASCII stays", "Night Owl BBS ~{}", "Night Owl BBS ~{}"},
      {"control bytes below 128 stay", "\x01\x1B\x7F", "\x01\x1B\x7F"},
      {"two-byte characters of the upper half", "Caf\xC3\xA9 M\xC3\xBCnchen", "Caf\x82 M\x81nchen"},
      {"three-byte characters of the upper half", "\xE2\x82\xA7\xE2\x95\x94\xE2\x96\x88",
       "\x9E\xC9\xDB"},  // ₧ ╔ █
      {"no-break space is byte 255", "\xC2\xA0", "\xFF"},
      {"a character the code page lacks", "\xE2\x82\xAC 5", "? 5"},                          // €
      {"a glyph of a control byte is no character of the upper half", "\xE2\x98\xBA", "?"},  // ☺
      {"a four-byte character", "\xF0\x9F\x98\x80x", "?x"},
      {"Unicode's example of maximal subparts",
       "a\xF1\x80\x80\xE1\x80\xC2"
       "b\x80"
       "c\x80\xBF"
       "d",
       "a???b?c??d"},
      {"a surrogate", "\xED\xA0\x80", "???"},
      {"an overlong two-byte form", "\xC0\xAF", "??"},
      {"an overlong three-byte form", "\xE0\x80\xAF", "???"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "????"},
      {"a lead byte that leads nothing", "\xF5\x80", "??"},
      {"bytes that are never UTF-8", "\xFF\xFE", "??"},
      {"a sequence cut short at the end", "\xC3\xA9\xC3", "\x82?"},
      {"a sequence cut short by ASCII",
       "\xE2\x82"
       "A",
       "?A"},
      {"a four-byte sequence cut short", "\xF0\x9F\x98", "?"},
      {"empty", "", ""},
  };
  for (const Utf8Case& c : cases) {
    const ShortText text = Cp437FromUtf8(c.utf8);
    EXPECT_EQ(TextView(text), c.cp437) << c.name;
  }
}

TEST(Cp437FromUtf8Test, EveryByteOfTheUpperHalfComesBack) {
  for (int byte = 128; byte < 256; ++byte) {
    const Utf8Char utf8 = EncodeUtf8(kCp437Characters[byte]);
    const ShortText text = Cp437FromUtf8(std::string_view(utf8.bytes, utf8.length));
    ASSERT_EQ(text.length, 1) << byte;
    // A plain char may be signed, and byte 0x82 would then compare as -126 without the cast.
    EXPECT_EQ(static_cast<unsigned char>(text.chars[0]), byte);
  }
}

TEST(Cp437FromUtf8Test, KeepsTheFirst255Characters) {
  std::string name;
  // The limit counts converted characters, not input bytes: these 400 bytes become 200 characters,
  // and all are kept.
  for (int i = 0; i < 200; ++i) name += "\xC3\xA9";  // é, two bytes each
  const ShortText text = Cp437FromUtf8(name);
  EXPECT_EQ(TextView(text), std::string(200, '\x82'));
  std::string long_ascii(300, 'x');
  EXPECT_EQ(Cp437FromUtf8(long_ascii).length, 255);
}

// The length is passed on, so character 0 becomes a string of one byte and not an empty one.
std::string Utf8Of(char32_t character) {
  const Utf8Char utf8 = EncodeUtf8(character);
  return std::string(utf8.bytes, utf8.length);
}

TEST(Cp437CharacterTest, KnownBytesBecomeTheirCharacters) {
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
    // Built from the literal, the text of byte 0 would be empty, because its first byte already
    // ends a C string.
    const std::string text = c.byte == 0 ? std::string(1, '\0') : std::string(c.text);
    EXPECT_EQ(Utf8Of(Cp437TextCharacter(c.byte)), text) << int{c.byte};
    EXPECT_EQ(Utf8Of(Cp437ScreenCharacter(c.byte)), c.screen) << int{c.byte};
  }
}

// Every byte has a character of its own, so a converted text can be turned back.
TEST(Cp437CharacterTest, EveryByteHasADifferentCharacter) {
  std::set<char32_t> text;
  std::set<char32_t> screen;
  for (int byte = 0; byte < 256; ++byte) {
    text.insert(Cp437TextCharacter(static_cast<unsigned char>(byte)));
    screen.insert(Cp437ScreenCharacter(static_cast<unsigned char>(byte)));
  }
  EXPECT_EQ(text.size(), 256u);
  EXPECT_EQ(screen.size(), 255u);  // byte 0 and the space are both drawn blank
}

TEST(Cp437CharacterTest, EncodesOneToFourBytes) {
  EXPECT_EQ(Utf8Of(0x24), "$");
  EXPECT_EQ(Utf8Of(0xA2), "\xC2\xA2");
  // 0x7FF is the last code point that fits two bytes, as 0xFFFF below is the last for three, so a
  // length limit set one too low shows here.
  EXPECT_EQ(Utf8Of(0x7FF), "\xDF\xBF");
  EXPECT_EQ(Utf8Of(0x20AC), "\xE2\x82\xAC");
  EXPECT_EQ(Utf8Of(0xFFFF), "\xEF\xBF\xBF");
  EXPECT_EQ(Utf8Of(0x1F600), "\xF0\x9F\x98\x80");
}

}  // namespace
