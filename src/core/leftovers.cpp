/*
 * Clears what interrupted saves left behind, in two sweeps whose counts are added up. The first
 * goes through the data folder, glos/ and the recovery folder for files whose name, less its
 * random suffix, is one the program saves. The second looks beside the data folder for staging
 * folders and removes them with their contents. A removal that fails is not counted and does not
 * stop the rest.
 */
#include "leftovers.h"

#include "file_io.h"
#include "journal.h"

#include <QDir>
#include <QFileInfo>

namespace core {
namespace {

// NAME plus "." (or the given separator) and six ASCII letters or digits.
bool hasRandomSuffix(QStringView name, qsizetype stem)
{
    if (name.size() != stem + 6)
        return false;
    for (QChar c : name.last(6)) {
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
            return false;
    }
    return true;
}

bool isDataFileTemporary(const QString &folderPrefix, const QString &name)
{
    if (name.size() <= 7 || name[name.size() - 7] != u'.' || !hasRandomSuffix(name, name.size() - 6))
        return false;
    // In glos/, djur.kovra.a1B2c3 loses 7 characters and becomes glos/djur.kovra, which
    // isJournalTarget accepts.
    const QString target = folderPrefix + name.chopped(7);
    // The recovery copies of the notes and the editor, in osparat/.
    static const QStringList recoveryCopies = {QStringLiteral("osparat/notepad.kovra"),
                                               QStringLiteral("osparat/skriva.kovra")};
    // The journal is not a target of itself, so its name is added here.
    return isJournalTarget(target) || target == QStringLiteral("journal.kovra") || recoveryCopies.contains(target);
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

    // root() ends with a separator, which would leave fileName() empty.
    const QFileInfo folder(data.root().chopped(1));
    const QString stem = folder.fileName() + QStringLiteral(".new-");
    const QString parent = folder.absolutePath();
    int staging = 0;
    const auto entries = QDir(parent).entryInfoList({stem + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &e : entries) {
        // The wildcard above ignores case, so the exact prefix is checked again.
        if (!e.isSymLink() && e.fileName().startsWith(stem) && hasRandomSuffix(e.fileName(), stem.size()) &&
            QDir(e.absoluteFilePath()).removeRecursively())
            ++staging;
    }
    if (staging)
        syncFolder(parent);
    return removed + staging;
}

} // namespace core
