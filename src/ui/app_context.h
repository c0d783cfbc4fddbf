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

} // namespace ui
