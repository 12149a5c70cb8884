// The kernel of the width in use from calllog/scan/node_word.h, for a line the
// detail scan has not looked at.
#include "calllog/scan/first_place.h"

#include "calllog/scan/node_word.h"
#include "calllog/scan/vector_width.h"

namespace {

#if defined(CALLBAR_X86_VECTORS)
[[gnu::target("avx2")]] std::size_t FirstPlaceBy32(std::string_view line) {
  return FirstNodeWordBy32(line.data(), line.size());
}
#endif

}  // namespace

std::size_t FirstNodeWordPlace(std::string_view line) {
#if defined(CALLBAR_X86_VECTORS)
  if (VectorBytesInUse() >= 32) return FirstPlaceBy32(line);
  return FirstNodeWordBy16(line.data(), line.size());
#else
  return FirstNodeWordPlain(line.data(), line.size());
#endif
}
