#include "file_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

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
std::function<bool(const QString &)> &writeFault()
{
    static std::function<bool(const QString &)> fault;
    return fault;
}

// A large file is handed to the disk as it is written rather than all in the final sync, so the
// disk works while the rest is made: the sync before the rename then waits for the tail alone.
constexpr qint64 kWriteBackBytes = 4 << 20;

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
    // QSaveFile would replace the file the link leads to, wherever that is.
    if (links == Links::Refuse && QFileInfo(path).isSymLink())
        return false;
    const bool existed = QFile::exists(path);
    QSaveFile file(path);
    // Unbuffered, so each write reaches the kernel here and its count tells the truth; a
    // buffered QSaveFile hides a failed flush inside commit().
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const bool fault = writeFault() && writeFault()(path);
    qint64 written = 0, handedOn = 0;
    const PieceWriter write = [&file, fault, &written, &handedOn](QByteArrayView piece) {
        if (fault) {
            file.write(piece.data(), piece.size() / 2);
            return false;
        }
        if (!writeAll(file, piece))
            return false;
        written += piece.size();
        if (written - handedOn >= kWriteBackBytes) {
            startWriteBack(file, handedOn, written);
            handedOn = written;
        }
        return true;
    };
    if (!produce(write) || fault || !syncData(file)) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    // The mode is set on the still nameless file, so it never shows with the umask's.
    if (!existed && newFileMode && !file.setPermissions(*newFileMode)) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    if (!file.commit())
        return false;
    // The new file is whole and in place now. A folder that cannot be synced leaves the rename
    // as durable as the file system allows; reporting a failure would say the old file is
    // still there, and after a password change that would lock the user out.
    syncFolder(QFileInfo(path).absolutePath());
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
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const QFileInfo target(path);
    const bool existed = target.exists();
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = path + u'.';
        for (int i = 0; i < 6; ++i)
            name += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)]);
        QFile file(name);
        // NewOnly: never a file (or a link) that is already there.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            if (QFileInfo(name).isSymLink() || QFileInfo::exists(name))
                continue;
            return std::nullopt;
        }
        // The mode before the content, so the content never shows under the umask's mode.
        const auto mode = existed ? std::optional(target.permissions()) : newFileMode;
        bool ok = !mode || file.setPermissions(*mode);
        if (ok && writeFault() && writeFault()(path)) {
            file.write(bytes.data(), bytes.size() / 2);
            ok = false;
        }
        ok = ok && writeAll(file, bytes) && syncData(file);
        file.close();
        if (!ok) {
            file.remove();
            return std::nullopt;
        }
        return name;
    }
    return std::nullopt;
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

namespace testing {
void setWriteFault(std::function<bool(const QString &)> failFor)
{
    writeFault() = std::move(failFor);
}
} // namespace testing

} // namespace core
