// Run-time errors: a value handed to the installed error handler, which
// answers Retry or Default, or ends the program.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kit {

struct TError {
    std::string cSubSystem;     // e.g. "DBFNTX", "WINKIT"
    int nSubCode = 0;           // e.g. 1001
    std::string cDescription;   // e.g. "Open error"
    std::string cFileName;      // the file concerned, if any
    int nOsCode = 0;            // the system's reason, as a DOS/Windows code (2, 5, 32, ...)
    std::string cOperation;     // what was being done
    bool lCanRetry = false;
    bool lCanDefault = false;
};

enum class ErrorAnswer { Retry, Default, Quit };

using ErrorHandler = std::function<ErrorAnswer(const TError&)>;

// Installs a handler and returns the previous one.
ErrorHandler SetErrorHandler(ErrorHandler handler);

// Hands the error to the installed handler. On Quit (or when no handler is
// installed) the program ends with exit code 1 after the end-of-program
// actions ran. Returns Retry or Default otherwise; Retry is answered only
// when the operation allows it, Default only when it allows a default.
ErrorAnswer RaiseError(const TError& e);

// "(DOS Error N) SUBSYSTEM/SUBCODE  Description: filename"
std::string DescriptionLine(const TError& e);

// The layers above the kit add to what a handler knows without knowing them:
// rules for errors answered Default without report or dialog, and sections
// of the error report (the table layer's work areas, ...). Both return true,
// so that a layer can register from a namespace-scope initialiser.
bool AddQuietRule(std::function<bool(const TError&)> bRule);
bool IsQuietError(const TError& e);

struct TReportSection {
    std::string cTitle;
    std::function<std::string()> bText;  // the section's lines, each ending in '\n'
};
bool AddReportSection(std::string cTitle, std::function<std::string()> bText);
// In the order added.
std::vector<TReportSection> ReportSections();

// Actions run once when the program ends (closing the open tables, ...), in
// the reverse order of registration.
void AtProgramEnd(std::function<void()> action);
// Runs the end-of-program actions and exits with the code.
[[noreturn]] void EndProgram(int exitCode);
// Runs the end-of-program actions without exiting (normal return from main).
void RunProgramEndActions();

}  // namespace kit
