#pragma once

class QGuiApplication;

namespace app {

// When the program is ended from outside (SIGTERM, SIGHUP, the desktop session's end), the
// unsaved texts of the notes and the editor are written as recovery copies at once; a signal
// then ends the program as it would have without this.
void keepUnsavedTextsAtEnd(QGuiApplication &application);

} // namespace app
