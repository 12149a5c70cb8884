// The text of an ANSI file with its colour escapes taken out: what is left must be
// the report file, byte for byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

/// `ansi` without its escapes, each from ESC to the "m" that ends it.
inline std::string StripEscapes(std::string_view ansi) {
  std::string plain;
  for (std::size_t at = 0; at < ansi.size(); ++at) {
    if (ansi[at] == '\x1B') {
      at = ansi.find('m', at);
    } else {
      plain.push_back(ansi[at]);
    }
  }
  return plain;
}
