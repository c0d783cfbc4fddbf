#include "file_io.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace core {
namespace {
std::function<bool(const QString &)> &writeFault()
{
    static std::function<bool(const QString &)> fault;
    return fault;
}
} // namespace

std::optional<QByteArray> readFile(const QString &path)
{
    // Only plain files: a pipe would block the event thread on opening, and a device such as
    // /dev/zero never ends.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError || (file.size() >= 0 && bytes.size() != file.size()))
        return std::nullopt;
    return bytes;
}

bool saveFile(const QString &path, QByteArrayView bytes, std::optional<QFileDevice::Permissions> newFileMode)
{
    return saveFileInPieces(
        path, [bytes](const PieceWriter &write) { return write(bytes); }, newFileMode);
}

bool saveFileInPieces(const QString &path, const std::function<bool(const PieceWriter &write)> &produce,
                      std::optional<QFileDevice::Permissions> newFileMode)
{
    const bool existed = QFile::exists(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const bool fault = writeFault() && writeFault()(path);
    const PieceWriter write = [&file, fault](QByteArrayView piece) {
        if (fault) {
            file.write(piece.data(), piece.size() / 2);
            return false;
        }
        return file.write(piece.data(), piece.size()) == piece.size();
    };
    if (!produce(write) || fault) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    if (!existed && newFileMode)
        file.setPermissions(*newFileMode);
    return file.commit();
}

namespace testing {
void setWriteFault(std::function<bool(const QString &)> failFor)
{
    writeFault() = std::move(failFor);
}
} // namespace testing

} // namespace core
