/*
 * Registers a factory for ByggareWindow under "byggare"; it keeps its own context copy.
 */
#include "lists_windows.h"

#include "byggare_window.h"

namespace lists {

void registerWindows(const ui::AppContext &context)
{
    context.windows.add(QStringLiteral("byggare"), [context] { return new ByggareWindow(context); });
}

} // namespace lists
