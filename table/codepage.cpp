/*
 * Converts CP437 text to UTF-8, copying ASCII runs unchanged and replacing each high byte with a
 * precomputed UTF-8 sequence. kHigh gives a code point for each byte 0x80-0xFF, and MakeUtf8High
 * encodes all of them at compile time into kUtf8High. AsciiRun measures the ASCII run eight bytes
 * at a time, so that whole runs are copied at once. AppendCp437AsUtf8 grows out to the worst case
 * once, writes through a raw pointer, then shrinks it to what was written.
 */
#include "table/codepage.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace table {

namespace {

constexpr std::uint16_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The UTF-8 bytes of each character of 0x80-0xFF: its length, then up to 3
// bytes.
struct Utf8Char {
    unsigned char n;
    char b[3];
};

constexpr std::array<Utf8Char, 128> MakeUtf8High() {
    std::array<Utf8Char, 128> t{};
    for (std::size_t i = 0; i < 128; ++i) {
        const std::uint16_t c = kHigh[i];
        // Code points below 0x800 take two bytes, 110xxxxx 10xxxxxx; the rest, all below 0x10000,
        // take three.
        if (c < 0x800) {
            t[i] = {2, {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F)), 0}};
        } else {
            t[i] = {3, {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                        static_cast<char>(0x80 | (c & 0x3F))}};
        }
    }
    return t;
}

constexpr std::array<Utf8Char, 128> kUtf8High = MakeUtf8High();

// Length of the run of ASCII bytes at the start of [p, p + n).
std::size_t AsciiRun(const unsigned char* p, std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        // Any byte with its top bit set stops the word scan; the byte loop below then finds
        // exactly where.
        if (w & 0x8080808080808080ULL) break;
    }
    while (i < n && p[i] < 0x80) ++i;
    return i;
}

}  // namespace

void AppendCp437AsUtf8(const unsigned char* p, std::size_t n, std::string& out) {
    std::size_t i = AsciiRun(p, n);
    out.append(reinterpret_cast<const char*>(p), i);
    if (i == n) return;
    // Every byte left takes at most 3 bytes.
    const std::size_t at = out.size();
    out.resize(at + 3 * (n - i));
    char* w = out.data() + at;
    while (i < n) {
        const std::size_t run = AsciiRun(p + i, n - i);
        std::memcpy(w, p + i, run);
        w += run;
        i += run;
        for (; i < n && p[i] >= 0x80; ++i) {
            const Utf8Char& c = kUtf8High[p[i] - 0x80];
            // Copies all three bytes but advances by the length, so the unused third byte of a
            // two-byte character is overwritten next; the worst-case resize leaves room for it.
            std::memcpy(w, c.b, 3);
            w += c.n;
        }
    }
    // Drops the unused tail of the worst-case reserve.
    out.resize(static_cast<std::size_t>(w - out.data()));
}

std::string Cp437ToUtf8(const unsigned char* p, std::size_t n) {
    std::string s;
    s.reserve(n);
    AppendCp437AsUtf8(p, n, s);
    return s;
}

}  // namespace table
