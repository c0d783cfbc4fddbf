#include "file_io.h"

#include <QFile>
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
    const bool existed = QFile::exists(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (writeFault() && writeFault()(path)) {
        file.write(bytes.data(), bytes.size() / 2);
        file.cancelWriting();
        file.commit();
        return false;
    }
    if (file.write(bytes.data(), bytes.size()) != bytes.size()) {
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
