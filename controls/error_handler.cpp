#include "controls/error_handler.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <functional>
#include <random>
#include <string>

#include "controls/desktop_entry.h"
#include "kit/core/callstack.h"
#include "kit/core/window_system.h"
#include "kit/qt/toplevel.h"

namespace kit::controls {

namespace {

std::string Now() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

std::string WorkingDirectory() {
    std::string dir(4096, '\0');
    if (!::getcwd(dir.data(), dir.size())) return "?";
    dir.resize(std::char_traits<char>::length(dir.c_str()));
    return dir;
}

std::string Executable() {
    std::string exe(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size() - 1);
    if (n <= 0) return "?";
    exe.resize(static_cast<std::size_t>(n));
    return exe;
}

void Section(std::string& out, const char* title) {
    out += "\n";
    out += title;
    out += "\n";
    out += std::string(std::char_traits<char>::length(title), '=');
    out += "\n";
}

bool WriteAll(int fd, const std::string& s) {
    std::size_t done = 0;
    while (done < s.size()) {
        const ssize_t n = ::write(fd, s.data() + done, s.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Runs a helper program (no shell, no input, its error output dropped) and
// hands done whether it exited with 0 and, when keepOutput, what it printed;
// otherwise its output is dropped too, since a viewer it starts may write on
// after it ends. The process belongs to the application: it may outlive the
// dialog.
void RunHelper(const QString& program, const QStringList& args, bool keepOutput,
               std::function<void(bool ok, const QByteArray& out)> done) {
    auto* process = new QProcess(qApp);
    process->setStandardInputFile(QProcess::nullDevice());
    if (!keepOutput) process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process,
                     [process, done, keepOutput](int code, QProcess::ExitStatus status) {
                         done(status == QProcess::NormalExit && code == 0,
                              keepOutput ? process->readAllStandardOutput() : QByteArray());
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, done](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart) return;
        done(false, {});
        process->deleteLater();
    });
    process->start(program, args);
}

// Starts the application of desktop-file id `id` on the file at path,
// detached, as its desktop entry says (a terminal one in the desktop's
// terminal, x-terminal-emulator). False when it has no usable entry or does
// not start.
bool StartDesktopEntry(const QString& id, const QString& path) {
    QFile file(QString::fromStdString(FindDesktopEntry(id.toStdString())));
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly)) return false;
    // An entry is a few kilobytes; what lies past 1 MiB is not read.
    const std::optional<DesktopEntry> entry = ParseDesktopEntry(file.read(1 << 20).toStdString());
    if (!entry) return false;
    const std::string url = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded).toStdString();
    std::vector<std::string> args = ExecArguments(entry->cExec, path.toStdString(), url);
    if (args.empty()) return false;
    if (entry->lTerminal) args.insert(args.begin(), {"x-terminal-emulator", "-e"});
    QStringList rest;
    for (auto arg = args.begin() + 1; arg != args.end(); ++arg) rest << QString::fromStdString(*arg);
    QProcess viewer;
    viewer.setProgram(QStandardPaths::findExecutable(QString::fromStdString(args.front())));
    viewer.setArguments(rest);
    viewer.setStandardInputFile(QProcess::nullDevice());
    viewer.setStandardOutputFile(QProcess::nullDevice());
    viewer.setStandardErrorFile(QProcess::nullDevice());
    return !viewer.program().isEmpty() && viewer.startDetached();
}

// Opens the report with whatever the desktop opens it with: xdg-open, which
// on a plain desktop goes by what `file` says the report is; without xdg-open
// Qt's own launcher. Calls failed() when no viewer starts.
void OpenWithDesktop(const QString& path, std::function<void()> failed) {
    const QString opener = QStandardPaths::findExecutable("xdg-open");
    if (opener.isEmpty()) {
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) failed();
        return;
    }
    RunHelper(opener, {path}, false, [failed](bool ok, const QByteArray&) {
        if (!ok) failed();
    });
}

