// The width of the vector blocks that the scans of the caller log look at: 16
// bytes on every x86-64 processor, 32 or 64 where the processor offers them.
// Every width gives the same answers; the wider ones take fewer steps.
#pragma once

enum class VectorWidth { k16, k32, k64 };

/// The widest blocks this processor can look at, asked once.
inline VectorWidth PreferredVectorWidth() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  static const VectorWidth width = __builtin_cpu_supports("avx512bw") ? VectorWidth::k64
                                   : __builtin_cpu_supports("avx2")   ? VectorWidth::k32
                                                                      : VectorWidth::k16;
  return width;
#else
  return VectorWidth::k16;
#endif
}

/// True when this processor can look at blocks of `width`.
inline bool OffersVectorWidth(VectorWidth width) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  return width == VectorWidth::k16 ||
         (width == VectorWidth::k32 && __builtin_cpu_supports("avx2")) ||
         (width == VectorWidth::k64 && __builtin_cpu_supports("avx512bw"));
#else
  return width == VectorWidth::k16;
#endif
}
