#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "controls/desktop_entry.h"
#include "tests/support/env_var.h"
#include "tests/support/work_dir.h"

namespace {

namespace fs = testsupport::fs;
using kit::controls::ExecArguments;
using kit::controls::FindDesktopEntry;
using kit::controls::ParseDesktopEntry;
using Args = std::vector<std::string>;
using testsupport::EnvVar;

// A path and URL that a shell or a second round of field codes would change.
const std::string kPath = "/tmp/q'uo\"te $(touch x) ; %41 #h ?x \xc3\x9cn/error.log";
const std::string kUrl = "file:///tmp/q'uo%22te%20$(touch%20x)%20;%20%2541%20%23h%20%3Fx%20%C3%9Cn/error.log";

TEST(DesktopEntry, ExecLineBecomesOneArgumentListWithTheFileAsOneArgument) {
    struct Case {
        const char* exec;  // as it stands after the string escapes are undone
        Args args;         // empty: refused
    };
    const Case cases[] = {
        {"viewer %f", {"viewer", kPath}},
        {"viewer %F", {"viewer", kPath}},
        {"viewer %u", {"viewer", kUrl}},
        {"viewer %U --new-window", {"viewer", kUrl, "--new-window"}},
        {"viewer --file=%f", {"viewer", "--file=" + kPath}},
        {"  viewer \t -x\n %f  ", {"viewer", "-x", kPath}},
        // No file code: the file goes last.
        {"viewer", {"viewer", kPath}},
        {"viewer -x", {"viewer", "-x", kPath}},
        // Other field codes are dropped, a word of them alone with them.
        {"viewer %i %c %k %d %D %n %N %v %m %f", {"viewer", kPath}},
        {"viewer --title=100%% %f", {"viewer", "--title=100%", kPath}},
        // Quoting: blanks inside quotes, and \" \` \$ \\ inside them.
        {"\"/opt/My Viewer/view\" %f", {"/opt/My Viewer/view", kPath}},
        {"viewer \"a b\"\"c\" %f", {"viewer", "a bc", kPath}},
        {"viewer \"\" %f", {"viewer", "", kPath}},
        {"sh -c \"exec view \\\"\\$1\\\" \\`x\\` \\\\\" sh %f",
         {"sh", "-c", "exec view \"$1\" `x` \\", "sh", kPath}},
        // Malformed: an open quote, no program, a program made by a field code.
        {"viewer \"a %f", {}},
        {"", {}},
        {"   ", {}},
        {"\"\" %f", {}},
        {"%f", {}},
        // A field code inside quotes would be read again by the program.
        {"sh -c \"less %f\"", {}},
        {"viewer \"--file=%u\"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ExecArguments(c.exec, kPath, kUrl), c.args) << c.exec;
}

TEST(DesktopEntry, ReadsExecAndTerminalOfTheDesktopEntryGroupOnly) {
    struct Case {
        const char* text;
        std::optional<std::string> exec;  // nullopt: no usable entry
        bool terminal;
    };
    const Case cases[] = {
        {"[Desktop Entry]\nType=Application\nName=V\nExec=viewer %f\nTerminal=false\n", "viewer %f", false},
        {"[Desktop Entry]\r\nExec = viewer %f \r\nTerminal=true\r\n", "viewer %f", true},
        {"# comment\n[Desktop Entry]\n#Exec=no\nExec=viewer\nExec=second\n", "viewer", false},
        {"[Desktop Entry]\nExec[de]=lokal\nExec=viewer\n", "viewer", false},
        // An action's Exec is not the entry's.
        {"[Desktop Entry]\nExec=viewer %f\n[Desktop Action new]\nExec=other %f\nTerminal=true\n", "viewer %f",
         false},
        {"[Desktop Entry]\nName=V\n[Desktop Action new]\nExec=other %f\n", std::nullopt, false},
        {"[Other]\nExec=viewer\n", std::nullopt, false},
        {"", std::nullopt, false},
        // The string escapes come before the Exec line's quoting: \\\\ is one backslash in quotes.
        {"[Desktop Entry]\nExec=viewer\\s-x \"a\\\\\\\\b\" \\t%f\n", "viewer -x \"a\\\\b\" \t%f", false},
    };
    for (const Case& c : cases) {
        const auto entry = ParseDesktopEntry(c.text);
        ASSERT_EQ(entry.has_value(), c.exec.has_value()) << c.text;
        if (!entry) continue;
        EXPECT_EQ(entry->cExec, *c.exec) << c.text;
        EXPECT_EQ(entry->lTerminal, c.terminal) << c.text;
    }
    EXPECT_EQ(ExecArguments(ParseDesktopEntry(cases[8].text)->cExec, kPath, kUrl),
              (Args{"viewer", "-x", "a\\b", kPath}));
}

TEST(DesktopEntry, FoundByIdInTheUserDataThenTheSystemDataWithDashesForSubfolders) {
    testsupport::WorkDir dir(false);
    const fs::path home = dir.path() / "home", sys1 = dir.path() / "sys1", sys2 = dir.path() / "sys2";
    auto entry = [](const fs::path& file) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "[Desktop Entry]\nExec=viewer\n";
        return file.string();
    };
    const std::string homeA = entry(home / "applications/a.desktop");
    entry(sys1 / "applications/a.desktop");
    const std::string sys2B = entry(sys2 / "applications/b.desktop");
    const std::string vendor = entry(sys1 / "applications/vendor/app.desktop");
    const std::string deep = entry(home / "applications/kde/org/app-x.desktop");
    entry(home / "outside.desktop");
    entry(dir.path() / "relative/applications/r.desktop");
    const EnvVar dataHome("XDG_DATA_HOME", home.string());
    const EnvVar dataDirs("XDG_DATA_DIRS", sys1.string() + ":relative:" + sys2.string());

    const std::pair<const char*, std::string> cases[] = {
        {"a.desktop", homeA},
        {"b.desktop", sys2B},
        {"vendor-app.desktop", vendor},
        {"kde-org-app-x.desktop", deep},
        {"..-outside.desktop", ""},
        {"applications/a.desktop", ""},
        {"r.desktop", ""},  // only under a relative directory, which does not count
        {"missing.desktop", ""},
        {"a", ""},
        {".desktop", ""},
    };
    for (const auto& [id, file] : cases) EXPECT_EQ(FindDesktopEntry(id), file) << id;
}

}  // namespace
