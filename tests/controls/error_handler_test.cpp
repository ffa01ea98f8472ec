/*
 * Tests the error handler's quiet rule for refused table opens, how each dialog choice becomes an
 * answer, the report it writes, and the real dialog. MakeErrorHandler takes ErrorHandlerOptions
 * whose dialog callback stands in for asking the user and whose loopRunning callback says whether
 * the message loop runs. A handler writes error.log in the current directory before it calls
 * dialog and passes that path, or "" when writing failed. The dialog tests run ShowErrorDialog
 * offscreen and reach its modal window through a polling timer, because the call blocks until the
 * dialog closes.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "controls/error_handler.h"
#include "kit/core/callstack.h"
#include "kit/core/error.h"
#include "table/workarea.h"
#include "tests/support/env_var.h"
#include "tests/support/work_dir.h"

namespace {

using testsupport::fs::exists;
using testsupport::ReadFile;
using testsupport::WorkDir;
using kit::controls::DialogChoice;

// Sub code 1001 names the table file and any other sub code names the memo file; both lCanRetry
// and lCanDefault are set, which the quiet rule depends on.
kit::TError OpenError(int nOsCode, int nSubCode = 1001) {
    kit::TError e;
    e.cSubSystem = "DBFNTX";
    e.nSubCode = nSubCode;
    e.cDescription = "Open error";
    e.cFileName = nSubCode == 1001 ? "CUSTOMER.dbf" : "CUSTOMER.dbt";
    e.nOsCode = nOsCode;
    e.cOperation = "no such file";
    e.lCanRetry = true;
    e.lCanDefault = true;
    return e;
}

// Neither lCanRetry nor lCanDefault is set here, and the dialog test expects this error to offer
// only Quit.
kit::TError WindowError() {
    kit::TError e;
    e.cSubSystem = "WINKIT";
    e.nSubCode = 6;
    e.cDescription = "Cannot create window or control";
    e.cOperation = "\nClass: TWindow\nCaption: testing layout\nSystem Error: no display";
    return e;
}

// Only codes 32 and 5 from DBFNTX with lCanDefault set are quiet, for the table and the memo sub
// code alike; clearing lCanDefault or changing the subsystem makes the same code loud.
TEST(ErrorHandler, QuietOnlyForARefusedTableOpen) {
    struct Case {
        kit::TError e;
        bool quiet;
    };
    kit::TError noDefault = OpenError(5);
    noDefault.lCanDefault = false;
    kit::TError other = OpenError(32);
    other.cSubSystem = "DBCMD";
    const Case cases[] = {
        {OpenError(32), true},        {OpenError(5), true},
        {OpenError(32, 1002), true},  {OpenError(5, 1002), true},
        {OpenError(2), false},        {OpenError(13), false},
        {OpenError(31), false},       {noDefault, false},
        {other, false},               {WindowError(), false},
    };
    // The rule comes from the table layer; the handler only asks it.
    WorkDir dir(false);
    // This is reset before each case, so a zero count after the call means the handler returned
    // without asking.
    int asked = 0;
    kit::controls::ErrorHandlerOptions opt;
    opt.dialog = [&](const kit::TError&, const std::vector<std::string>&, const std::string&) {
        ++asked;
        return DialogChoice::Default;
    };
    // The dialog lambda captures asked by reference, so this handler must not be called after this
    // test ends.
    const kit::ErrorHandler handler = kit::controls::MakeErrorHandler(opt);
    for (const Case& c : cases) {
        asked = 0;
        handler(c.e);
        // Both checks must agree: the handler stays silent exactly where the table layer's
        // IsQuietError says so.
        EXPECT_EQ(asked == 0, c.quiet) << kit::DescriptionLine(c.e);
        EXPECT_EQ(kit::IsQuietError(c.e), c.quiet) << kit::DescriptionLine(c.e);
    }
}

TEST(ErrorHandler, AnswerForEachChoiceBeforeAndWhileTheLoopRuns) {
    struct Case {
        DialogChoice choice;
        bool running;
        kit::ErrorAnswer answer;
    };
    // Retry becomes Quit when the loop has not started, Closed is always Quit, and Default is
    // Default in both states.
    const Case cases[] = {
        {DialogChoice::Retry, false, kit::ErrorAnswer::Quit},
        {DialogChoice::Retry, true, kit::ErrorAnswer::Retry},
        {DialogChoice::Default, false, kit::ErrorAnswer::Default},
        {DialogChoice::Default, true, kit::ErrorAnswer::Default},
        {DialogChoice::Quit, false, kit::ErrorAnswer::Quit},
        {DialogChoice::Quit, true, kit::ErrorAnswer::Quit},
        {DialogChoice::Closed, false, kit::ErrorAnswer::Quit},
        {DialogChoice::Closed, true, kit::ErrorAnswer::Quit},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kit::controls::AnswerFor(c.choice, c.running), c.answer)
            << static_cast<int>(c.choice) << " " << c.running;
}

// The handler writes the report before it asks, replacing an earlier one.
TEST(ErrorHandler, ReportIsWrittenFirstAndHoldsTheErrorCallsAndWorkAreas) {
    // The relative paths below resolve inside this directory, and the report line at the end
    // expects its CUSTOMER table to have 300 records.
    WorkDir dir(true);
    {
        // An earlier report is left in place so the check after the call can prove the new one
        // replaced it rather than appended.
        FILE* f = std::fopen("error.log", "w");
        std::fputs("an earlier report\n", f);
        std::fclose(f);
    }
    // The area is left at record 7 so the work-area line in the report has a known position to
    // show.
    ASSERT_TRUE(table::DbUseArea(true, {}, "CUSTOMER", "cust1", true, false));
    table::FindArea("CUST1")->GoTo(7);

    std::string seen, pathSeen;
    std::vector<std::string> callsSeen;
    kit::controls::ErrorHandlerOptions opt;
    // The file is read at the moment of asking, so seen proves the report already existed then;
    // comparing it with the file afterwards shows nothing rewrote it.
    opt.dialog = [&](const kit::TError&, const std::vector<std::string>& calls, const std::string& path) {
        seen = ReadFile(path);
        pathSeen = path;
        callsSeen = calls;
        return DialogChoice::Default;
    };
    // The report then says the loop is not running; the Default answer is the same in either
    // state.
    opt.loopRunning = [] { return false; };
    const kit::ErrorHandler handler = kit::controls::MakeErrorHandler(opt);

    kit::ErrorAnswer answer;
    {
        // Frames are pushed MAIN then BRWME, and the calls list comes innermost first.
        kit::CallFrame outer("MAIN");
        kit::CallFrame inner("BRWME");
        answer = handler(OpenError(2));
    }
    // Tables close only after the handler ran, because the report lists the areas that are open at
    // the time of the error.
    table::CloseAll();
    EXPECT_EQ(answer, kit::ErrorAnswer::Default);
    EXPECT_EQ(callsSeen, (std::vector<std::string>{"BRWME", "MAIN"}));
    EXPECT_EQ(pathSeen, (dir.path() / "error.log").string());
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen, ReadFile("error.log"));
    EXPECT_EQ(seen.find("an earlier report"), std::string::npos);
    EXPECT_NE(seen.find("(DOS Error 2) DBFNTX/1001  Open error: CUSTOMER.dbf\n"), std::string::npos);
    const auto brwme = seen.find("Called from BRWME");
    const auto main = seen.find("Called from MAIN");
    EXPECT_NE(brwme, std::string::npos);
    EXPECT_LT(brwme, main);
    EXPECT_NE(seen.find("Message loop:      not running"), std::string::npos);
    EXPECT_NE(seen.find("1: CUST1  CUSTOMER.dbf  record 7 of 300"), std::string::npos) << seen;
    // Byte 0x1A ends the report and appears nowhere else in it.
    EXPECT_EQ(seen.back(), '\x1A');
    EXPECT_EQ(seen.find('\x1A'), seen.size() - 1);
}

TEST(ErrorHandler, QuietRefusalWritesNothingAndAsksNothing) {
    WorkDir dir(false);
    int asked = 0;
    kit::controls::ErrorHandlerOptions opt;
    opt.dialog = [&](const kit::TError&, const std::vector<std::string>&, const std::string&) {
        ++asked;
        return DialogChoice::Quit;
    };
    const kit::ErrorHandler handler = kit::controls::MakeErrorHandler(opt);
    // Both refusals answer Default without asking, even though this dialog would have answered
    // Quit.
    EXPECT_EQ(handler(OpenError(32)), kit::ErrorAnswer::Default);
    EXPECT_EQ(handler(OpenError(5)), kit::ErrorAnswer::Default);
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(exists("error.log"));
}

// An odd file in place of the table or its memo file is reported and asked
// about; a directory stays a quiet access denial.
TEST(ErrorHandler, AnOddTableOrMemoFileIsReportedAndAsked) {
    struct Case {
        const char* file;
        void (*make)(const char* path);
        const char* line;  // the description line; empty: quiet
    };
    // A named pipe in place of the table and a symlink to a character device in place of the memo
    // become loud errors; an empty line marks the directory case, which stays quiet.
    const Case cases[] = {
        {"CUSTOMER.dbf", [](const char* p) { ASSERT_EQ(::mkfifo(p, 0644), 0); },
         "(DOS Error 50) DBFNTX/1001  Open error: CUSTOMER.dbf\nOperation: not a regular file (a named pipe)"},
        {"CUSTOMER.dbt", [](const char* p) { testsupport::fs::create_symlink("/dev/zero", p); },
         "(DOS Error 50) DBFNTX/1002  Open error: CUSTOMER.dbt\nOperation: not a regular file (a character device)"},
        {"CUSTOMER.dbf", [](const char* p) { testsupport::fs::create_directory(p); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Each case gets a fresh directory, and the file is removed first so the odd object takes
        // its name.
        WorkDir dir(true);
        testsupport::fs::remove(c.file);
        c.make(c.file);
        int asked = 0;
        kit::controls::ErrorHandlerOptions opt;
        opt.dialog = [&](const kit::TError&, const std::vector<std::string>&, const std::string&) {
            ++asked;
            return DialogChoice::Default;
        };
        opt.loopRunning = [] { return false; };
        // DbUseArea raises through the globally set handler, so this one is installed for the call
        // and the previous one is restored so later tests keep theirs.
        const kit::ErrorHandler previous = kit::SetErrorHandler(kit::controls::MakeErrorHandler(opt));
        EXPECT_FALSE(table::DbUseArea(true, {}, "CUSTOMER", "cust1", true, false));
        kit::SetErrorHandler(previous);
        table::CloseAll();
        const bool quiet = *c.line == 0;
        EXPECT_EQ(asked, quiet ? 0 : 1);
        EXPECT_EQ(exists("error.log"), !quiet);
        if (!quiet) {
            EXPECT_NE(ReadFile("error.log").find(c.line), std::string::npos) << ReadFile("error.log");
        }
    }
}

TEST(ErrorHandler, AReportThatCannotBeWrittenIsIgnored) {
    WorkDir dir(false);
    testsupport::fs::create_directory("error.log");  // nothing can replace a directory
    int asked = 0;
    kit::controls::ErrorHandlerOptions opt;
    opt.dialog = [&](const kit::TError&, const std::vector<std::string>&, const std::string& path) {
        ++asked;
        EXPECT_EQ(path, "");  // no report of this run to show
        return DialogChoice::Retry;
    };
    // With the loop running, Retry stays Retry instead of turning into Quit.
    opt.loopRunning = [] { return true; };
    const kit::ErrorHandler handler = kit::controls::MakeErrorHandler(opt);
    EXPECT_EQ(handler(OpenError(2)), kit::ErrorAnswer::Retry);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(testsupport::fs::is_directory("error.log"));
    // No temporary file is left behind.
    int entries = 0;
    // Only the error.log directory may remain, which shows that a failed write removed whatever it
    // had created.
    for ([[maybe_unused]] const auto& entry : testsupport::fs::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 1);
}

// The report's mode is 0666 less the process's umask, which stays as it was.
TEST(ErrorHandler, ReportModeFollowsTheUmask) {
    WorkDir dir(false);
    // The caller's umask is saved here and restored after the loop.
    const mode_t saved = ::umask(022);
    for (const mode_t mask : {mode_t{022}, mode_t{027}, mode_t{077}, mode_t{0}}) {
        ::umask(mask);
        ASSERT_TRUE(kit::controls::WriteErrorReport("error.log", "report\x1A"));
        struct stat st {};
        ASSERT_EQ(::stat("error.log", &st), 0);
        // For example, mask 027 gives 0640, 077 gives 0600, and 0 gives the full 0666.
        EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask) << std::oct << mask;
        // umask returns the previous mask, so this shows WriteErrorReport left the mask as it was
        // set.
        EXPECT_EQ(::umask(mask), mask);
    }
    ::umask(saved);
}

// Quit, and Retry before the loop runs, end the program with exit code 1
// after the end-of-program actions (the tables are closed there).
TEST(ErrorHandlerDeathTest, QuitAndEarlyRetryExitWithCode1) {
    // Closed is also checked because AnswerFor maps it to Quit; the child exits with code 0 only
    // if RaiseError returned, which would fail the exit code check.
    for (DialogChoice choice : {DialogChoice::Quit, DialogChoice::Retry, DialogChoice::Closed}) {
        EXPECT_EXIT(
            {
                // The child ends without destructors: its end actions clean up.
                WorkDir dir(false);
                kit::AtProgramEnd([path = dir.path()] { std::filesystem::remove_all(path); });
                kit::controls::ErrorHandlerOptions opt;
                opt.dialog = [choice](const kit::TError&, const std::vector<std::string>&,
                                      const std::string&) { return choice; };
                opt.loopRunning = [] { return false; };
                kit::SetErrorHandler(kit::controls::MakeErrorHandler(opt));
                kit::AtProgramEnd([] { std::fputs("end actions ran\n", stderr); });
                kit::RaiseError(OpenError(2));
                std::fputs("went on\n", stderr);
                std::exit(0);
            },
            ::testing::ExitedWithCode(1), "end actions ran");
    }
}

// The real dialog, driven offscreen: found among the top-level widgets.
class ErrorDialog : public ::testing::Test {
protected:
    // Runs the dialog and, once it shows, hands it to inspect.
    DialogChoice Run(const kit::TError& e, std::function<void(QDialog*)> inspect) {
        // ShowErrorDialog runs its own modal loop, and the timer fires inside that loop every 10
        // ms until the dialog is visible.
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* dlg = qobject_cast<QDialog*>(w);
                // The timer stops before inspect runs, because inspect may spin the event loop
                // through WaitFor and would otherwise be entered again.
                if (dlg && dlg->isVisible() && dlg->objectName() == "kitErrorDialog") {
                    timer.stop();
                    inspect(dlg);
                    return;
                }
            }
        });
        timer.start();
        // reportPath stays empty unless the test sets it, and an empty path leaves the Show report
        // button disabled.
        return kit::controls::ShowErrorDialog(e, {"BRWME", "MAIN"}, reportPath);
    }
    // Lets the event loop run until done() or 10 s have passed.
    static bool WaitFor(const std::function<bool()>& done) {
        // Events are processed in 20 ms slices for up to 10 s, and the final done() is returned so
        // a timeout reads as false.
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }
    std::string reportPath;
    // Texts come in findChildren order, so the expected lists also check the order of the buttons.
    static std::vector<std::string> Buttons(QDialog* dlg) {
        std::vector<std::string> texts;
        for (auto* b : dlg->findChildren<QPushButton*>()) texts.push_back(b->text().toStdString());
        return texts;
    }
    // A missing button gives nullptr, and the callers call it without checking.
    static QPushButton* Button(QDialog* dlg, const char* text) {
        for (auto* b : dlg->findChildren<QPushButton*>())
            if (b->text() == text) return b;
        return nullptr;
    }
};

TEST_F(ErrorDialog, OpenErrorOffersRetryQuitDefaultAndTheReport) {
    WorkDir dir(false);
    // Setting a report path of this run is what enables Show report.
    reportPath = (dir.path() / "error.log").string();
    kit::controls::WriteErrorReport(reportPath, "report\x1A");
    bool inspected = false;
    kit::TError e = OpenError(2);
    // The label must show this text literally, which the PlainText check below confirms.
    e.cOperation = "field <b>NAME</b>";  // names from the table are not markup
    const DialogChoice choice = Run(e, [&](QDialog* dlg) {
        inspected = true;
        EXPECT_TRUE(dlg->isModal());
        EXPECT_EQ(Buttons(dlg), (std::vector<std::string>{"&Retry", "&Quit", "&Default", "Show re&port"}));
        auto* label = dlg->findChild<QLabel*>("description");
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->text().startsWith("(DOS Error 2) DBFNTX/1001  Open error: CUSTOMER.dbf"));
        EXPECT_TRUE(label->text().endsWith("field <b>NAME</b>"));
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        auto* calls = dlg->findChild<QListWidget*>("calls");
        ASSERT_NE(calls, nullptr);
        ASSERT_EQ(calls->count(), 2);
        EXPECT_EQ(calls->item(0)->text(), "BRWME");
        EXPECT_TRUE(Button(dlg, "Show re&port")->isEnabled());
        // Centred on the screen.
        const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
        // A gap of up to 4 pixels in Manhattan length from the centre of the available screen area
        // is accepted.
        EXPECT_LE((dlg->frameGeometry().center() - centre).manhattanLength(), 4);
        Button(dlg, "&Default")->click();
    });
    EXPECT_TRUE(inspected);
    EXPECT_EQ(choice, DialogChoice::Default);
}

TEST_F(ErrorDialog, WindowErrorOffersOnlyQuitAndClosingCountsAsClosed) {
    WorkDir dir(false);
    // The file exists in the current directory, but reportPath stays empty, so the dialog must not
    // offer it.
    kit::controls::WriteErrorReport("error.log", "an older report\x1A");
    const DialogChoice choice = Run(WindowError(), [&](QDialog* dlg) {
        EXPECT_EQ(Buttons(dlg), (std::vector<std::string>{"&Quit", "Show re&port"}));
        auto* label = dlg->findChild<QLabel*>("description");
        EXPECT_TRUE(label->text().contains("Caption: testing layout"));
        // No report of this run to show (an older one is no substitute): the button is off.
        EXPECT_FALSE(Button(dlg, "Show re&port")->isEnabled());
        // Rejecting the dialog yields Closed, which AnswerFor turns into Quit even while the loop
        // runs.
        dlg->reject();
    });
    EXPECT_EQ(choice, DialogChoice::Closed);
    EXPECT_EQ(kit::controls::AnswerFor(choice, true), kit::ErrorAnswer::Quit);
}

TEST_F(ErrorDialog, QuitButton) {
    WorkDir dir(false);
    // Both buttons are checked here: each click ends the dialog with its own choice.
    EXPECT_EQ(Run(OpenError(2), [](QDialog* dlg) { Button(dlg, "&Quit")->click(); }), DialogChoice::Quit);
    EXPECT_EQ(Run(OpenError(2), [](QDialog* dlg) { Button(dlg, "&Retry")->click(); }), DialogChoice::Retry);
}

// "Show report" hands the report's full path, as one argument and with no
// shell between, to the user's viewer for plain text: xdg-mime's default,
// registered through a private XDG configuration, in x-terminal-emulator when
// its entry says Terminal=true. Without one, or when it cannot start, the
// report goes to the desktop's opener (a stand-in xdg-open first on the
// PATH); when that finds no viewer either, the dialog says where it is.
TEST_F(ErrorDialog, ShowReportOpensTheReportOrSaysWhereItIs) {
    // The default viewer is looked up through xdg-mime, so without it there is nothing to check.
    if (QStandardPaths::findExecutable("xdg-mime").isEmpty()) GTEST_SKIP() << "xdg-mime is not installed";
    WorkDir dir(false);
    reportPath = (dir.path() / "error.log").string();
    kit::controls::WriteErrorReport(reportPath, "report\x1A");
    const testsupport::fs::path bin = dir.path() / "bin", apps = dir.path() / "data/applications";
    testsupport::fs::create_directories(bin);
    testsupport::fs::create_directories(apps);
    testsupport::fs::create_directories(dir.path() / "config");
    // bin comes first on PATH so the recording scripts shadow any installed viewer, xdg-open or
    // terminal.
    const testsupport::EnvVar path("PATH", bin.string() + ":" + std::getenv("PATH"));
    const testsupport::EnvVar dataHome("XDG_DATA_HOME", (dir.path() / "data").string());
    // The system data directory is never created, so only the private entry and mimeapps.list can
    // choose a viewer.
    const testsupport::EnvVar dataDirs("XDG_DATA_DIRS", (dir.path() / "system").string());
    const testsupport::EnvVar configHome("XDG_CONFIG_HOME", (dir.path() / "config").string());
    const std::string viewer = (bin / "viewer").string();
    // Each stand-in records its arguments, each ended with '|', in opened(NAME),
    // which appears whole.
    auto opened = [&](const char* name) { return dir.path() / (std::string("opened-by-") + name); };
    // Each script writes to a .tmp file and then renames it, so a file whose existence WaitFor
    // sees is already complete.
    auto standIn = [&](const char* name, int status) {
        const std::string record = opened(name).string();
        std::ofstream(bin / name) << "#!/bin/sh\nprintf '%s|' \"$@\" > \"" << record << ".tmp\"\nmv \"" << record
                                  << ".tmp\" \"" << record << "\"\nexit " << status << "\n";
        // owner_all includes the execute bit that the scripts need.
        testsupport::fs::permissions(bin / name, testsupport::fs::perms::owner_all);
    };
    struct Case {
        const char* entry;   // the text viewer's entry after "Exec=viewer"; null: none
        bool terminal;       // x-terminal-emulator is installed
        int openerStatus;    // xdg-open's exit status
        const char* opener;  // who gets the report
        std::string args;
    };
    // The cases are: a plain entry runs viewer directly; Terminal=true runs it through
    // x-terminal-emulator -e when that is installed; otherwise, or with no entry at all, xdg-open
    // is used; xdg-open's status 3 makes the dialog show the path.
    const Case cases[] = {
        {" %f\n", false, 3, "viewer", reportPath + "|"},
        {" %f\nTerminal=true\n", true, 3, "x-terminal-emulator", "-e|" + viewer + "|" + reportPath + "|"},
        {" %f\nTerminal=true\n", false, 0, "xdg-open", reportPath + "|"},
        {nullptr, false, 0, "xdg-open", reportPath + "|"},
        {nullptr, false, 3, "xdg-open", reportPath + "|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry ? c.entry : "no entry") + " " + c.opener + " " +
                     std::to_string(c.openerStatus));
        // Scripts and records from the previous case are removed, so exists() reflects only this
        // case.
        for (const char* name : {"viewer", "xdg-open", "x-terminal-emulator"}) {
            testsupport::fs::remove(bin / name);
            testsupport::fs::remove(opened(name));
        }
        standIn("viewer", 0);
        standIn("xdg-open", c.openerStatus);
        if (c.terminal) standIn("x-terminal-emulator", 0);
        testsupport::fs::remove(apps / "viewer.desktop");
        // Cases without an entry must also have no default, so the old mimeapps.list goes too.
        testsupport::fs::remove(dir.path() / "config/mimeapps.list");
        if (c.entry) {
            std::ofstream(apps / "viewer.desktop") << "[Desktop Entry]\nType=Application\nName=Viewer\n"
                                                      "MimeType=text/plain;\nExec="
                                                   << viewer << c.entry;
            std::ofstream(dir.path() / "config/mimeapps.list")
                << "[Default Applications]\ntext/plain=viewer.desktop\n";
        }
        // The path is shown only when xdg-open was the last resort and it failed.
        const bool pathShown = std::string(c.opener) == "xdg-open" && c.openerStatus != 0;
        Run(OpenError(2), [&](QDialog* dlg) {
            auto* where = dlg->findChild<QLabel*>("reportPath");
            ASSERT_NE(where, nullptr);
            EXPECT_FALSE(where->isVisible());
            Button(dlg, "Show re&port")->click();
            EXPECT_TRUE(WaitFor([&] { return exists(opened(c.opener)); }));
            if (pathShown) {
                EXPECT_TRUE(WaitFor([&] { return where->isVisible(); }));
                EXPECT_TRUE(where->text().endsWith(QString::fromStdString(reportPath)));
                EXPECT_EQ(where->textFormat(), Qt::PlainText);
            } else {
                // About 400 ms of events pass so that a label shown late would still be caught.
                for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                EXPECT_FALSE(where->isVisible());
            }
            dlg->reject();
        });
        // For example, the terminal case expects "-e|" followed by the viewer path, "|", the
        // report path and a closing "|".
        EXPECT_EQ(ReadFile(opened(c.opener)), c.args);
        // Only one of them was started.
        int started = 0;
        for (const char* name : {"viewer", "xdg-open", "x-terminal-emulator"}) started += exists(opened(name));
        // Exactly one program starts: in the first case viewer runs even though xdg-open is on the
        // PATH too.
        EXPECT_EQ(started, 1);
    }
}

}  // namespace
