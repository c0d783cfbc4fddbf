/*
 * Walks a folder recursively to read it into a map from relative path to contents, list its names,
 * or copy it, and prints such a map as text.
 */
#include "folder_tree.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace folders {
namespace {
// Without Hidden and System, dot files and broken symlinks would be left out.
constexpr auto kEverything = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
} // namespace

Tree tree(const QString &root, const Keep &keep)
{
    Tree entries;
    QDirIterator it(root, kEverything, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QString name = QDir(root).relativeFilePath(path);
        QByteArray bytes;
        if (it.fileInfo().isDir()) {
            // The slash tells an empty folder from an empty file, as both have empty bytes.
            name += u'/';
        } else {
            QFile f(path);
            bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
        }
        if (!keep || keep(name, path, bytes))
            entries.insert(name, bytes);
    }
    return entries;
}

QStringList names(const QString &root)
{
    QStringList found;
    QDirIterator it(root, kEverything, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        found << QDir(root).relativeFilePath(path) + (it.fileInfo().isDir() ? QStringLiteral("/") : QString());
    }
    // QDirIterator promises no order, so sorting makes two lists comparable.
    found.sort();
    return found;
}

QString describe(const Tree &tree)
{
    QStringList lines;
    // Percent-encoding keeps the contents on one line: "a b\n" becomes "a b%0A".
    for (auto it = tree.begin(); it != tree.end(); ++it)
        lines << it.key() + QStringLiteral(": ") + QString::fromLatin1(it.value().toPercentEncoding(" "));
    return lines.join(u'\n');
}

bool copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + u'/' + QDir(from).relativeFilePath(path);
        // QFile::copy creates no parent folders and refuses an existing target, so a folder must
        // come before its contents.
        const bool ok = it.fileInfo().isDir()
                            ? QDir().mkpath(target) && QFile::setPermissions(target, it.fileInfo().permissions())
                            : QFile::copy(path, target);
        // Entries already copied stay in place.
        if (!ok)
            return false;
    }
    return true;
}

} // namespace folders
