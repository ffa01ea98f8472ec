// The start-up of a kit program on Qt.
#pragma once

#include <memory>
#include <string>

class QApplication;

namespace kit::qt {

// Prepares the toolkit for kit windows. Qt is handed the program's name only,
// so command-line arguments (-platform, -style, -geometry, ...) change
// nothing; QT_QPA_PLATFORM and Qt's other environment variables still apply.
// Installs the Qt window system and the panel peers; quitting is the kit's
// (its main window's destruction), not Qt's last-window-closed rule.
class Application {
public:
    explicit Application(const char* argv0);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

private:
    std::string name_;
    int argc_ = 1;
    char* argv_[2] = {nullptr, nullptr};
    std::unique_ptr<QApplication> app_;
};

}  // namespace kit::qt
