#pragma once

#include "core/data_directory.h"
#include "core/random_source.h"
#include "ui/window_manager.h"

namespace ui {

// What every window factory needs: where the data lives, the other windows, the random source.
struct AppContext
{
    core::DataDirectory data;
    WindowManager &windows;
    core::RandomSource &random;
};

// An empty window named after its form, for tools that are not built yet.
QWidget *placeholderWindow(const char *form);

} // namespace ui
