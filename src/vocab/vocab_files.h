#pragma once

#include "catalogue.h"
#include "word_list.h"

#include "core/data_directory.h"

#include <QList>
#include <utility>

// The vocabulary files in the data directory's glos folder.
namespace vocab {

QString wordsPath(const core::DataDirectory &data, const QString &name);
QString answersPath(const core::DataDirectory &data, const QString &name);

// nullopt when the catalogue is missing, unreadable or damaged.
std::optional<Catalogue> readCatalogue(const core::DataDirectory &data);

// nullopt when either file is missing, unreadable or damaged, or the name would reach outside
// the folder.
std::optional<WordList> loadWordList(const core::DataDirectory &data, const QString &name);

// A list as read from its files, and how many entries they hold (above 100, the list keeps the
// first 100). nullopt as for loadWordList.
struct StoredList
{
    WordList list;
    qsizetype entries = 0;
};
std::optional<StoredList> readStoredList(const core::DataDirectory &data, const QString &name);

// Replaces the files as one change (core::saveTogether): whole or not at all, after a failed
// write and after a crash alike. Nothing is written when an existing file cannot be read first.
bool saveFiles(const core::DataDirectory &data, const QList<std::pair<QString, QByteArray>> &files);

} // namespace vocab
