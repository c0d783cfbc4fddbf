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

// Program start: sets up a missing data directory or finishes a change its journal names, then
// shows the start window ("fel" in it when the directory could not be set up). Returns the
// start window.
QWidget *launch(const ui::AppContext &context);

} // namespace app
