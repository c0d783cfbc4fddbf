/*
 * Maps a list name to its two files in the glos folder and carries whole files between disk and
 * memory. Reads stop at core::maxRecordFileBytes, and their bytes go to the parsers, so a failed
 * read and a malformed file both come back as nullopt. loadWordList is readStoredList with the
 * entry count left out.
 */
#include "vocab_files.h"

#include "core/file_io.h"
#include "core/journal.h"
#include "core/size_bounds.h"

namespace vocab {

QString wordsPath(const core::DataDirectory &data, const QString &name)
{
    return data.glos(name + QStringLiteral(".kovra"));
}

// The 2 is joined straight to the name: the answers of "djur" are in djur2.kovra, which is also
// where a list named "djur2" would keep its words.
QString answersPath(const core::DataDirectory &data, const QString &name)
{
    return data.glos(name + QStringLiteral("2.kovra"));
}

std::optional<Catalogue> readCatalogue(const core::DataDirectory &data)
{
    const auto bytes = core::readFile(data.catalogueFile(), core::maxRecordFileBytes);
    if (!bytes)
        return std::nullopt;
    return parseCatalogue(*bytes);
}

std::optional<StoredList> readStoredList(const core::DataDirectory &data, const QString &name)
{
    // A catalogue edited by hand must not lead the reader out of the folder.
    if (name.contains(u'/') || name.contains(u'\\') || name.contains(QChar(0)))
        return std::nullopt;
    const auto words = core::readFile(wordsPath(data, name), core::maxRecordFileBytes);
    if (!words)
        return std::nullopt;
    const auto answers = core::readFile(answersPath(data, name), core::maxRecordFileBytes);
    if (!answers)
        return std::nullopt;
    StoredList stored;
    // The count goes into stored.entries before the cut to 100 can hide it: files with 130 entries
    // give entries 130 and a list of 100.
    auto list = parseWordList(*words, *answers, &stored.entries);
    if (!list)
        return std::nullopt;
    stored.list = std::move(*list);
    return stored;
}

std::optional<WordList> loadWordList(const core::DataDirectory &data, const QString &name)
{
    auto stored = readStoredList(data, name);
    if (!stored)
        return std::nullopt;
    return std::move(stored->list);
}

bool saveFiles(const core::DataDirectory &data, const QList<std::pair<QString, QByteArray>> &files)
{
    return core::saveTogether(data, files);
}

} // namespace vocab
