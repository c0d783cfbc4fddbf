#include "calc_windows.h"

namespace calc {

void registerWindows(const ui::AppContext &context)
{
    context.windows.add(QStringLiteral("rakna"), [] { return ui::placeholderWindow("rakna"); });
    context.windows.add(QStringLiteral("cigg"), [] { return ui::placeholderWindow("cigg"); });
    context.windows.add(QStringLiteral("ypk"), [] { return ui::placeholderWindow("ypk"); });
}

} // namespace calc
