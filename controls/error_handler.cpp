#include "controls/error_handler.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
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

// Opens the report with the desktop's viewer, without a shell: through
// xdg-open, the opener Qt itself uses outside a desktop environment, whose
// exit status tells when no viewer could be started; without xdg-open through
// Qt's own launcher. Calls failed() when no viewer starts.
void OpenReport(const QString& path, std::function<void()> failed) {
    const QString opener = QStandardPaths::findExecutable("xdg-open");
    if (opener.isEmpty()) {
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) failed();
        return;
    }
    // Owned by the application while it runs: a viewer that xdg-open waits
    // for may outlive the dialog.
    auto* process = new QProcess(qApp);
    process->setProgram(opener);
    process->setArguments({path});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process,
                     [process, failed](int code, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || code != 0) failed();
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, failed](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart) return;
        failed();
        process->deleteLater();
    });
    process->start();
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
    auto* icon = new QLabel;
    icon->setPixmap(dlg.style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
    std::string text = DescriptionLine(e);
    if (!e.cOperation.empty()) text += e.cOperation.front() == '\n' ? e.cOperation : "\n" + e.cOperation;
    // Names from the table file reach the text: never read as markup.
    auto* message = new QLabel;
    message->setTextFormat(Qt::PlainText);
    message->setText(QString::fromStdString(text));
    message->setObjectName("description");
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addWidget(message, 1);
    layout->addLayout(top);

    layout->addWidget(new QLabel("Calls on the stack:"));
    auto* calls = new QListWidget;
    calls->setObjectName("calls");
    for (const std::string& c : aCalls) calls->addItem(QString::fromStdString(c));
    calls->setMaximumHeight(120);
    layout->addWidget(calls);

    DialogChoice choice = DialogChoice::Closed;
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto addButton = [&](const char* label, std::optional<DialogChoice> answer) {
        auto* b = new QPushButton(label);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        if (answer) {
            QObject::connect(b, &QPushButton::clicked, &dlg, [&dlg, &choice, a = *answer] {
                choice = a;
                dlg.accept();
            });
        }
        return b;
    };
    if (e.lCanRetry) addButton("&Retry", DialogChoice::Retry);
    QPushButton* quit = addButton("&Quit", DialogChoice::Quit);
    if (e.lCanDefault) addButton("&Default", DialogChoice::Default);
    QPushButton* report = addButton("Show re&port", std::nullopt);
    const QString reportPath = QString::fromStdString(cReportPath);
    report->setEnabled(!reportPath.isEmpty());
    // Where the report is, said when no viewer starts.
    auto* where = new QLabel;
    where->setObjectName("reportPath");
    where->setTextFormat(Qt::PlainText);
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    where->hide();
    QPointer<QLabel> whereGuard(where);
    QPointer<QDialog> dlgGuard(&dlg);
    QObject::connect(report, &QPushButton::clicked, &dlg, [reportPath, whereGuard, dlgGuard] {
        OpenReport(reportPath, [reportPath, whereGuard, dlgGuard] {
            if (!whereGuard || !dlgGuard) return;
            whereGuard->setText("No viewer started. The report is the file\n" + reportPath);
            whereGuard->show();
            dlgGuard->adjustSize();
        });
    });
    quit->setDefault(true);
    quit->setFocus();
    layout->addWidget(where);
    layout->addLayout(buttons);

    dlg.adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // The frame is centred: the window manager is asked beforehand for
        // the frame it will add around the still hidden dialog.
        const QMargins m = qt::PredictedFrame(&dlg);
        QRect outer(QPoint(), dlg.size().grownBy(m));
        outer.moveCenter(screen->availableGeometry().center());
        dlg.setGeometry(QRect(outer.topLeft() + QPoint(m.left(), m.top()), dlg.size()));
    }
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
