/*
 * Ties the names rakna, cigg and ypk to factories that build a new window per call, each holding
 * its own copy of the context.
 */
#include "calc_windows.h"

#include "cigg_window.h"
#include "rakna_window.h"
#include "ypk_window.h"

namespace calc {

void registerWindows(const ui::AppContext &context)
{
    context.windows.add(QStringLiteral("rakna"), [context] { return new RaknaWindow(context); });
    context.windows.add(QStringLiteral("cigg"), [context] { return new CiggWindow(context); });
    context.windows.add(QStringLiteral("ypk"), [context] { return new YpkWindow(context); });
}

} // namespace calc
