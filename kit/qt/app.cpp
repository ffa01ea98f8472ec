/*
 * Starts QApplication with only the program name, then installs the Qt window system and panel
 * peers; destruction removes both before the QApplication is deleted.
 */
#include "kit/qt/app.h"

#include <QApplication>

#include "kit/core/peer.h"
#include "kit/qt/toplevel.h"
#include "kit/qt/widget_peer.h"

namespace kit::qt {

Application::Application(const char* argv0) : name_(argv0 && *argv0 ? argv0 : "layoutdemo") {
    argv_[0] = name_.data();
    app_ = std::make_unique<QApplication>(argc_, argv_);
    QApplication::setQuitOnLastWindowClosed(false);
    InstallWindowSystem();
    InstallPanelPeers();
}

Application::~Application() {
    SetPeerFactory(nullptr);
    UninstallWindowSystem();
}

}  // namespace kit::qt
