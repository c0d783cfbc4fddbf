#include "journal_file.h"

#include "cp1252.h"
#include "temporary_name.h"

#include <QStringList>
#include <algorithm>

namespace core {
namespace {

// journal.kovra, Windows-1252 with CR LF like every data file:
//   kovra journal
//   <number of files>
//   then per file its name and the name of its new content, both relative to the data folder;
//   an empty second line removes the file (putting back a change that made it).
const QByteArray kMagic = "kovra journal";

// The new content of target, named as writeBeside names it, or as an earlier version named it,
// so the journal it left still rolls forward. Only a journal that parses is trusted with the
// earlier names.
bool isTemporaryOf(QStringView temporary, QStringView target)
{
    return temporaryOf(temporary) == target || earlierTemporaryOf(temporary) == target;
}

// The lines of a file whose every line ends with CR LF.
std::optional<QList<QByteArray>> lines(QByteArrayView bytes)
{
    if (!bytes.endsWith("\r\n"))
        return std::nullopt;
    QList<QByteArray> out = bytes.chopped(2).toByteArray().split('\n');
    for (qsizetype i = 0; i + 1 < out.size(); ++i) {
        if (!out[i].endsWith('\r'))
            return std::nullopt;
        out[i].chop(1);
    }
    for (const QByteArray &line : out) {
        if (line.contains('\r'))
            return std::nullopt;
    }
    return out;
}

} // namespace

bool isJournalTarget(QStringView name)
{
    static const QStringList fixed = {
        QStringLiteral("paf.kovra"),   QStringLiteral("notes.txt"),   QStringLiteral("hiscore.kovra"),
        QStringLiteral("bygg1.kovra"), QStringLiteral("bygg2.kovra"), QStringLiteral("glos/filer.kvr"),
    };
    if (fixed.contains(name))
        return true;
    if (!name.startsWith(u"glos/") || !name.endsWith(u".kovra"))
        return false;
    for (QChar c : name.sliced(5, name.size() - 5 - 6)) {
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

std::optional<QList<JournalEntry>> parseJournal(QByteArrayView bytes)
{
    const auto all = lines(bytes);
    if (!all || all->size() < 2 || all->at(0) != kMagic)
        return std::nullopt;
    const QByteArray &countLine = all->at(1);
    if (countLine.isEmpty() || countLine.size() > 2 ||
        !std::all_of(countLine.begin(), countLine.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const int count = countLine.toInt();
    if (count < 1 || count > kMaxJournalFiles || all->size() != 2 + 2 * count)
        return std::nullopt;
    QList<JournalEntry> entries;
    for (int i = 0; i < count; ++i) {
        JournalEntry e{cp1252::decode(all->at(2 + 2 * i)), cp1252::decode(all->at(3 + 2 * i))};
        if (!isJournalTarget(e.target) || (!e.temporary.isEmpty() && !isTemporaryOf(e.temporary, e.target)))
            return std::nullopt;
        entries.append(std::move(e));
    }
    return entries;
}

std::optional<QByteArray> journalBytes(const QList<JournalEntry> &entries)
{
    QByteArray bytes = kMagic + "\r\n" + QByteArray::number(entries.size()) + "\r\n";
    for (const JournalEntry &e : entries) {
        const auto target = cp1252::encode(e.target);
        const auto temporary = cp1252::encode(e.temporary);
        if (!target || !temporary)
            return std::nullopt;
        bytes += *target + "\r\n" + *temporary + "\r\n";
    }
    return bytes;
}

} // namespace core
