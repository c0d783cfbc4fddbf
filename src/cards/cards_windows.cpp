/*
 * Ties the name spela to a factory holding its own context copy.
 */
#include "cards_windows.h"

#include "spela_window.h"

namespace cards {

void registerWindows(const ui::AppContext &context)
{
    context.windows.add(QStringLiteral("spela"), [context] { return new SpelaWindow(context); });
}

} // namespace cards
