#pragma once

#include <QString>
#include <functional>

// While it lives, saves fail after writing part of their data: every save, or those of one path.
// It fails the real system calls of this process (write_fault.cpp): the first write to the
// temporary a save writes beside its file stores half of what it was given and later ones fail
// with ENOSPC, as on a disk that just filled up, and the temporary's fdatasync fails with EIO
// (so an empty file fails too). The program itself has no switch for it.
struct WriteFault
{
    WriteFault();
    explicit WriteFault(const QString &failing);
    // Saves fail where fails(path) says so, asked once a save with the path of the file it
    // replaces; it may count the saves.
    explicit WriteFault(std::function<bool(const QString &path)> fails);
    ~WriteFault();
    WriteFault(const WriteFault &) = delete;
    WriteFault &operator=(const WriteFault &) = delete;
};
