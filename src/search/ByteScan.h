#pragma once
// The scans the tokenizer and the matching rule share, and their inlining. Their runs are short,
// so the scans are inline rather than library calls, sixteen bytes at a time where SSE2 is there.

#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// For the steps that must run inline in the scanning loops (the parser's per-token steps, the
// rule's check of a run): they run once per token or run, and a call would cost as much as they
// do.
#if defined(__GNUC__)
#define CHITALKA_HOT_INLINE __attribute__((always_inline)) inline
#else
#define CHITALKA_HOT_INLINE inline
#endif

// The first c in [p, end), or null.
inline const char* FindByte(const char* p, const char* end, char c) {
#if defined(__SSE2__)
    const __m128i v = _mm_set1_epi8(c);
    for (; end - p >= 16; p += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if (const auto m = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, v))))
            return p + __builtin_ctz(m);
    }
#endif
    for (; p < end; ++p)
        if (*p == c)
            return p;
    return nullptr;
}

// The first set bit of bits in [from, to), or to.
inline size_t FirstBit(const std::vector<uint64_t>& bits, size_t from, size_t to) {
    if (from >= to)
        return to;
    size_t w = from >> 6;
    const size_t last = (to - 1) >> 6;
    uint64_t m = bits[w] & (~uint64_t(0) << (from & 63));
    for (;;) {
        if (m != 0) {
            const size_t at = (w << 6) + static_cast<size_t>(__builtin_ctzll(m));
            return at < to ? at : to;
        }
        if (w == last)
            return to;
        m = bits[++w];
    }
}
