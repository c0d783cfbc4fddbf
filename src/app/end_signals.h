#pragma once

#include <functional>

class QGuiApplication;

namespace app {

// When the program is ended from outside (SIGTERM, SIGHUP, the desktop session's end), a save of
// the notes or the editor that is writing ends first, and then the texts still unsaved are
// written as recovery copies; a signal then ends the program as it would have without this.
// Should that take more than 75 seconds, the program ends all the same. `ending` is told when the
// end begins (tests).
void keepUnsavedTextsAtEnd(QGuiApplication &application, std::function<void()> ending = {});

} // namespace app
