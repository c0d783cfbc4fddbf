#pragma once

#include "ui/app_context.h"

#include <QIcon>

class QApplication;

namespace app {

// Style, default font and icon that every window shares.
void applyLook(QApplication &application);
QIcon appIcon();

// Adds every window of the program to the window manager.
void registerAllWindows(const ui::AppContext &context);

class StartWatcher;

// The whole program after the command line: the look, the lock or the handover, the windows and
// the event loop; returns the exit code. The tests' own kovra passes a watcher.
int run(QApplication &application, StartWatcher *watcher = nullptr);

// Program start: sets up a missing data directory or finishes a change its journal names, then
// shows the start window ("fel" in it when the directory could not be set up). Returns the
// start window.
QWidget *launch(const ui::AppContext &context);

} // namespace app
