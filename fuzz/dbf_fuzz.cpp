// libFuzzer target: read a table (and its memo file) from the input, and read
// every field of every record twice: whole, and bounded as the browse reads a
// cell. The bounded text must be the start of the whole one, of at most the
// bound's characters for a C, V or memo field and the whole text otherwise.
//
// Input: 4 bytes little-endian n, 1 byte choosing the bound (see Bound), then
// n bytes of table, then the memo file's bytes, read as the memo file the
// table names first (.fpt for a FoxPro table, .dbt otherwise).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "table/byte_source.h"
#include "table/dbf.h"
#include "table/memo.h"

namespace {

// The bound of the bounded reads: 0 to 127 as is (nothing, one byte, a few),
// 128 to 254 in steps of 512 bytes (up to past any value an input holds), 255
// the largest bound short of the whole read.
std::size_t Bound(std::uint8_t b) {
    if (b < 128) return b;
    if (b < 255) return std::size_t(b - 127) * 512;
    return SIZE_MAX - 1;
}

std::size_t Utf8Chars(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) return 0;
    std::size_t n = data[0] | (std::size_t(data[1]) << 8) | (std::size_t(data[2]) << 16) |
                    (std::size_t(data[3]) << 24);
    const std::size_t bound = Bound(data[4]);
    data += 5;
    size -= 5;
    if (n > size) n = size;
    const auto* bytes = reinterpret_cast<const char*>(data);
    const std::string memo(bytes + n, size - n);
    auto openMemo = [&](std::uint8_t v, table::TOpenFailure& failure) {
        const std::string name = std::string("T") + table::MemoExtension(v);
        return table::TMemoFile::FromSource(std::make_unique<table::TMemorySource>(memo), name,
                                            table::TMemoFile::KindOf(name, v), failure);
    };

    table::TOpenFailure failure;
    auto t = table::TDbfFile::FromSource(std::make_unique<table::TMemorySource>(std::string(bytes, n)), "T.dbf",
                                         openMemo, failure);
    if (!t) {
        if (failure.cFileName.empty() || failure.cReason.empty()) std::abort();
        return 0;
    }
    std::string whole, part;
    std::size_t total = 0;
    for (std::uint32_t r = 1; r <= t->RecCount(); ++r) {
        total += t->Deleted(r);
        for (std::size_t i = 0; i < t->Fields().size(); ++i) {
            const table::TField& f = t->Fields()[i];
            t->FieldText(r, i, whole);
            t->FieldText(r, i, part, bound);
            const bool bounded = f.lMemo || f.cType == 'C' || f.cType == 'V';
            if (whole.compare(0, part.size(), part) != 0 || (bounded ? Utf8Chars(part) > bound : part != whole))
                std::abort();
            total += whole.size();
        }
    }
    return total == SIZE_MAX ? 1 : 0;
}
