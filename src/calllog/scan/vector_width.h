// The width of the vector blocks that the scans of text look at: 16 bytes on
// every x86-64 processor, 32 where it offers them. Every width gives the same
// answers; the wider one takes half the steps.
#pragma once

// A build made with CALLBAR_PLAIN (the CMake option CALLBAR_VECTOR=OFF) uses the
// plain scans, of 64-bit words, on every processor, as processors other than
// x86-64 always do.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(CALLBAR_PLAIN)
#define CALLBAR_X86_VECTORS 1
#endif

/// True while the scans look at 32-byte blocks: from the start, when this
/// processor and its operating system offer them (and the build is not made with
/// CALLBAR_NARROW_VECTORS, as the benchmark's 16-byte build is). A test may set it
/// false to try the 16-byte way.
inline bool& WideVectorsInUse() {
#if defined(CALLBAR_X86_VECTORS) && !defined(CALLBAR_NARROW_VECTORS)
  static bool wide = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                     __builtin_cpu_supports("bmi2");
#else
  static bool wide = false;
#endif
  return wide;
}
