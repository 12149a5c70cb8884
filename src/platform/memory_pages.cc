// Memory given back to the host with madvise: the pages stay mapped and come
// back as pages of zeros if they are touched again.
#include "platform/memory_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

void GiveBackPages(char* bytes, std::size_t size) {
  const long page_size = sysconf(_SC_PAGESIZE);
  if (page_size <= 0) return;
  const std::uintptr_t page = static_cast<std::uintptr_t>(page_size);
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(bytes);
  // The first page that begins within the bytes, and the end of the last that ends within them.
  const std::uintptr_t from = (start + page - 1) / page * page;
  const std::uintptr_t to = (start + size) / page * page;
  if (to <= from) return;
  // A refusal costs the run nothing but the memory: the bytes are not needed.
  madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}
