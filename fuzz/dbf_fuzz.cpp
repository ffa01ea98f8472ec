// libFuzzer target: read a table (and its memo file) from the input and read
// every field of every record.
//
// Input: 4 bytes little-endian n, then n bytes of table, then the memo file's
// bytes, read as the memo file the table names first (.fpt for a FoxPro
// table, .dbt otherwise).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "table/byte_source.h"
#include "table/dbf.h"
#include "table/memo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    std::size_t n = data[0] | (std::size_t(data[1]) << 8) | (std::size_t(data[2]) << 16) |
                    (std::size_t(data[3]) << 24);
    data += 4;
    size -= 4;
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
    std::string text;
    std::size_t total = 0;
    for (std::uint32_t r = 1; r <= t->RecCount(); ++r) {
        total += t->Deleted(r);
        for (std::size_t i = 0; i < t->Fields().size(); ++i) {
            t->FieldText(r, i, text);
            total += text.size();
        }
    }
    return total == SIZE_MAX ? 1 : 0;
}
