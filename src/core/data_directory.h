#pragma once

#include <QString>

namespace core {

// The folder that holds every data file. Passed to the windows, so tests use a temporary one.
class DataDirectory
{
public:
    // An empty root is no folder at all: see isValid().
    explicit DataDirectory(QString root);
    // c:\program\kovra\ on Windows; on other Unix systems the XDG data home + /kovra/.
    static DataDirectory standard();
    // $XDG_DATA_HOME/kovra/ when that is an absolute path (a relative one is ignored, as the XDG
    // rules say), else $HOME/.local/share/kovra/ when HOME is absolute; else no folder.
    static DataDirectory fromXdg(const QString &xdgDataHome, const QString &home);

    // False when there is no place for the data: every path is then empty, so nothing is read
    // or written anywhere (least of all in the current folder).
    bool isValid() const { return !m_root.isEmpty(); }
    const QString &root() const { return m_root; } // ends with "/"
    QString file(const QString &name) const { return isValid() ? m_root + name : QString(); }
    QString glos(const QString &name) const { return file(QStringLiteral("glos/") + name); }
    QString textFolder() const { return file(QStringLiteral("text/")); }

    QString passwordFile() const { return file(QStringLiteral("paf.kovra")); }
    QString notesFile() const { return file(QStringLiteral("notes.txt")); }
    QString highScoreFile() const { return file(QStringLiteral("hiscore.kovra")); }
    QString catalogueFile() const { return glos(QStringLiteral("filer.kvr")); }
    // Names a change of several files while it is made (core/journal.h).
    QString journalFile() const { return file(QStringLiteral("journal.kovra")); }
    // Copies of unsaved text in the notes and the editor, kept for after a crash.
    QString recoveryFolder() const { return file(QStringLiteral("osparat/")); }

    enum class Setup { Existed, Created, Failed };
    // When the folder is missing, builds it with its default files under a temporary sibling
    // name and renames it into place, so it appears whole or not at all. Failed, creating
    // nothing, when there is no folder (isValid() false).
    Setup ensureExists() const;

private:
    QString m_root;
};

} // namespace core
