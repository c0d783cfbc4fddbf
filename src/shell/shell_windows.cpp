/*
 * Registers two window factories by name, each lambda holding its own copy of the context rather
 * than a reference.
 */
#include "shell_windows.h"

#include "losenord_window.h"
#include "start_window.h"

namespace shell {

void registerWindows(const ui::AppContext &context)
{
    context.windows.add(QStringLiteral("start"), [context] { return new StartWindow(context); });
    context.windows.add(QStringLiteral("losenord"), [context] { return new LosenordWindow(context); });
}

} // namespace shell
