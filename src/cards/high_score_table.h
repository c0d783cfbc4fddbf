#pragma once

#include "core/record_file.h"
#include "core/value.h"

#include <QString>
#include <array>

namespace cards {

// Five name and score pairs, best first: slot 2k the name, slot 2k + 1 the score.
inline constexpr int kHighScoreSlots = 10;
using HighScoreSlots = std::array<core::Value, kHighScoreSlots>;

struct HighScoreRead
{
    HighScoreSlots slots;  // what could be read; empty slots for the rest
    bool complete = false; // all ten items were there
};

// The high-score file's items, in slot order; whatever follows the tenth is ignored. Reading
// stops, incomplete, at an item that no line could carry again.
HighScoreRead readHighScores(core::RecordReader &reader);
HighScoreRead readHighScores(QByteArrayView bytes);
// The file's content for these slots; empty when a slot cannot be stored.
QByteArray highScoreBytes(const HighScoreSlots &slots);

// What the heading above the table tells the user.
enum class HighScoreNotice { None, DamagedFile, NameRefused, WriteFailed };
// "Highscore", "fel i filen", "kan inte sparas", "fel".
QString noticeText(HighScoreNotice notice);

// The result of entering a name.
enum class Entry {
    NotPlaced, // the money beat no score; nothing written
    Saved,
    // The pair is in the file, but a later reordering move could not be written.
    SavedUnordered,
    Refused,     // the name cannot be stored; nothing written
    WriteFailed, // nothing written; the table is as on disk
};
// Whether the name entry is finished (hidden, money spent) after this result.
inline bool entryDone(Entry e)
{
    return e != Entry::Refused && e != Entry::WriteFailed;
}

// The table of the five best results and its file. Each placement of a pair writes the file
// at once; a failed write puts the table back to what the file holds.
class HighScoreTable
{
public:
    explicit HighScoreTable(QString path) : m_path(std::move(path)) {}

    // A missing, unreadable or short file leaves the rest empty and reports DamagedFile. The
    // file is left alone until a pair is placed.
    void load();
    bool beatsLastScore(const QString &money) const;
    // Places (name, money) by scanning the score slots; see the source for the scan.
    Entry enterName(const QString &name, const QString &money);

    const HighScoreSlots &slots() const { return m_slots; }
    HighScoreNotice notice() const { return m_notice; }

private:
    bool insertPair(int position, QString &pendingName, QString &pendingScore);

    QString m_path;
    HighScoreSlots m_slots;
    HighScoreSlots m_onDisk;
    HighScoreNotice m_notice = HighScoreNotice::None;
};

} // namespace cards
