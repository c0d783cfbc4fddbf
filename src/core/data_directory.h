#pragma once

#include <QString>

namespace core {

// The folder that holds every data file. Passed to the windows, so tests use a temporary one.
class DataDirectory
{
public:
    explicit DataDirectory(QString root);
    // c:\program\kovra\ on Windows; elsewhere the generic data location + /kovra/.
    static DataDirectory standard();

    const QString &root() const { return m_root; } // ends with "/"
    QString file(const QString &name) const { return m_root + name; }
    QString glos(const QString &name) const { return m_root + QStringLiteral("glos/") + name; }
    QString textFolder() const { return m_root + QStringLiteral("text/"); }

    QString passwordFile() const { return file(QStringLiteral("paf.kovra")); }
    QString notesFile() const { return file(QStringLiteral("notes.txt")); }
    QString highScoreFile() const { return file(QStringLiteral("hiscore.kovra")); }
    QString catalogueFile() const { return glos(QStringLiteral("filer.kvr")); }

    enum class Setup { Existed, Created, Failed };
    // When the folder is missing, builds it with its default files under a temporary sibling
    // name and renames it into place, so it appears whole or not at all.
    Setup ensureExists() const;

private:
    QString m_root;
};

} // namespace core