// Opens the report in the user's viewer for plain text, the default for
// text/plain that xdg-mime names. The report's last byte (26) makes `file`
// call it application/octet-stream, so xdg-open alone would find no viewer
// on a plain desktop. Without such a default (a desktop environment may still
// know one) or when it does not start, through the desktop's opener. Calls
// failed() when no viewer starts.
void OpenReport(const QString& path, std::function<void()> failed) {
    const QString mime = QStandardPaths::findExecutable("xdg-mime");
    if (mime.isEmpty()) return OpenWithDesktop(path, failed);
    RunHelper(mime, {"query", "default", "text/plain"}, true, [path, failed](bool ok, const QByteArray& out) {
        const QString id = QString::fromUtf8(out).section('\n', 0, 0).trimmed();
        if (!ok || id.isEmpty() || !StartDesktopEntry(id, path)) OpenWithDesktop(path, failed);
    });
}

// The top row: the error's icon and its description line with the
// operation, as plain text (names from the table file reach it: never read
// as markup).
QHBoxLayout* DescriptionRow(const QDialog& dlg, const TError& e) {
    auto* icon = new QLabel;
    icon->setPixmap(dlg.style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
    std::string text = DescriptionLine(e);
    if (!e.cOperation.empty()) text += e.cOperation.front() == '\n' ? e.cOperation : "\n" + e.cOperation;
    auto* message = new QLabel;
    message->setTextFormat(Qt::PlainText);
    message->setText(QString::fromStdString(text));
    message->setObjectName("description");
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* row = new QHBoxLayout;
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(message, 1);
    return row;
}

// The calls on the stack, innermost first.
QListWidget* CallList(const std::vector<std::string>& aCalls) {
    auto* calls = new QListWidget;
    calls->setObjectName("calls");
    for (const std::string& c : aCalls) calls->addItem(QString::fromStdString(c));
    calls->setMaximumHeight(120);
    return calls;
}

// The line that says where the report is, hidden until no viewer starts.
QLabel* ReportPathLine() {
    auto* where = new QLabel;
    where->setObjectName("reportPath");
    where->setTextFormat(Qt::PlainText);
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    where->hide();
    return where;
}

// A button for each answer the error allows, in the order Retry, Quit,
// Default: it records the choice and closes the dialog. Quit is the default.
void AddAnswerButtons(QDialog& dlg, QHBoxLayout* row, const TError& e, DialogChoice& choice) {
    row->addStretch();
    auto add = [&](const char* label, DialogChoice answer) {
        auto* b = new QPushButton(label);
        b->setAutoDefault(false);
        row->addWidget(b);
        QObject::connect(b, &QPushButton::clicked, &dlg, [&dlg, &choice, answer] {
            choice = answer;
            dlg.accept();
        });
        return b;
    };
    if (e.lCanRetry) add("&Retry", DialogChoice::Retry);
    QPushButton* quit = add("&Quit", DialogChoice::Quit);
    if (e.lCanDefault) add("&Default", DialogChoice::Default);
    quit->setDefault(true);
    quit->setFocus();
}

// "Show report": opens the report at reportPath (off without one); when no
// viewer starts, the line `where` says where the report is.
QPushButton* ReportButton(QDialog& dlg, const QString& reportPath, QLabel* where) {
    auto* button = new QPushButton("Show re&port");
    button->setAutoDefault(false);
    button->setEnabled(!reportPath.isEmpty());
    QPointer<QLabel> whereGuard(where);
    QPointer<QDialog> dlgGuard(&dlg);
    QObject::connect(button, &QPushButton::clicked, &dlg, [reportPath, whereGuard, dlgGuard] {
        OpenReport(reportPath, [reportPath, whereGuard, dlgGuard] {
            if (!whereGuard || !dlgGuard) return;
            whereGuard->setText("No viewer started. The report is the file\n" + reportPath);
            whereGuard->show();
            dlgGuard->adjustSize();
        });
    });
    return button;
}

// Puts the dialog, frame included, in the middle of the primary screen.
void CentreOnScreen(QDialog& dlg) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // The frame is centred: the window manager is asked beforehand for
        // the frame it will add around the still hidden dialog.
        const QMargins m = qt::PredictedFrame(&dlg);
        QRect outer(QPoint(), dlg.size().grownBy(m));
        outer.moveCenter(screen->availableGeometry().center());
        dlg.setGeometry(QRect(outer.topLeft() + QPoint(m.left(), m.top()), dlg.size()));
    }
}

}  // namespace

ErrorAnswer AnswerFor(DialogChoice choice, bool lLoopRunning) {
    switch (choice) {
        case DialogChoice::Retry: return lLoopRunning ? ErrorAnswer::Retry : ErrorAnswer::Quit;
        case DialogChoice::Default: return ErrorAnswer::Default;
        case DialogChoice::Quit:
        case DialogChoice::Closed: break;
    }
    return ErrorAnswer::Quit;
}

