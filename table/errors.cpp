/*
 * Treats a defaultable table or memo open error with system code 5 or 32 as quiet.
 */
#include "table/errors.h"

namespace table {

bool IsQuietRefusal(const kit::TError& e) {
    return e.cSubSystem == kOpenSubsystem && (e.nSubCode == kOpenErrorTable || e.nSubCode == kOpenErrorMemo) &&
           e.lCanDefault && (e.nOsCode == OS_ACCESS_DENIED || e.nOsCode == OS_SHARING_VIOLATION);
}

}  // namespace table
