#pragma once

#include "core/file_io.h"

#include <QString>
#include <functional>

// While it lives, saves fail after writing part of their data: every save, or those of one path.
struct WriteFault
{
    WriteFault()
    {
        core::testing::setWriteFault([](const QString &) { return true; });
    }
    explicit WriteFault(const QString &failing)
    {
        core::testing::setWriteFault([failing](const QString &path) { return path == failing; });
    }
    // Saves fail where fails(path) says so; it may count the saves.
    explicit WriteFault(std::function<bool(const QString &)> fails)
    {
        core::testing::setWriteFault(std::move(fails));
    }
    ~WriteFault() { core::testing::setWriteFault({}); }
    WriteFault(const WriteFault &) = delete;
    WriteFault &operator=(const WriteFault &) = delete;
};
