/*
 * Registers a factory for each vocabulary window under its name. Each lambda holds its own copy of
 * the context, so it can run after registerWindows has returned.
 */
#include "vocab_windows.h"

#include "glosbygg_window.h"
#include "glosor_window.h"
#include "glostest_window.h"

namespace vocab {

void registerWindows(const ui::AppContext &context)
{
    context.windows.add(QStringLiteral("glosor"), [context] { return new GlosorWindow(context); });
    context.windows.add(QStringLiteral("glosbygg"), [context] { return new GlosbyggWindow(context); });
    context.windows.add(QStringLiteral("glostest"), [context] { return new GlostestWindow(context); });
}

} // namespace vocab
