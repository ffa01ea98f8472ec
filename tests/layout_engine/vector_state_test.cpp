// A layout pass leaves the upper halves of the vector registers clear, also
// when code before it (the toolkit's painting) left them in use: otherwise
// the pass's double arithmetic runs several times slower on many processors.
#include <gtest/gtest.h>

#include <cstdint>

#include "layout_engine/layout.h"
#include "tests/support/model_windows.h"

namespace {

#if defined(__x86_64__)

// Written out by hand: a compiler clears the upper halves before returning.
__attribute__((naked)) void DirtyUpperHalves() { asm volatile("vpcmpeqd %ymm0, %ymm0, %ymm0\n\tret"); }

// Whether the processor reports which register states are in use (XGETBV
// with ECX = 1).
bool CanReadStateInUse() {
    if (!__builtin_cpu_supports("avx2")) return false;
    unsigned a, b, c, d;
    asm volatile("cpuid" : "=a"(a), "=b"(b), "=c"(c), "=d"(d) : "a"(0xd), "c"(1));
    return (a & 4) != 0;
}

// Bit 2: the upper halves of the 256-bit registers are in use.
bool UpperHalvesInUse() {
    unsigned lo, hi;
    asm volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(1));
    return (lo & 4) != 0;
}

TEST(VectorState, APassClearsUpperHalvesLeftInUseBeforeIt) {
    if (!CanReadStateInUse()) GTEST_SKIP() << "the processor does not report the register state in use";
    auto main = testsupport::MakeMainWindow();
    auto* root = (new layout::TLayout)->New(main.get());
    root->addHLayout(75);
    root->addHLayout();
    root->SizeMessage(0, 600, 400);
    DirtyUpperHalves();
    ASSERT_TRUE(UpperHalvesInUse());
    root->SizeMessage(0, 601, 401);
    EXPECT_FALSE(UpperHalvesInUse());
}

#endif

}  // namespace
