/*
 * Converts in a single iconv call, into a buffer sized for the worst case and then cut to length.
 */
#include "support/cp437_text.h"

#include <gtest/gtest.h>
#include <iconv.h>

std::string Cp437ToUtf8(std::string_view bytes) {
  iconv_t converter = iconv_open("UTF-8", "CP437");
  EXPECT_NE(converter, reinterpret_cast<iconv_t>(-1));
  std::string in(bytes), out(bytes.size() * 4 + 4, '\0');
  char* from = in.data();
  char* to = out.data();
  std::size_t from_left = in.size(), to_left = out.size();
  EXPECT_NE(iconv(converter, &from, &from_left, &to, &to_left), static_cast<std::size_t>(-1));
  iconv_close(converter);
  // to_left counts the unused bytes: "AB" gets 12, uses 2, leaves 10.
  out.resize(out.size() - to_left);
  return out;
}
