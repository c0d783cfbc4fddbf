/*
 * Registers the factories that open the "notepad" and "skriva" windows, each holding its own copy
 * of the context.
 */
#include "text_windows.h"

#include "notepad_window.h"
#include "skriva_window.h"

namespace text {

void registerWindows(const ui::AppContext &context)
{
    context.windows.add(QStringLiteral("notepad"), [context] { return new NotepadWindow(context); });
    context.windows.add(QStringLiteral("skriva"), [context] { return SkrivaWindow::create(context); });
}

} // namespace text
