#include "data_directory.h"

#include "file_io.h"
#include "temporary_name.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace core {

DataDirectory::DataDirectory(QString root) : m_root(QDir::fromNativeSeparators(std::move(root)))
{
    if (!m_root.isEmpty() && !m_root.endsWith(u'/'))
        m_root.append(u'/');
}

DataDirectory DataDirectory::standard()
{
#if defined(Q_OS_WIN)
    return DataDirectory(QStringLiteral("c:/program/kovra/"));
#elif defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // Read here rather than through QStandardPaths, which takes a relative XDG_DATA_HOME as it is
    // and falls back to "/" without HOME.
    return fromXdg(qEnvironmentVariable("XDG_DATA_HOME"), qEnvironmentVariable("HOME"));
#else
    return DataDirectory(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                         QStringLiteral("/kovra/"));
#endif
}

DataDirectory DataDirectory::fromXdg(const QString &xdgDataHome, const QString &home)
{
    if (!xdgDataHome.isEmpty() && QDir::isAbsolutePath(xdgDataHome))
        return DataDirectory(QDir::cleanPath(xdgDataHome + QStringLiteral("/kovra")));
    if (!home.isEmpty() && QDir::isAbsolutePath(home))
        return DataDirectory(QDir::cleanPath(home + QStringLiteral("/.local/share/kovra")));
    return DataDirectory(QString());
}

DataDirectory::Setup DataDirectory::ensureExists() const
{
    if (!isValid())
        return Setup::Failed;
    const QString target = m_root.chopped(1);
    const QFileInfo info(target);
    // A file in the folder's place is no data directory; leave it alone and report it.
    if (info.exists())
        return info.isDir() ? Setup::Existed : Setup::Failed;

    // Parents that are missing too, nearest first: a failure takes them away again.
    QStringList madeParents;
    for (QString p = info.absolutePath(); !QFileInfo::exists(p) && !QDir(p).isRoot();
         p = QFileInfo(p).absolutePath())
        madeParents << p;
    const auto fail = [&madeParents] {
        for (const QString &p : madeParents)
            QDir().rmdir(p);
        return Setup::Failed;
    };
    if (!QDir().mkpath(info.absolutePath()))
        return fail();
    // Named as the program's temporaries are, so a start after a crash here knows it for its own.
    QString staging;
    for (int attempt = 0; attempt < 100 && staging.isEmpty(); ++attempt) {
        const QString name = temporaryName(target);
        if (QDir().mkdir(name, privateFolderMode))
            staging = name;
        else if (!QFileInfo(name).exists() && !QFileInfo(name).isSymLink())
            break;
    }
    if (staging.isEmpty())
        return fail();

    const QString dir = staging + u'/';
    const QByteArray zeroCount = " 0 \r\n";
    QByteArray scores;
    for (int i = 0; i < 5; ++i)
        scores += "\r\n 0 \r\n";
    const auto makeFolder = [&dir](const QString &name) {
        return QDir(dir).mkdir(name, privateFolderMode) && QFile::setPermissions(dir + name, privateFolderMode);
    };
    const bool ok = QFile::setPermissions(staging, privateFolderMode) && makeFolder(QStringLiteral("glos")) &&
                    makeFolder(QStringLiteral("text")) && saveFile(dir + QStringLiteral("paf.kovra"), "\r\n") &&
                    saveFile(dir + QStringLiteral("glos/filer.kvr"), zeroCount) &&
                    saveFile(dir + QStringLiteral("bygg1.kovra"), zeroCount) &&
                    saveFile(dir + QStringLiteral("bygg2.kovra"), zeroCount) &&
                    saveFile(dir + QStringLiteral("hiscore.kovra"), scores) &&
                    // Every name in it on disk before the folder takes its own, so a power loss
                    // cannot leave the data folder there with files missing.
                    syncFolder(dir + QStringLiteral("glos")) && syncFolder(dir + QStringLiteral("text")) &&
                    syncFolder(staging);
    if (!ok || !QDir().rename(staging, target)) {
        QDir(staging).removeRecursively();
        return fail();
    }
    // The folder's new name on disk, and the parents made for it in theirs. It is whole and in
    // place already, so a failed sync does not undo the setup.
    syncFolder(info.absolutePath());
    for (const QString &p : madeParents)
        syncFolder(QFileInfo(p).absolutePath());
    return Setup::Created;
}

} // namespace core