std::string ErrorReport(const TError& e, const std::vector<std::string>& aCalls, bool lLoopRunning) {
    std::string out;
    out += "Error report, " + Now() + "\n";
    Section(out, "Error");
    out += DescriptionLine(e) + "\n";
    if (!e.cOperation.empty()) {
        std::string op = e.cOperation;
        if (op.front() == '\n') op.erase(0, 1);
        out += "Operation: " + op + "\n";
    }
    out += std::string("Retry: ") + (e.lCanRetry ? "allowed" : "not allowed") +
           ", Default: " + (e.lCanDefault ? "allowed" : "not allowed") + "\n";

    Section(out, "Calls on the stack");
    if (aCalls.empty()) out += "(none recorded)\n";
    for (const std::string& call : aCalls) out += "   Called from " + call + "\n";

    Section(out, "Program");
    out += "Executable:        " + Executable() + "\n";
    out += "Process id:        " + std::to_string(::getpid()) + "\n";
    out += "Working directory: " + WorkingDirectory() + "\n";
    out += std::string("Message loop:      ") + (lLoopRunning ? "running" : "not running") + "\n";
    TWindow* main = MainWindow();
    out += "Main window:       " + (main ? "\"" + main->cCaption + "\"" : std::string("none yet")) + "\n";
    out += "Toolkit:           Qt " + std::string(qVersion());
    if (qApp) out += ", platform " + QGuiApplication::platformName().toStdString();
    out += "\n";

    for (const TReportSection& section : ReportSections()) {
        Section(out, section.cTitle.c_str());
        out += section.bText();
    }
    out += '\x1A';
    return out;
}

bool WriteErrorReport(const std::string& cPath, const std::string& cText) {
    // A new file of a name no one else uses, made with mode 0666: the kernel
    // applies the umask (and a default ACL of the directory).
    std::random_device rng;
    std::string tmpl;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%08x", static_cast<unsigned>(rng()));
        tmpl = cPath + suffix;
        fd = ::open(tmpl.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    const bool ok = WriteAll(fd, cText);
    const bool closed = ::close(fd) == 0;
    if (!ok || !closed || ::rename(tmpl.c_str(), cPath.c_str()) != 0) {
        ::unlink(tmpl.c_str());
        return false;
    }
    return true;
}

DialogChoice ShowErrorDialog(const TError& e, const std::vector<std::string>& aCalls,
                             const std::string& cReportPath) {
    QDialog dlg;
    dlg.setObjectName("kitErrorDialog");
    dlg.setWindowTitle("Error " + QString::fromStdString(e.cSubSystem) + "/" + QString::number(e.nSubCode));
    dlg.setModal(true);
    auto* layout = new QVBoxLayout(&dlg);
    layout->addLayout(DescriptionRow(dlg, e));
    layout->addWidget(new QLabel("Calls on the stack:"));
    layout->addWidget(CallList(aCalls));
    QLabel* where = ReportPathLine();
    layout->addWidget(where);
    DialogChoice choice = DialogChoice::Closed;
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    AddAnswerButtons(dlg, buttons, e, choice);
    buttons->addWidget(ReportButton(dlg, QString::fromStdString(cReportPath), where));
    dlg.adjustSize();
    CentreOnScreen(dlg);
    dlg.exec();
    return choice;
}

ErrorHandler MakeErrorHandler(ErrorHandlerOptions options) {
    if (!options.dialog) options.dialog = ShowErrorDialog;
    if (!options.loopRunning) options.loopRunning = [] { return MessageLoopRunning(); };
    return [options](const TError& e) {
        if (IsQuietError(e)) return ErrorAnswer::Default;
        const std::vector<std::string> calls = CallStack();
        const bool running = options.loopRunning();
        // A report that cannot be written is no reason to stop; the dialog
        // then offers no report (an older one may still have the name).
        const std::string path =
            QFileInfo(QString::fromStdString(options.cReportPath)).absoluteFilePath().toStdString();
        const bool written = WriteErrorReport(path, ErrorReport(e, calls, running));
        return AnswerFor(options.dialog(e, calls, written ? path : std::string()), running);
    };
}

void InstallErrorHandler() { SetErrorHandler(MakeErrorHandler()); }

}  // namespace kit::controls
