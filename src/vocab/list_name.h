#pragma once

#include "catalogue.h"

#include "core/data_directory.h"

#include <QString>

namespace vocab {

// A list named N lives in the files N.kovra (words) and N2.kovra (answers). These rules keep a
// new name from making a file that Linux or Windows refuses, from coming back changed out of
// the catalogue, and from touching another list's files.

// The name can form both file names on Linux and Windows and reads back unchanged from the
// catalogue. The empty name is allowed.
bool isUsableListName(const QString &name);

// The two lists' files would overlap: N2 is the answers file of N, or the other way round.
bool sharesFiles(const QString &name, const QString &other);

// A name a new list may take: usable, not in the catalogue, sharing no files with a list of
// the catalogue, and with neither of its files present already.
bool isNewListName(const QString &name, const Catalogue &catalogue, const core::DataDirectory &data);

} // namespace vocab
