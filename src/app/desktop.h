#pragma once

#include <QString>

class QCoreApplication;
class QGuiApplication;

namespace app {

// The desktop file's id (its name without ".desktop"). The program gives it to Qt, so docks and
// shells match its windows to the launcher and its icon (on X11 the window class "kovra" does,
// through the file's StartupWMClass).
inline const QString kDesktopFileId = QStringLiteral("se.harvlund.kovra");

// Qt's own Swedish texts (Debian's qt_sv.qm, when it is installed) and the program's Swedish for
// the words they leave in English (the standard buttons, a few file dialog labels), whatever the
// desktop's language: the dialogs Qt draws speak Swedish like the windows.
void installSwedish(QCoreApplication &application);

// Both of the above: how the program meets the desktop.
void setUpDesktop(QGuiApplication &application);

// The Swedish the program gives a text of Qt's, or an empty string where it has none.
QString ownSwedish(const char *context, const char *sourceText);

} // namespace app
