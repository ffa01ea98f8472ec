// The table layer's errors: subsystems, subcodes and system codes, and which
// refusals are quiet.
#pragma once

#include "kit/core/error.h"

namespace table {

// Open errors of a table or its memo file (and the one driver name
// DbUseArea accepts).
inline constexpr const char* kOpenSubsystem = "DBFNTX";
inline constexpr int kOpenErrorTable = 1001;
inline constexpr int kOpenErrorMemo = 1002;

// System codes of open errors, from the errno of the failed call or the
// check that refused the file.
inline constexpr int OS_FILE_NOT_FOUND = 2;       // ENOENT, ENOTDIR, ENAMETOOLONG
inline constexpr int OS_TOO_MANY_OPEN_FILES = 4;  // EMFILE, ENFILE
inline constexpr int OS_ACCESS_DENIED = 5;        // EACCES, EPERM, EROFS, a directory
inline constexpr int OS_INVALID_DATA = 13;        // a damaged or unsupported file
inline constexpr int OS_GENERAL_FAILURE = 31;     // any other errno
inline constexpr int OS_SHARING_VIOLATION = 32;   // a conflicting lock
inline constexpr int OS_NOT_SUPPORTED = 50;       // not a regular file (a FIFO, a device, a socket)

// Errors of the work-area commands, which may only be defaulted.
inline constexpr const char* kCommandSubsystem = "DBCMD";
inline constexpr int kErrBadAlias = 2001;
inline constexpr int kErrAliasInUse = 2002;
inline constexpr int kErrBadDriver = 2003;
inline constexpr int kErrNoFreeArea = 2004;

// A refusal the program passes over without asking the user: an open error
// that may be defaulted, of a table or memo file that is in use by another
// or may not be opened in the mode asked (system code 5 or 32). Everything
// else, a missing or damaged file included, is shown.
bool IsQuietRefusal(const kit::TError& e);

}  // namespace table
