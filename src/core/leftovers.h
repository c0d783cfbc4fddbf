#pragma once

#include "data_directory.h"

// What a save killed half-way leaves behind. Every file is whole, old or new, but a temporary
// may be left: NAME.XXXXXX beside a data file (a save links its new data there before renaming
// it over the file), or a first run's staging folder DATA.new-XXXXXX beside the data folder.
namespace core {

// Removes exactly those: plain files named after one of the program's data files in the data
// folder or glos/ plus a dot and six letters or digits, and folders named after the data
// folder plus ".new-" and six letters or digits beside it. Nothing else, not a symbolic link.
// Run at start-up while the program holds its lock, after the journal was replayed (a journal
// that could not be replayed still needs its temporaries). Returns how many were removed.
int removeStaleTemporaries(const DataDirectory &data);

} // namespace core
