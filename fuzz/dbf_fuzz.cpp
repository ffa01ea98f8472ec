// libFuzzer target: open a table (and its memo file) from the input and read
// every field of every record.
//
// Input: 4 bytes little-endian n, then n bytes of table, then the memo file's
// bytes (written both as .dbt and .fpt, so either kind of table finds it).
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "table/dbf.h"

namespace {

std::string g_dir;

void WriteAll(const std::string& path, const std::uint8_t* p, std::size_t n) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) std::abort();
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w <= 0) std::abort();
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    ::close(fd);
}

void RemoveFiles() {
    for (const char* f : {"/T.dbf", "/T.dbt", "/T.fpt"}) ::unlink((g_dir + f).c_str());
    ::rmdir(g_dir.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (g_dir.empty()) {
        // A folder of our own under DBF_FUZZ_TMP (run_fuzz.sh removes it),
        // else on the memory file system, which keeps the writes cheap.
        const char* parent = std::getenv("DBF_FUZZ_TMP");
        if (!parent) parent = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string tmpl = std::string(parent) + "/dbf_fuzz.XXXXXX";
        if (!::mkdtemp(tmpl.data())) std::abort();
        g_dir = tmpl;
        std::atexit(RemoveFiles);
    }
    if (size < 4) return 0;
    std::size_t n = data[0] | (std::size_t(data[1]) << 8) | (std::size_t(data[2]) << 16) |
                    (std::size_t(data[3]) << 24);
    data += 4;
    size -= 4;
    if (n > size) n = size;
    WriteAll(g_dir + "/T.dbf", data, n);
    WriteAll(g_dir + "/T.dbt", data + n, size - n);
    WriteAll(g_dir + "/T.fpt", data + n, size - n);

    table::TOpenFailure failure;
    auto t = table::TDbfFile::Open(g_dir + "/T.dbf", true, true, failure);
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
