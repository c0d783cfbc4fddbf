#pragma once

#include "ui/app_context.h"

namespace shell {

// Adds start and losenord to the window manager.
void registerWindows(const ui::AppContext &context);

} // namespace shell
