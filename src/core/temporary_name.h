#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// The names of the temporaries the program makes beside the files it writes: the new content of
// a save before it takes its file's name, a change's files before the journal names them, a
// first run's data folder while it is built. NAME.kovra-tmp-XXXXXX: NAME is the file or folder
// it stands in for, XXXXXX six random ASCII letters or digits. The mark is the program's own, so
// the start-up clean-up removes what it made and never a copy a user keeps beside a file
// ("notes.txt.backup", "bygg1.kovra.gammal"); no data file's name ends that way.
namespace core {

// A fresh name of that pattern for a temporary of path (which may be relative); each call draws
// new random letters.
QString temporaryName(const QString &path);

// What name is a temporary of (name with its mark and random letters cut off), or nullopt when
// name is not of the pattern. Works on bare names and on paths alike.
std::optional<QStringView> temporaryOf(QStringView name);

// The same for the pattern earlier versions used, NAME.XXXXXX (a dot and six ASCII letters or
// digits). A user may as well have named a file so ("notes.txt.backup"): only a journal that an
// earlier version left and that names such a file proves it a temporary.
std::optional<QStringView> earlierTemporaryOf(QStringView name);

} // namespace core
