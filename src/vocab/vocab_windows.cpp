#include "vocab_windows.h"

namespace vocab {

void registerWindows(const ui::AppContext &context)
{
    context.windows.add(QStringLiteral("glosor"), [] { return ui::placeholderWindow("glosor"); });
    context.windows.add(QStringLiteral("glosbygg"), [] { return ui::placeholderWindow("glosbygg"); });
    context.windows.add(QStringLiteral("glostest"), [] { return ui::placeholderWindow("glostest"); });
}

} // namespace vocab
