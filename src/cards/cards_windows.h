#pragma once

#include "ui/app_context.h"

namespace cards {

// Adds this tool's windows to the window manager.
void registerWindows(const ui::AppContext &context);

} // namespace cards
