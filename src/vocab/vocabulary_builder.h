#pragma once

#include "catalogue.h"
#include "outcome.h"
#include "word_list.h"

#include "core/data_directory.h"

#include <QString>
#include <optional>

namespace vocab {

// The state of one builder window: the catalogue as last read (plus what this window registered
// or removed), the list being built or changed, whether its name is in the catalogue yet and
// whether it holds pairs not yet saved.
class VocabularyBuilder
{
public:
    explicit VocabularyBuilder(core::DataDirectory data) : m_data(std::move(data)) {}

    // Reads the catalogue. FileDamaged leaves the builder unable to start a list until a
    // later read succeeds.
    Outcome load();
    bool catalogueRead() const { return m_catalogueRead; }
    const Catalogue &catalogue() const { return m_catalogue; }

    // Whether startNewList would take the name now, without taking it.
    Outcome checkNewName(const QString &name);
    // Begins a new, empty list under that name, not yet registered.
    Outcome startNewList(const QString &name);
    // Takes the saved list of that name to change it: registered, nothing unsaved. FileDamaged
    // when its files cannot be read whole; Full when they hold more than 100 entries, so a save
    // never drops what the reader left out. Either way the builder is left as it was.
    Outcome openList(const QString &name);
    // Lets go of the list, saved or not.
    void closeList();

    Outcome addWord(const QString &word, const QString &answer);
    // The pair at i (0-based) in place: NotStorable as for addWord, never Full.
    Outcome replaceWord(int i, const QString &word, const QString &answer);
    void removeWord(int i);
    // Writes the list's two files; the first save of a list then registers its name in the
    // catalogue, read afresh. Registered only once every write succeeded.
    Outcome save();

    // Removes the list at that position of the catalogue, read afresh (or the first entry of
    // that name, should the file have changed), with its two files, as one change; a file that
    // is also a file of a name staying in the catalogue is kept. Failed when the name is no
    // longer there or a file cannot be removed (a link, not a plain file, too large, a failed
    // call); the builder's catalogue is then what was read.
    Outcome removeList(int position, const QString &name);

    bool hasList() const { return m_hasList; }
    const QString &listName() const { return m_listName; }
    const WordList &list() const { return m_list; }
    bool isRegistered() const { return m_registered; }
    // A pair was added, replaced or removed since the list was begun, opened or last saved.
    bool isUnsaved() const { return m_unsaved; }

private:
    core::DataDirectory m_data;
    Catalogue m_catalogue;
    bool m_catalogueRead = false;
    bool m_hasList = false;
    QString m_listName;
    WordList m_list;
    bool m_registered = false;
    bool m_unsaved = false;
};

// The number of words a saved list holds, as its files say; nullopt when they cannot be read.
std::optional<qsizetype> savedWordCount(const core::DataDirectory &data, const QString &name);

} // namespace vocab
