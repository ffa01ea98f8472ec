// Desktop entries (freedesktop.org's .desktop files) as far as starting an
// application on one file needs them: finding an entry by its desktop-file
// id, reading its Exec and Terminal keys, and turning the Exec line into the
// argument list that opens the file. No shell is involved: the file's path or
// URL becomes one argument and is never read as quoting or field codes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit::controls {

struct DesktopEntry {
    std::string cExec;       // the Exec line, string escapes (\s \n \t \r \\) undone
    bool lTerminal = false;  // the program runs in a terminal
};

// The file of desktop-file id cId ("vendor-app.desktop"), looked up in
// $XDG_DATA_HOME/applications, then each of $XDG_DATA_DIRS/applications; a
// '-' in the id may stand for a subfolder ("vendor/app.desktop"). Empty when
// there is none, or when cId is no plain .desktop name.
std::string FindDesktopEntry(const std::string& cId);

// The [Desktop Entry] group of an entry's text; nullopt without an Exec key.
std::optional<DesktopEntry> ParseDesktopEntry(std::string_view cText);

// The arguments that open one file: the Exec line split by its quoting rules,
// %f and %F replaced by cPath, %u and %U by cUrl, %% by %, other field codes
// dropped; cPath is appended when the line has no file code. Empty when the
// line is malformed (an open quote, no program).
std::vector<std::string> ExecArguments(std::string_view cExec, const std::string& cPath,
                                       const std::string& cUrl);

}  // namespace kit::controls
