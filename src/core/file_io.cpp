#include "file_io.h"

#include "journal.h"
#include "temporary_name.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace core {
namespace {
// A large file is handed to the disk as it is written rather than all in the final sync, so the
// disk works while the rest is made: the sync before the rename then waits for the tail alone.
// Every 256 KiB, about each piece the editor writes: every 4 MiB, a 1 MB save waited for all of
// it in the sync, and 5 and 20 MB saves took up to 1.2 times as long (50 MB as long).
constexpr qint64 kWriteBackBytes = 256 << 10;

// Starts writing out what lies in [from, to) of the file without waiting for it; the sync
// before the rename still decides whether the data is on disk.
void startWriteBack(QFileDevice &file, qint64 from, qint64 to)
{
#ifdef Q_OS_LINUX
    const int fd = file.handle();
    if (fd >= 0)
        ::sync_file_range(fd, from, to - from, SYNC_FILE_RANGE_WRITE);
#else
    Q_UNUSED(file);
    Q_UNUSED(from);
    Q_UNUSED(to);
#endif
}
// Opens a new, empty temporary beside path (core/temporary_name.h), unbuffered so each write
// reaches the kernel here and its count tells the truth, with the mode a save of path gives:
// path's own mode, or newFileMode (nullopt: the umask's default) when path is new.
bool openTemporary(QFile &file, const QString &path, std::optional<QFileDevice::Permissions> newFileMode)
{
    const QFileInfo target(path);
    const auto mode = target.exists() ? std::optional(target.permissions()) : newFileMode;
    for (int attempt = 0; attempt < 100; ++attempt) {
        file.setFileName(temporaryName(path));
        // NewOnly: never a file (or a link) that is already there.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            if (QFileInfo(file.fileName()).isSymLink() || QFileInfo::exists(file.fileName()))
                continue;
            return false;
        }
        // The mode before the content, so the content never shows under the umask's mode.
        if (mode && !file.setPermissions(*mode)) {
            file.close();
            file.remove();
            return false;
        }
        return true;
    }
    return false;
}

// Where a chain of symbolic links ends, even when nothing is there yet.
QString linkTarget(const QString &path)
{
    QFileInfo info(path);
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.filePath();
}

} // namespace

std::optional<QByteArray> readFile(const QString &path, qint64 maxBytes, Links links)
{
    // Only plain files: a pipe would block the event thread on opening, and a device such as
    // /dev/zero never ends.
    const QFileInfo info(path);
    if (!info.isFile() || (links == Links::Refuse && info.isSymLink()))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The size of the open file (fstat), so a huge or sparse file is refused unread.
    const qint64 size = file.size();
    if (size < 0 || size > maxBytes)
        return std::nullopt;
    // One byte more than the size tells a file that grew meanwhile, without reading on.
    QByteArray bytes = file.read(size + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() != size)
        return std::nullopt;
    return bytes;
}

bool saveFile(const QString &path, QByteArrayView bytes, std::optional<QFileDevice::Permissions> newFileMode,
              Links links)
{
    return saveFileInPieces(
        path, [bytes](const PieceWriter &write) { return write(bytes); }, newFileMode, links);
}

bool saveFileInPieces(const QString &path, const Producer &produce,
                      std::optional<QFileDevice::Permissions> newFileMode, Links links)
{
    const QFileInfo info(path);
    // A rename over the link would put the file in the link's place; a refused link stays.
    if (links == Links::Refuse && info.isSymLink())
        return false;
    const QString target = links == Links::Follow ? linkTarget(path) : path;
    const QFileInfo existing(target);
    // Never a folder or a device; a file the user made read-only stays as it is.
    if (existing.exists() && (!existing.isFile() || !existing.isWritable()))
        return false;
    // A pending change of several files would undo this save when it is finished later.
    if (!journalAllowsSave(target))
        return false;
    QFile file;
    if (!openTemporary(file, target, newFileMode))
        return false;
    qint64 written = 0, handedOn = 0;
    const PieceWriter write = [&file, &written, &handedOn](QByteArrayView piece) {
        if (!writeAll(file, piece))
            return false;
        written += piece.size();
        if (written - handedOn >= kWriteBackBytes) {
            startWriteBack(file, handedOn, written);
            handedOn = written;
        }
        return true;
    };
    const bool whole = produce(write) && syncData(file);
    file.close();
    if (!whole || !replaceFile(file.fileName(), target)) {
        file.remove();
        return false;
    }
    // The new file is whole and in place now. A folder that cannot be synced leaves the rename
    // as durable as the file system allows; reporting a failure would say the old file is
    // still there, and after a password change that would lock the user out.
    syncFolder(QFileInfo(target).absolutePath());
    return true;
}

bool writeAll(QFileDevice &file, QByteArrayView bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const qint64 n = file.write(bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            return false;
        done += n;
    }
    return file.error() == QFileDevice::NoError;
}

bool syncData(QFileDevice &file)
{
#ifdef Q_OS_UNIX
    const int fd = file.handle();
    if (fd < 0)
        return false;
    int rc;
    do
        rc = ::fdatasync(fd);
    while (rc != 0 && errno == EINTR);
    return rc == 0;
#else
    return file.flush();
#endif
}

bool syncFolder(const QString &folder)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int rc;
    do
        rc = ::fsync(fd);
    while (rc != 0 && errno == EINTR);
    ::close(fd);
    // Some file systems cannot sync a folder (EINVAL); the rename is then as safe as they allow.
    return rc == 0 || errno == EINVAL;
#else
    // Windows cannot open a folder for syncing; NTFS orders its metadata itself.
    Q_UNUSED(folder);
    return true;
#endif
}

std::optional<QString> writeBeside(const QString &path, QByteArrayView bytes,
                                   std::optional<QFileDevice::Permissions> newFileMode)
{
    QFile file;
    if (!openTemporary(file, path, newFileMode))
        return std::nullopt;
    const bool ok = writeAll(file, bytes) && syncData(file);
    file.close();
    if (!ok) {
        file.remove();
        return std::nullopt;
    }
    return file.fileName();
}

bool replaceFile(const QString &from, const QString &to)
{
#ifdef Q_OS_WIN
    return MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(from).utf16()),
                       reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(to).utf16()),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
#else
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
}

} // namespace core
