// The width of the vector blocks that the scans of text look at: 16 bytes on
// every x86-64 processor, 32 where it offers them, 64 for the scans that have a
// 64-byte kernel where it offers 512-bit byte compares. Every width gives the
// same answers; a wider one takes fewer steps.
#pragma once

#include <cstddef>

// A build made with CALLBAR_PLAIN (the CMake option CALLBAR_VECTOR=OFF) uses the
// plain scans, of 64-bit words, on every processor, as processors other than
// x86-64 always do.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(CALLBAR_PLAIN)
#define CALLBAR_X86_VECTORS 1
#endif

/// The widest block the scans look at, in bytes: 16, 32 or 64, chosen at the
/// start by what this processor and its operating system offer (16 in a build
/// made with CALLBAR_NARROW_VECTORS, as the benchmark's 16-byte build is). A scan
/// without a kernel of that width looks at the widest below it: 64 means 32 to
/// them. A test may set it to a narrower width to try that way.
inline std::size_t& VectorBytesInUse() {
#if defined(CALLBAR_X86_VECTORS) && !defined(CALLBAR_NARROW_VECTORS)
  static std::size_t bytes = []() -> std::size_t {
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("bmi") ||
        !__builtin_cpu_supports("bmi2")) {
      return 16;
    }
    return __builtin_cpu_supports("avx512bw") ? 64 : 32;
  }();
#else
  static std::size_t bytes = 16;
#endif
  return bytes;
}
