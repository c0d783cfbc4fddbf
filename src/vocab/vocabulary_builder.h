#pragma once

#include "catalogue.h"
#include "outcome.h"
#include "word_list.h"

#include "core/data_directory.h"

#include <QString>

namespace vocab {

// The state of one builder window: the catalogue as read at load (plus what this window
// registered), the list being built and whether its name is in the catalogue yet.
class VocabularyBuilder
{
public:
    explicit VocabularyBuilder(core::DataDirectory data) : m_data(std::move(data)) {}

    // Reads the catalogue. FileDamaged leaves the builder unable to start a list until a
    // later read succeeds.
    Outcome load();
    bool catalogueRead() const { return m_catalogueRead; }
    const Catalogue &catalogue() const { return m_catalogue; }

    // Begins a new, empty list under that name, not yet registered.
    Outcome startNewList(const QString &name);
    Outcome addWord(const QString &word, const QString &answer);
    // Writes the list's two files; the first save of a list then registers its name in the
    // catalogue, read afresh. Registered only once every write succeeded.
    Outcome save();

    bool hasList() const { return m_hasList; }
    const QString &listName() const { return m_listName; }
    const WordList &list() const { return m_list; }
    bool isRegistered() const { return m_registered; }

private:
    core::DataDirectory m_data;
    Catalogue m_catalogue;
    bool m_catalogueRead = false;
    bool m_hasList = false;
    QString m_listName;
    WordList m_list;
    bool m_registered = false;
};

} // namespace vocab
