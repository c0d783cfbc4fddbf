#pragma once

#include "data_directory.h"
#include "journal_file.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

// Changes that span several files of the data folder (a word list with its answers and the
// catalogue, an organiser move), made whole or not at all even when the program is killed or
// the power goes in the middle. The new contents are written and synced beside their files,
// then journal.kovra names them, then each takes its file's name, then the journal goes. The
// next start finishes a change whose journal is still there.
namespace core {

// One file of a change: its new bytes, or its removal.
class FileChange
{
public:
    static FileChange write(QString path, QByteArray bytes) { return {std::move(path), std::move(bytes), {}}; }
    static FileChange remove(QString path) { return {std::move(path), std::nullopt, {}}; }
    const QString &path() const { return m_path; }
    const std::optional<QByteArray> &bytes() const { return m_bytes; } // nullopt: removed

private:
    // The tag keeps a braced {path, bytes} from reading as a FileChange, so saveTogether's
    // overloads stay apart.
    struct Tag
    {
    };
    FileChange(QString path, std::optional<QByteArray> bytes, Tag) : m_path(std::move(path)), m_bytes(std::move(bytes))
    {
    }
    QString m_path;
    std::optional<QByteArray> m_bytes;
};

// Replaces each file (absolute paths in the data folder, of the names isJournalTarget accepts)
// with its bytes, or removes it, as one change. On failure none of them has changed. Nothing is
// written or removed when a file there cannot be read whole first (so a failure can put it
// back), is a symbolic link or not a plain file. A file to remove that is not there is left out.
bool saveTogether(const DataDirectory &data, const QList<FileChange> &changes);
// The same where every file gets new bytes.
bool saveTogether(const DataDirectory &data, const QList<std::pair<QString, QByteArray>> &files);

enum class Replay {
    Nothing,       // there is no journal
    RolledForward, // the change it names was finished and the journal removed
    RolledBack,    // it did not parse or named anything else: its temporaries and it removed
    Failed,        // it could not be read, followed to the end or removed: left (one line on stderr)
};
enum class ReplayNotice { Warn, Quiet };
// Run at start-up, before any window reads data. What fails is told on stderr unless Quiet.
// The data folder is remembered, so that journalAllowsSave knows its journal.
Replay replayJournal(const DataDirectory &data, ReplayNotice notice = ReplayNotice::Warn);

// A journal left pending (its replay failed) would, once finished, replace the files it names
// and so undo a save made to one of them meanwhile. Asked before every save (core/file_io.h):
// false, with one line on stderr, when a journal of a data folder replayJournal has seen names
// path and a new replay fails, or finishes the change only now (what is to be saved was made
// from the files before it). True for every other file, and once a replay succeeded.
bool journalAllowsSave(const QString &path);

} // namespace core
