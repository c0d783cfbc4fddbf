#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <functional>
#include <optional>

// Whole-file reads and atomic replacement. Every write of the program goes through this file:
// each write's count is checked, the data is synced before the file takes its name, and the
// folder is synced after, so a full disk, an I/O error or a power loss never leaves a
// half-written or empty file where the old one was.
namespace core {

// A symbolic link in a data file's place is refused by reading and saving alike, so a save
// never writes through it to a file elsewhere. The editor's own files follow links, as any
// editor does.
enum class Links { Refuse, Follow };

// nullopt when the file is missing, is not a plain file (a folder, a pipe, a device, a refused
// symbolic link), is larger than maxBytes (checked before reading; the bounds are in
// size_bounds.h) or cannot be read completely.
std::optional<QByteArray> readFile(const QString &path, qint64 maxBytes, Links links = Links::Refuse);

// What the program creates in its data folder is the user's alone, whatever the umask.
inline constexpr QFileDevice::Permissions privateFileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
inline constexpr QFileDevice::Permissions privateFolderMode =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Replaces the file in one step: the data goes to a temporary beside it (core/temporary_name.h),
// is synced and renamed over the file. On failure the old file is left as it was, and so is a
// file that is not a plain one, that its owner made read-only, or that a pending journal names
// (core/journal.h: journalAllowsSave). A new file gets newFileMode
// (nullopt: the umask's default); an existing file keeps its mode.
bool saveFile(const QString &path, QByteArrayView bytes,
              std::optional<QFileDevice::Permissions> newFileMode = privateFileMode, Links links = Links::Refuse);

// Writes one piece; false once the write failed (the producer should stop then).
using PieceWriter = std::function<bool(QByteArrayView piece)>;
using Producer = std::function<bool(const PieceWriter &write)>;
// The same for content made piece by piece, so a large file needs no second copy in memory:
// `produce` writes the pieces and returns false when it cannot finish, which also leaves the
// old file as it was.
bool saveFileInPieces(const QString &path, const Producer &produce,
                      std::optional<QFileDevice::Permissions> newFileMode = privateFileMode,
                      Links links = Links::Refuse);

// The building blocks, for changes that span several files (the journal).
// Writes all of the bytes to a file opened unbuffered; false when the kernel stored fewer.
bool writeAll(QFileDevice &file, QByteArrayView bytes);
// Puts the file's data on disk; false when the sync failed.
bool syncData(QFileDevice &file);
// Puts the folder's entries (a rename, a new name) on disk.
bool syncFolder(const QString &folder);
// A new file beside path with a temporary's name (core/temporary_name.h), holding the bytes
// and synced, with the mode a save of path gives (path's own mode, or newFileMode or the
// default when path is new). Its name, or nullopt with nothing left behind.
std::optional<QString> writeBeside(const QString &path, QByteArrayView bytes,
                                   std::optional<QFileDevice::Permissions> newFileMode = privateFileMode);
// Gives the file `from` the name `to` in one step, replacing what `to` was (not synced).
bool replaceFile(const QString &from, const QString &to);

} // namespace core
