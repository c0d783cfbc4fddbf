#include "cards_windows.h"

namespace cards {

void registerWindows(const ui::AppContext &context)
{
    context.windows.add(QStringLiteral("spela"), [] { return ui::placeholderWindow("spela"); });
}

} // namespace cards
