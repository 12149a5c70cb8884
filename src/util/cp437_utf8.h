// Code page 437 in Unicode, for the outputs that are read as UTF-8: the board's
// web page and the scripts' JSON.
#pragma once

#include <cstddef>

/// The character of `byte` as text: bytes 0 to 31 and 127 are the control
/// characters of the same number, as a converter of code page 437 gives them.
char32_t Cp437TextCharacter(unsigned char byte);

/// The character of `byte` as the screen draws it: the control bytes 1 to 31 as
/// their pictures (☺ ... ▼), byte 127 as ⌂, byte 0 as a space.
char32_t Cp437ScreenCharacter(unsigned char byte);

/// Writes the UTF-8 bytes of `character` (below U+10000) to `out`, which has room
/// for 3; the number written.
std::size_t EncodeUtf8(char32_t character, char* out);
