// CP437 to UTF-8: every byte, and random strings against a byte-by-byte
// conversion.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "table/codepage.h"

namespace {

// The characters of bytes 0x80-0xFF, in byte order.
const char kUpperHalf[] =
    "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";

std::string One(unsigned char b) { return table::Cp437ToUtf8(&b, 1); }

TEST(Codepage, EveryByteIsOneCharacter) {
    std::string upper;
    for (int b = 0; b < 256; ++b) {
        const std::string s = One(static_cast<unsigned char>(b));
        if (b < 0x80)
            EXPECT_EQ(s, std::string(1, static_cast<char>(b))) << b;
        else
            upper += s;
    }
    EXPECT_EQ(upper, kUpperHalf);
}

TEST(Codepage, StringsConvertAsTheirBytesOneByOne) {
    std::mt19937 rng(437);
    for (int round = 0; round < 5000; ++round) {
        // Runs of ASCII and of high bytes of random lengths, so that runs
        // start and end at every alignment.
        std::vector<unsigned char> bytes;
        const int runs = static_cast<int>(rng() % 6);
        for (int r = 0; r < runs; ++r) {
            const bool high = rng() % 2;
            const int len = static_cast<int>(rng() % 20);
            for (int k = 0; k < len; ++k)
                bytes.push_back(static_cast<unsigned char>(high ? 0x80 + rng() % 128 : rng() % 128));
            if (rng() % 4 == 0) bytes.push_back(static_cast<unsigned char>(rng() % 256));
        }
        std::string expected = "prefix";
        for (unsigned char b : bytes) expected += One(b);
        std::string out = "prefix";
        table::AppendCp437AsUtf8(bytes.data(), bytes.size(), out);
        ASSERT_EQ(out, expected) << "round " << round;
        EXPECT_EQ(table::Cp437ToUtf8(bytes.data(), bytes.size()), expected.substr(6));
    }
}

}  // namespace
