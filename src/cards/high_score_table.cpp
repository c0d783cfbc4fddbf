#include "high_score_table.h"

#include "core/file_io.h"
#include "core/messages.h"
#include "core/number_text.h"

namespace cards {
namespace {
// A score that is not a number counts as 0.
double wholeScore(const core::Value &slot)
{
    return core::wholePart(slot.toNumber().value_or(0));
}
double wholeScore(const QString &text)
{
    return core::wholePart(core::strictNumber(text).value_or(0));
}
} // namespace

HighScoreRead readHighScores(core::RecordReader &reader)
{
    HighScoreRead read;
    for (int i = 0; i < kHighScoreSlots; ++i) {
        auto value = reader.readValue();
        // A quoted item that runs over line ends (a name once written starting with a double
        // quote) could never be written back as one line, so every later save would fail:
        // the file counts as damaged from there on.
        if (!value || (value->isText() && !core::isStorableText(value->text())))
            return read;
        read.slots[i] = std::move(*value);
    }
    read.complete = true;
    return read;
}

HighScoreRead readHighScores(QByteArrayView bytes)
{
    auto reader = core::RecordReader::fromBytes(bytes);
    return readHighScores(reader);
}

QByteArray highScoreBytes(const HighScoreSlots &slots)
{
    core::RecordWriter writer;
    for (const core::Value &slot : slots)
        writer.writeValue(slot);
    return writer.ok() ? writer.bytes() : QByteArray();
}

QString noticeText(HighScoreNotice notice)
{
    switch (notice) {
    case HighScoreNotice::None:
        return QStringLiteral("Highscore");
    case HighScoreNotice::DamagedFile:
        return core::messages::damaged;
    case HighScoreNotice::NameRefused:
        return core::messages::unstorable;
    case HighScoreNotice::WriteFailed:
        return core::messages::failed;
    }
    return {};
}

void HighScoreTable::load()
{
    HighScoreRead read;
    if (auto reader = core::RecordReader::open(m_path))
        read = readHighScores(*reader);
    m_slots = read.slots;
    m_onDisk = read.slots;
    m_notice = read.complete ? HighScoreNotice::None : HighScoreNotice::DamagedFile;
}

bool HighScoreTable::beatsLastScore(const QString &money) const
{
    return wholeScore(money) > wholeScore(m_slots[9]);
}

// The scan goes over every score slot, best first. Each time the pending pair beats the
// slot's score it is inserted there and the pairs below move down; the pending pair then
// becomes the one standing last, so an unordered table is reordered one move (and one write)
// at a time, while an ordered table takes exactly one insertion.
Entry HighScoreTable::enterName(const QString &name, const QString &money)
{
    QString pendingName = name;
    QString pendingScore = money;

    bool placesPair = false;
    for (int i = 1; i < kHighScoreSlots; i += 2)
        placesPair = placesPair || wholeScore(money) > wholeScore(m_slots[i]);
    if (!placesPair)
        return Entry::NotPlaced;
    if (!core::isStorableText(name)) {
        m_notice = HighScoreNotice::NameRefused;
        return Entry::Refused;
    }

    int writes = 0;
    for (int i = 1; i < kHighScoreSlots; i += 2) {
        if (wholeScore(pendingScore) <= wholeScore(m_slots[i]))
            continue;
        if (!insertPair(i - 1, pendingName, pendingScore)) {
            // Back to the file's content, so what is shown is what was kept.
            m_slots = m_onDisk;
            m_notice = HighScoreNotice::WriteFailed;
            return writes == 0 ? Entry::WriteFailed : Entry::SavedUnordered;
        }
        ++writes;
    }
    m_notice = HighScoreNotice::None;
    return Entry::Saved;
}

bool HighScoreTable::insertPair(int position, QString &pendingName, QString &pendingScore)
{
    for (int j = position; j < kHighScoreSlots; j += 2) {
        const QString takenName = m_slots[j].toText();
        const QString takenScore = m_slots[j + 1].toText();
        m_slots[j] = pendingName;
        m_slots[j + 1] = pendingScore;
        if (j < kHighScoreSlots - 2) {
            pendingName = takenName;
            pendingScore = takenScore;
        }
    }
    const QByteArray bytes = highScoreBytes(m_slots);
    if (bytes.isEmpty() || !core::saveFile(m_path, bytes))
        return false;
    m_onDisk = m_slots;
    return true;
}

} // namespace cards
