/*
 * Keeps two lists of up to 99 entries in step with their files. Reading runs from readListFile()
 * to parseList(), whose state decides whether a list may be changed: refusal() turns Damaged and
 * Unreadable into a message that stops the operation. A change is built on copies, turned into
 * bytes by listBytes(), saved, and only then taken into memory, by replace() in add() and by
 * re-reading both files in remove() and move(). load() must run first, since an unloaded list is
 * empty and counts as Missing, which refusal() lets through.
 */
#include "organiser.h"

#include "core/file_io.h"
#include "core/journal.h"
#include "core/messages.h"
#include "core/size_bounds.h"

#include <QFileInfo>
#include <cmath>

namespace lists {
namespace {

// The announced number of entries; nullopt when it is not a whole number from 0 to 99.
std::optional<int> entryCount(const std::optional<core::Value> &count)
{
    if (!count || count->isEmpty())
        return 0; // an empty file or an empty count line holds no entries
    if (!count->isNumber())
        return std::nullopt;
    const double n = count->number();
    // 100, -1 and 2.5 are refused. NaN passes the two range tests but differs from its own floor,
    // so the last test catches it.
    if (n < 0 || n > kMaxEntries || std::floor(n) != n)
        return std::nullopt;
    return int(n);
}

} // namespace

ParsedList parseList(core::RecordReader reader)
{
    ParsedList list;
    const auto count = entryCount(reader.readValue());
    if (!count) {
        // Show whatever follows, so the user sees what the file holds.
        list.state = FileState::Damaged;
        // The refused count item is already consumed and does not appear among the entries. The
        // Damaged state blocks rewriting, so stopping at 99 here loses nothing on disk.
        while (list.entries.size() < kMaxEntries) {
            auto v = reader.readValue();
            if (!v)
                break;
            list.entries.append(std::move(*v));
        }
        return list;
    }
    for (int i = 0; i < *count; ++i) {
        auto v = reader.readValue();
        if (!v) {
            // A count of 3 with two items ends here with both kept. An empty line counts as an
            // item, so empty entries do not cause this.
            list.state = FileState::Damaged;
            return list;
        }
        list.entries.append(std::move(*v));
    }
    while (auto rest = reader.readValue()) {
        if (!rest->isEmpty()) {
            list.state = FileState::Damaged;
            break;
        }
    }
    return list;
}

ParsedList parseListBytes(QByteArrayView bytes)
{
    return parseList(core::RecordReader::fromBytes(bytes));
}

ParsedList readListFile(const QString &path)
{
    // Tested on its own because a missing file may be created by a later write, while one that
    // exists but cannot be read must not be replaced.
    if (!QFileInfo::exists(path))
        return {{}, FileState::Missing};
    const auto bytes = core::readFile(path, core::maxRecordFileBytes);
    if (!bytes)
        return {{}, FileState::Unreadable};
    return parseListBytes(*bytes);
}

std::optional<QByteArray> listBytes(const QList<core::Value> &entries)
{
    return core::countedRecordBytes(entries);
}

void OrganiserList::load()
{
    ParsedList parsed = readListFile(m_path);
    m_entries = std::move(parsed.entries);
    m_state = parsed.state;
}

QStringList OrganiserList::rows() const
{
    QStringList rows;
    rows.reserve(m_entries.size());
    for (const core::Value &entry : m_entries)
        rows.append(entry.toText());
    return rows;
}

void OrganiserList::replace(QList<core::Value> entries)
{
    m_entries = std::move(entries);
    // A list that was Missing has a file from now on.
    m_state = FileState::Ok;
}

Organiser::Organiser(QString skolaPath, QString annatPath) :
    m_lists{OrganiserList(std::move(skolaPath)), OrganiserList(std::move(annatPath))}
{}

std::optional<QString> Organiser::load()
{
    std::optional<QString> message;
    for (OrganiserList &list : m_lists) {
        list.load();
        // Both lists are loaded in any case, but the first message wins, so one about Skola hides
        // one about Annat.
        if (!message)
            message = refusal(list);
    }
    return message;
}

std::optional<QString> Organiser::refusal(const OrganiserList &list) const
{
    // A rewrite would replace the file's content with the entries in memory, which for these two
    // states may be fewer than the file holds.
    switch (list.state()) {
    case FileState::Damaged:
        return core::messages::damaged;
    case FileState::Unreadable:
        return core::messages::failed;
    case FileState::Ok:
    case FileState::Missing:
        break;
    }
    return std::nullopt;
}

Outcome Organiser::failedWrite()
{
    // The message from this load is dropped; the failed write is what gets reported.
    load();
    return {core::messages::failed, false, true};
}

Outcome Organiser::add(Side side, const QString &text)
{
    if (text.isEmpty())
        return {core::messages::empty};
    OrganiserList &list = at(side);
    if (auto refused = refusal(list))
        return {refused};
    if (list.isFull())
        return {core::messages::full};

    QList<core::Value> entries = list.entries();
    // The entry stays a text in memory even when it looks like a number; a typed 12 becomes the
    // number 12 at the next load and still shows as 12.
    entries.append(core::Value(text));
    const auto bytes = listBytes(entries);
    if (!bytes)
        return {core::messages::unstorable};
    if (!core::saveFile(list.path(), *bytes))
        return failedWrite();
    list.replace(std::move(entries));
    // No re-read, so the caller has to show the new row itself.
    return {std::nullopt, true, false};
}

Outcome Organiser::remove(Side side, std::optional<int> row)
{
    OrganiserList &list = at(side);
    if (auto refused = refusal(list))
        return {refused};

    const QList<core::Value> &entries = list.entries();
    const bool selected = row && *row >= 0 && *row < entries.size();
    // Without a valid row the text is empty, which matches the empty entries.
    const QString text = selected ? entries[*row].toText() : QString();
    QList<core::Value> kept;
    for (const core::Value &entry : entries) {
        // Compares the shown text, so duplicates go together: removing row 0 of a, b, a leaves b.
        // The number 5 and the text "5" match as well.
        if (!entry.textEquals(text))
            kept.append(entry);
    }
    std::optional<QString> message;
    if (kept.size() != entries.size()) {
        const auto bytes = listBytes(kept);
        if (!bytes)
            return {core::messages::unstorable};
        if (!core::saveFile(list.path(), *bytes))
            return failedWrite();
        message = text + messages::removed;
    }
    // Nothing matched: the file already holds these entries, so it is left alone.
    load();
    return {message, false, true};
}

Outcome Organiser::move(Side from, std::optional<int> row)
{
    OrganiserList &source = at(from);
    OrganiserList &target = at(from == Side::Skola ? Side::Annat : Side::Skola);
    if (auto refused = refusal(source))
        return {refused};
    // Both files may be rewritten, so a damaged target stops the move as much as a damaged source.
    if (auto refused = refusal(target))
        return {refused};
    if (target.isFull())
        return {core::messages::full};

    const bool selected = row && *row >= 0 && *row < source.entries().size();
    const QString text = selected ? source.entries()[*row].toText() : QString();

    QList<core::Value> targetEntries = target.entries();
    targetEntries.append(core::Value(text));
    QList<core::Value> sourceEntries = source.entries();
    // Taken out by position, unlike in remove(), so other entries with the same text stay.
    if (selected)
        sourceEntries.removeAt(*row);
    // Both files are checked before either is written, so a refusal changes nothing.
    const auto targetBytes = listBytes(targetEntries);
    const auto sourceBytes = listBytes(sourceEntries);
    // Without a selection the source file is not written, so its bytes do not matter.
    if (!targetBytes || (selected && !sourceBytes))
        return {core::messages::unstorable};

    // Both files as one change: after a failed write or a crash the entry is in exactly one
    // list. Both live in the data folder.
    const bool saved =
        selected ? core::saveTogether(core::DataDirectory(QFileInfo(source.path()).absolutePath()),
                                      {{target.path(), *targetBytes}, {source.path(), *sourceBytes}})
                 : core::saveFile(target.path(), *targetBytes);
    if (!saved)
        return failedWrite();
    load();
    // Only an entry that was taken out is reported; appending an empty one gives no message.
    return {selected ? std::optional(text + messages::removed) : std::nullopt, false, true};
}

} // namespace lists
