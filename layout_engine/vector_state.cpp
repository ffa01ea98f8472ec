/*
 * Clears the upper halves of the vector registers on x86 when the processor has AVX, and does
 * nothing elsewhere.
 */
#include "layout_engine/vector_state.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace layout {

#if defined(__x86_64__) || defined(__i386__)

namespace {

__attribute__((target("avx"))) void ZeroUpper() { _mm256_zeroupper(); }

bool HasAvx() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx");
}

}  // namespace

void ClearUpperVectorState() {
    // Asks the processor once; later calls reuse the answer.
    static const bool avx = HasAvx();
    if (avx) ZeroUpper();
}

#else

void ClearUpperVectorState() {}

#endif

}  // namespace layout
