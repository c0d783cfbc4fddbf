/*
 * Holds one list in memory while it is edited, and takes it to and from disk through the functions
 * of vocab_files. A list comes in through startNewList, unregistered, or openList, registered;
 * edits touch m_list and m_unsaved alone, and save chooses its path by m_registered. The catalogue
 * in memory may be older than the file, so a first save and removeList read it again before they
 * decide anything.
 */
#include "vocabulary_builder.h"

#include "list_name.h"
#include "vocab_files.h"

#include "core/journal.h"

#include <algorithm>

namespace vocab {

Outcome VocabularyBuilder::load()
{
    auto catalogue = readCatalogue(m_data);
    // After a failed read m_catalogue still has the names of the last good one; the flag alone
    // drops, which makes checkNewName try the read again.
    m_catalogueRead = catalogue.has_value();
    if (!catalogue)
        return Outcome::FileDamaged;
    m_catalogue = std::move(*catalogue);
    return Outcome::Done;
}

Outcome VocabularyBuilder::checkNewName(const QString &name)
{
    if (!m_catalogueRead && load() != Outcome::Done)
        return Outcome::FileDamaged;
    if (m_catalogue.isFull())
        return Outcome::Full;
    if (!isNewListName(name, m_catalogue, m_data))
        return Outcome::NameRefused;
    return Outcome::Done;
}

Outcome VocabularyBuilder::startNewList(const QString &name)
{
    // A refusal returns before the list members are touched, so the list in hand and its unsaved
    // pairs survive a bad name.
    if (const Outcome checked = checkNewName(name); checked != Outcome::Done)
        return checked;
    m_hasList = true;
    m_listName = name;
    m_list = WordList();
    m_registered = false;
    m_unsaved = false;
    return Outcome::Done;
}

Outcome VocabularyBuilder::openList(const QString &name)
{
    auto stored = readStoredList(m_data, name);
    if (!stored)
        return Outcome::FileDamaged;
    // The list cannot show this itself: 101 entries arrive as count() 100 with entries 101.
    // Exactly 100 passes.
    if (stored->entries > WordList::kMaxWords)
        return Outcome::Full;
    m_hasList = true;
    m_listName = name;
    m_list = std::move(stored->list);
    m_registered = true;
    m_unsaved = false;
    return Outcome::Done;
}

void VocabularyBuilder::closeList()
{
    m_hasList = false;
    m_listName.clear();
    m_list = WordList();
    m_registered = false;
    m_unsaved = false;
}

namespace {
// The switch names each value of Add, so the return after it is reached by none of them; it gives
// the function a result on every path.
Outcome outcomeOf(WordList::Add added)
{
    switch (added) {
    case WordList::Add::Added:
        return Outcome::Done;
    case WordList::Add::Full:
        return Outcome::Full;
    case WordList::Add::NotStorable:
        return Outcome::NotStorable;
    }
    return Outcome::Failed;
}
} // namespace

Outcome VocabularyBuilder::addWord(const QString &word, const QString &answer)
{
    const Outcome outcome = outcomeOf(m_list.add(word, answer));
    // The old flag is kept with ||, so a pair refused after an accepted one does not mark the list
    // as saved.
    m_unsaved = m_unsaved || outcome == Outcome::Done;
    return outcome;
}

Outcome VocabularyBuilder::replaceWord(int i, const QString &word, const QString &answer)
{
    // WordList::replace does not check its index, so the range is checked here. Failed means a
    // wrong position, NotStorable a refused text.
    if (i < 0 || i >= m_list.count())
        return Outcome::Failed;
    const Outcome outcome = outcomeOf(m_list.replace(i, word, answer));
    m_unsaved = m_unsaved || outcome == Outcome::Done;
    return outcome;
}

void VocabularyBuilder::removeWord(int i)
{
    if (i < 0 || i >= m_list.count())
        return;
    m_list.remove(i);
    m_unsaved = true;
}

Outcome VocabularyBuilder::save()
{
    if (!m_hasList)
        return Outcome::Failed;
    // Both files are built in memory before anything is written, so an entry that cannot be stored
    // leaves the disk as it was.
    const auto words = m_list.wordsBytes();
    const auto answers = m_list.answersBytes();
    if (!words || !answers)
        return Outcome::NotStorable;
    QList<std::pair<QString, QByteArray>> files = {{wordsPath(m_data, m_listName), *words},
                                                   {answersPath(m_data, m_listName), *answers}};
    if (m_registered) {
        if (!saveFiles(m_data, files))
            return Outcome::Failed;
        m_unsaved = false;
        return Outcome::Done;
    }

    // Register against the catalogue as it is on disk now, never over one that could not be
    // read whole.
    auto catalogue = readCatalogue(m_data);
    // This and the later refusals return with the members unchanged: the list stays in memory,
    // unregistered, and save can be tried again.
    if (!catalogue)
        return Outcome::FileDamaged;
    if (catalogue->isFull())
        return Outcome::Full;
    if (catalogue->contains(m_listName))
        return Outcome::NameRefused;
    // A name missing from the catalogue can still clash. Saving "djur2" beside "djur" would put
    // its words into djur2.kovra, over the answers of "djur". startNewList checked this too, but
    // the catalogue may have changed since.
    for (const QString &other : catalogue->names()) {
        if (sharesFiles(m_listName, other))
            return Outcome::NameRefused;
    }
    catalogue->append(m_listName);
    const auto catalogueBytes = catalogue->toBytes();
    if (!catalogueBytes)
        return Outcome::Failed;
    // The catalogue goes into the same change as the list's files, so a failure cannot leave a
    // name without files or files without a name.
    files.append({m_data.catalogueFile(), *catalogueBytes});
    if (!saveFiles(m_data, files))
        return Outcome::Failed;
    m_catalogue = std::move(*catalogue);
    m_registered = true;
    m_unsaved = false;
    return Outcome::Done;
}

Outcome VocabularyBuilder::removeList(int position, const QString &name)
{
    // Like a registration, against the catalogue as it is on disk now.
    auto catalogue = readCatalogue(m_data);
    if (!catalogue)
        return Outcome::FileDamaged;
    // Copied rather than moved, because catalogue is still searched below. It is taken over even
    // if the name turns out to be gone, so the caller can show what the disk holds.
    m_catalogue = *catalogue;
    m_catalogueRead = true;
    const QStringList &names = catalogue->names();
    int at = position;
    // The position tells entries of the same name apart: with a, b, a and position 2 the last one
    // goes, where indexOf would give 0. The range tests come first because they guard names[at].
    if (at < 0 || at >= names.size() || names[at] != name)
        at = int(names.indexOf(name));
    if (at < 0)
        return Outcome::Failed;
    // After this move catalogue and names are done with; the index is all that is carried on.
    Catalogue remaining = std::move(*catalogue);
    remaining.removeAt(at);
    const auto catalogueBytes = remaining.toBytes();
    if (!catalogueBytes)
        return Outcome::Failed;

    QList<core::FileChange> changes;
    for (const QString &path : {wordsPath(m_data, name), answersPath(m_data, name)}) {
        // Another entry of the same name, or a list N beside a list N2, still needs the file.
        const bool stillNamed = std::any_of(remaining.names().begin(), remaining.names().end(),
                                            [&](const QString &other) {
                                                // Removing "djur" while "djur2" stays deletes
                                                // djur.kovra but keeps djur2.kovra, the words of the
                                                // other list. The removed entry is already out of
                                                // remaining, so it cannot hold on to its own files.
                                                return path == wordsPath(m_data, other) ||
                                                       path == answersPath(m_data, other);
                                            });
        if (!stillNamed)
            changes.append(core::FileChange::remove(path));
    }
    changes.append(core::FileChange::write(m_data.catalogueFile(), *catalogueBytes));
    if (!core::saveTogether(m_data, changes))
        return Outcome::Failed;
    m_catalogue = std::move(remaining);
    return Outcome::Done;
}

std::optional<qsizetype> savedWordCount(const core::DataDirectory &data, const QString &name)
{
    const auto stored = readStoredList(data, name);
    if (!stored)
        return std::nullopt;
    // The count from the file, not list.count(), which stops at 100.
    return stored->entries;
}

} // namespace vocab
