// The check of the fuzz targets: a broken invariant stops the fuzzer as a crash does.
#pragma once

#include <cstdio>
#include <cstdlib>

/// Stops the fuzzer with a message when an invariant does not hold.
#define FUZZ_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (0)
