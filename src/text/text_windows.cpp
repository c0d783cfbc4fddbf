#include "text_windows.h"

namespace text {

void registerWindows(const ui::AppContext &context)
{
    context.windows.add(QStringLiteral("notepad"), [] { return ui::placeholderWindow("notepad"); });
    context.windows.add(QStringLiteral("skriva"), [] { return ui::placeholderWindow("skriva"); });
}

} // namespace text
