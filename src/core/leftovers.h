#pragma once

#include "data_directory.h"

// What a save killed half-way leaves behind. Every file is whole, old or new, but a temporary
// may be left (core/temporary_name.h): the new content of a data file, a recovery copy or the
// journal beside it, or a first run's staging folder beside the data folder.
namespace core {

// Removes exactly those: plain files with a temporary's name standing for one of the program's
// data files in the data folder or glos/, the journal, or a copy in osparat/ (WINDOW.kovra), and
// folders with a temporary's name standing for the data folder, beside it. Nothing else: not a
// symbolic link, not a name of the pattern earlier versions used (NAME.XXXXXX), which a user may
// as well have chosen. Run at start-up while the program holds its lock, after the journal was
// replayed (a journal that could not be replayed still needs its temporaries). Returns how many
// were removed.
int removeStaleTemporaries(const DataDirectory &data);

} // namespace core
