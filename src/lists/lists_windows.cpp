#include "lists_windows.h"

namespace lists {

void registerWindows(const ui::AppContext &context)
{
    context.windows.add(QStringLiteral("byggare"), [] { return ui::placeholderWindow("byggare"); });
}

} // namespace lists
