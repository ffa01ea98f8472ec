// The kit's error handler: answers quietly what a registered quiet rule
// accepts (the table layer's refused opens), otherwise writes the report
// "error.log" and asks the user in a modal dialog.
// InstallErrorHandler() installs it with the real dialog; tests build one
// with a dialog of their own.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kit/core/error.h"

namespace kit::controls {

// What the user chose in the dialog; Closed: the dialog was closed otherwise.
enum class DialogChoice { Retry, Default, Quit, Closed };

// Shows the error to the user and returns the choice. Gets the error, the
// calls on the stack (innermost first) and the full path of the report this
// run wrote, empty when it could not be written.
using ErrorDialog = std::function<DialogChoice(const TError& e, const std::vector<std::string>& aCalls,
                                               const std::string& cReportPath)>;

struct ErrorHandlerOptions {
    std::string cReportPath = "error.log";          // relative: in the working directory
    ErrorDialog dialog;                             // empty: the Qt dialog (ShowErrorDialog)
    std::function<bool()> loopRunning;              // empty: kit::MessageLoopRunning
};

// The answer to a dialog choice: Quit and Closed end the program, and so does
// Retry while the message loop is not running yet.
ErrorAnswer AnswerFor(DialogChoice choice, bool lLoopRunning);

// The report's text: the description line, the calls, the state of the
// program and the sections the layers registered (kit::AddReportSection),
// ending with the byte 26.
std::string ErrorReport(const TError& e, const std::vector<std::string>& aCalls, bool lLoopRunning);

// Writes the report, replacing an earlier one (through a new file renamed
// over it, so a link named like the report is replaced, not followed). The
// file gets mode 0666 less the process's umask. Returns false when it could
// not be written.
bool WriteErrorReport(const std::string& cPath, const std::string& cText);

// The modal dialog, its frame centred on the screen: the description line
// (plain text), the calls and the buttons "&Retry" and "&Default" (when the
// error allows them), "&Quit" and "Show re&port", which opens the report at
// cReportPath in the user's viewer for plain text, else through xdg-open (off
// when cReportPath is empty); when no viewer starts, the dialog says where
// the report is.
DialogChoice ShowErrorDialog(const TError& e, const std::vector<std::string>& aCalls,
                             const std::string& cReportPath);

// The handler itself.
ErrorHandler MakeErrorHandler(ErrorHandlerOptions options = {});

// Installs the handler with the real dialog (kit::SetErrorHandler).
void InstallErrorHandler();

}  // namespace kit::controls
