#include "leftovers.h"

#include "file_io.h"
#include "journal.h"
#include "temporary_name.h"

#include <QDir>
#include <QFileInfo>

namespace core {
namespace {

// Whether the file is a temporary of a file this folder holds for the program; folderPrefix is
// the folder relative to the data folder.
bool isDataFileTemporary(const QString &folderPrefix, const QString &name)
{
    const auto stem = temporaryOf(name);
    if (!stem)
        return false;
    const QString target = folderPrefix + stem->toString();
    // osparat/ holds nothing but the windows' recovery copies.
    if (folderPrefix == u"osparat/")
        return !stem->contains(u'/') && stem->endsWith(u".kovra");
    return isJournalTarget(target) || target == QStringLiteral("journal.kovra");
}

int removeIn(const QString &folder, const QString &prefix)
{
    const QFileInfo info(folder);
    // A link in place of glos/ would lead the removal out of the data folder.
    if (!info.isDir() || info.isSymLink())
        return 0;
    int removed = 0;
    const auto entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &e : entries) {
        if (!e.isSymLink() && e.isFile() && isDataFileTemporary(prefix, e.fileName()) &&
            QFile::remove(e.absoluteFilePath()))
            ++removed;
    }
    if (removed)
        syncFolder(folder);
    return removed;
}

} // namespace

int removeStaleTemporaries(const DataDirectory &data)
{
    int removed = removeIn(data.root(), QString()) + removeIn(data.file(QStringLiteral("glos")), QStringLiteral("glos/")) +
                  removeIn(data.recoveryFolder().chopped(1), QStringLiteral("osparat/"));

    const QFileInfo folder(data.root().chopped(1));
    const QString parent = folder.absolutePath();
    int staging = 0;
    // Names compared as text: a wildcard filter would build a regular expression at every start,
    // and compiling it loads PCRE2's compiler (some 400 KB resident) for this one comparison.
    const QStringList names = QDir(parent).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString &name : names) {
        if (temporaryOf(name) != folder.fileName())
            continue;
        const QFileInfo e(parent + u'/' + name);
        if (!e.isSymLink() && QDir(e.absoluteFilePath()).removeRecursively())
            ++staging;
    }
    if (staging)
        syncFolder(parent);
    return removed + staging;
}

} // namespace core
