/*
 * Carries a list from its name to disk: startNewList checks the name against the catalogue in
 * memory, addWord fills the list and save writes it. The first successful save also adds the name
 * to a freshly read catalogue; later saves rewrite just the two list files. Starting another list
 * drops the pairs of the current one, saved or not.
 */
#include "vocabulary_builder.h"

#include "list_name.h"
#include "vocab_files.h"

namespace vocab {

Outcome VocabularyBuilder::load()
{
    auto catalogue = readCatalogue(m_data);
    // A failed read clears the flag but leaves the earlier m_catalogue in place, so startNewList
    // reads again before relying on it.
    m_catalogueRead = catalogue.has_value();
    if (!catalogue)
        return Outcome::FileDamaged;
    m_catalogue = std::move(*catalogue);
    return Outcome::Done;
}

Outcome VocabularyBuilder::startNewList(const QString &name)
{
    if (!m_catalogueRead && load() != Outcome::Done)
        return Outcome::FileDamaged;
    if (m_catalogue.isFull())
        return Outcome::Full;
    if (!isNewListName(name, m_catalogue, m_data))
        return Outcome::NameRefused;
    m_hasList = true;
    m_listName = name;
    m_list = WordList();
    m_registered = false;
    return Outcome::Done;
}

Outcome VocabularyBuilder::addWord(const QString &word, const QString &answer)
{
    switch (m_list.add(word, answer)) {
    case WordList::Add::Added:
        return Outcome::Done;
    case WordList::Add::Full:
        return Outcome::Full;
    case WordList::Add::NotStorable:
        return Outcome::NotStorable;
    }
    return Outcome::Failed;
}

Outcome VocabularyBuilder::save()
{
    if (!m_hasList)
        return Outcome::Failed;
    const auto words = m_list.wordsBytes();
    const auto answers = m_list.answersBytes();
    if (!words || !answers)
        return Outcome::NotStorable;
    QList<std::pair<QString, QByteArray>> files = {{wordsPath(m_data, m_listName), *words},
                                                   {answersPath(m_data, m_listName), *answers}};
    if (m_registered)
        return saveFiles(m_data, files) ? Outcome::Done : Outcome::Failed;

    // Register against the catalogue as it is on disk now, never over one that could not be
    // read whole.
    auto catalogue = readCatalogue(m_data);
    if (!catalogue)
        return Outcome::FileDamaged;
    if (catalogue->isFull())
        return Outcome::Full;
    if (catalogue->contains(m_listName))
        return Outcome::NameRefused;
    // Different names can still claim the same file: ny2 would put its words where ny has its
    // answers.
    for (const QString &other : catalogue->names()) {
        if (sharesFiles(m_listName, other))
            return Outcome::NameRefused;
    }
    catalogue->append(m_listName);
    const auto catalogueBytes = catalogue->toBytes();
    if (!catalogueBytes)
        return Outcome::Failed;
    // The catalogue goes into the same change as the list files, so a failed write cannot leave a
    // registered name without its list.
    files.append({m_data.catalogueFile(), *catalogueBytes});
    if (!saveFiles(m_data, files))
        return Outcome::Failed;
    // Memory follows the disk only after success; until then m_registered stays false and the next
    // save tries to register again.
    m_catalogue = std::move(*catalogue);
    m_registered = true;
    return Outcome::Done;
}

} // namespace vocab
