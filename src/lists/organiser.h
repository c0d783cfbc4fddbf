#pragma once

#include "core/record_file.h"
#include "core/value.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// The two-list organiser: two lists of short entries, each kept in its own record file (the
// count, then one entry per line) and rewritten at once after every change.
namespace lists {

inline constexpr int kMaxEntries = 99;

// How a list file was found.
enum class FileState {
    Ok,
    Missing,    // no file yet: an empty list, created by the first write
    Damaged,    // fewer entries than the count, or a count that is not 0..99
    Unreadable, // there, but could not be read
};

struct ParsedList
{
    QList<core::Value> entries;
    FileState state = FileState::Ok;
};

// Reads the count and the entries it announces. Anything but blank lines after them also marks
// the file damaged, since a rewrite would drop it.
ParsedList parseList(core::RecordReader reader);
ParsedList parseListBytes(QByteArrayView bytes);
ParsedList readListFile(const QString &path);

// The file content for these entries; nullopt when an entry cannot be written as one line.
std::optional<QByteArray> listBytes(const QList<core::Value> &entries);

// One list in memory with the file it lives in.
class OrganiserList
{
public:
    explicit OrganiserList(QString path) : m_path(std::move(path)) {}

    void load();
    const QString &path() const { return m_path; }
    const QList<core::Value> &entries() const { return m_entries; }
    FileState state() const { return m_state; }
    bool isFull() const { return m_entries.size() >= kMaxEntries; }
    // The rows of its list box: each entry as text, in order.
    QStringList rows() const;

    // Used by Organiser once the new file is on disk.
    void replace(QList<core::Value> entries);

private:
    QString m_path;
    QList<core::Value> m_entries;
    FileState m_state = FileState::Missing;
};

enum class Side { Skola = 0, Annat = 1 };

// What an operation did, for the window: the message for `info` (none leaves it as it was),
// whether the new entry was added in memory without a re-read, and whether both lists were
// re-read (their list boxes must be refilled).
struct Outcome
{
    std::optional<QString> message;
    bool added = false;
    bool reloaded = false;
};

// The two lists and the rules for changing them. Files are written before memory changes, so
// after a failed write memory and screen are re-read and agree with the disk.
class Organiser
{
public:
    Organiser(QString skolaPath, QString annatPath);

    // Reads both lists, "Skola:" first. Returns the message for a file that could not be read
    // completely.
    std::optional<QString> load();

    const OrganiserList &list(Side side) const { return m_lists[index(side)]; }

    // Appends the typed text as a new entry.
    Outcome add(Side side, const QString &text);
    // Removes every entry that shows as the selected row's text (no row: the empty entries).
    Outcome remove(Side side, std::optional<int> row);
    // Appends the selected row to the other list and takes that one entry out of this list, both
    // files written as one change. No row selected: an empty entry is appended and nothing is
    // taken out.
    Outcome move(Side from, std::optional<int> row);

private:
    static int index(Side side) { return side == Side::Skola ? 0 : 1; }
    OrganiserList &at(Side side) { return m_lists[index(side)]; }
    Outcome failedWrite();
    std::optional<QString> refusal(const OrganiserList &list) const;

    std::array<OrganiserList, 2> m_lists;
};

namespace messages {
inline const QString removed = QStringLiteral(" togs bort");
} // namespace messages

} // namespace lists
