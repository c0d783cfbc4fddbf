#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

// The journal file itself (journal.kovra, see core/journal.h): which files it may name, and its
// lines in and out of bytes.
namespace core {

// A journal names at most this many files, and is far smaller than this many bytes.
inline constexpr int kMaxJournalFiles = 16;
inline constexpr qint64 kMaxJournalBytes = 64 << 10;

// The files a journal may name, relative to the data folder: the program's fixed data files and
// the word lists' files in glos/.
bool isJournalTarget(QStringView name);

// One file a journal names and the file holding its new content (a temporary beside it, see
// core/temporary_name.h, or NAME.XXXXXX as an earlier version named them), both relative to the
// data folder; no new content: the file is removed.
struct JournalEntry
{
    QString target;
    QString temporary;
    friend bool operator==(const JournalEntry &, const JournalEntry &) = default;
};
// The entries of a journal file; nullopt when it does not parse or names a file isJournalTarget
// refuses or a temporary of another pattern. Where the files are is checked by the replay.
std::optional<QList<JournalEntry>> parseJournal(QByteArrayView bytes);
// The file for these entries; nullopt when a name has no Windows-1252 form.
std::optional<QByteArray> journalBytes(const QList<JournalEntry> &entries);

} // namespace core
