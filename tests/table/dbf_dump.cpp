// Prints a table as JSON lines, for comparing with another reader:
//   {"fields": [[name, type, len, dec], ...], "records": N}
//   [flag byte, [display text of each field]]     one line per record
// or, when the open fails:
//   {"error": {"subcode": 1001, "os": 2, "file": "X.dbf", "reason": "..."}}
#include <cstdio>
#include <string>

#include "table/dbf.h"

namespace {

void PutJsonString(const std::string& s) {
    std::string o = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            o += '\\';
            o += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            o += buf;
        } else {
            o += static_cast<char>(c);
        }
    }
    o += '"';
    std::fputs(o.c_str(), stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s TABLE\n", argv[0]);
        return 2;
    }
    table::TOpenFailure failure;
    auto t = table::TDbfFile::Open(argv[1], true, true, failure);
    if (!t) {
        std::printf("{\"error\": {\"subcode\": %d, \"os\": %d, \"file\": ", failure.nSubCode, failure.nOsCode);
        PutJsonString(failure.cFileName);
        std::fputs(", \"reason\": ", stdout);
        PutJsonString(failure.cReason);
        std::puts("}}");
        return 0;
    }
    std::fputs("{\"fields\": [", stdout);
    for (std::size_t i = 0; i < t->Fields().size(); ++i) {
        const table::TField& f = t->Fields()[i];
        std::fputs(i ? ", [" : "[", stdout);
        PutJsonString(f.cName);
        std::printf(", \"%c\", %u, %u]", f.cType, f.nLen, f.nDec);
    }
    std::printf("], \"records\": %u}\n", t->RecCount());
    std::string text;
    for (std::uint32_t n = 1; n <= t->RecCount(); ++n) {
        const unsigned char* r = t->Record(n);
        std::printf("[%d, [", r ? r[0] : -1);
        for (std::size_t i = 0; i < t->Fields().size(); ++i) {
            if (i) std::fputs(", ", stdout);
            t->FieldText(n, i, text);
            PutJsonString(text);
        }
        std::puts("]]");
    }
    return 0;
}
