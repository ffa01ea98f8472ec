// A stand-in for the kit's error handler until the full one (report file and
// dialog) exists: it answers a refused table open (access denied, sharing
// violation) quietly with Default and otherwise reports the error on standard
// error and ends the program with exit code 1. Replace this file to replace it.
#include <cstdio>

#include "kit/core/error.h"
#include "kit/qt/app.h"

namespace kit::qt {

void InstallErrorHandler() {
    SetErrorHandler([](const TError& e) {
        if (e.lCanDefault && (e.nOsCode == OS_ACCESS_DENIED || e.nOsCode == OS_SHARING_VIOLATION))
            return ErrorAnswer::Default;
        std::fprintf(stderr, "%s%s\n", DescriptionLine(e).c_str(), e.cOperation.c_str());
        return ErrorAnswer::Quit;
    });
}

}  // namespace kit::qt
