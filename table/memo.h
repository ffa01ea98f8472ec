// Memo files: dBase III and IV .dbt, FoxPro .fpt. Read on demand.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace table {

struct TOpenFailure;
class TByteSource;

class TMemoFile {
public:
    enum class Kind { Dbt3, Dbt4, Fpt };

    // The kind of the memo file cPath of a table of version nVersion: .fpt by
    // its extension, else the table's dBase III or IV layout.
    static Kind KindOf(const std::string& cPath, std::uint8_t nVersion);

    // Opens path (named cFileName in errors) in the table's access mode.
    // Returns nullptr and fills failure (subcode 1002) on failure.
    static std::unique_ptr<TMemoFile> Open(const std::string& cPath, const std::string& cFileName, Kind kind,
                                           bool lReadOnly, TOpenFailure& failure);

    // Reads the memo file's header from source; the rest is read on demand.
    // Returns nullptr and fills failure (subcode 1002) when the header is
    // unusable.
    static std::unique_ptr<TMemoFile> FromSource(std::unique_ptr<TByteSource> source, const std::string& cFileName,
                                                 Kind kind, TOpenFailure& failure);
    ~TMemoFile();
    TMemoFile(const TMemoFile&) = delete;
    TMemoFile& operator=(const TMemoFile&) = delete;

    // The stored bytes of the memo starting at block nBlock: empty for block
    // 0 or a block past the end; a memo running past the end of the file is
    // cut there, and every memo at nMax bytes (at most kMaxMemo). Only the
    // bytes returned (and a block header) are read from the file, so a
    // bounded read costs the same whatever the memo's stored length.
    std::string Read(std::uint64_t nBlock, std::uint64_t nMax = kMaxMemo) const;

    static constexpr std::uint64_t kMaxMemo = 16u << 20;

private:
    TMemoFile() = default;
    std::string ReadDbt3(std::uint64_t nOffset, std::uint64_t nMax) const;
    std::string ReadDbt4(std::uint64_t nOffset, std::uint64_t nMax) const;
    std::string ReadFpt(std::uint64_t nOffset, std::uint64_t nMax) const;
    // Up to nLen bytes at nOffset, cut at the end of the file.
    std::string ReadString(std::uint64_t nOffset, std::uint64_t nLen) const;

    std::unique_ptr<TByteSource> source_;
    Kind kind_ = Kind::Dbt3;
    std::uint32_t nBlockSize_ = 512;
};

}  // namespace table
