#pragma once

#include "text_slices.h"
#include "text_file.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

// A recovery copy: the unsaved text of the notes window or the editor, with what is needed to
// save it later exactly as the window would have. Stored as a few "key=value" lines in UTF-8,
// an empty line, then the text in UTF-8 with '\n' between lines. No widgets here.
namespace text {

// A file's size and modification time, to tell whether it changed on disk since.
struct FileStamp
{
    qint64 size = 0;
    qint64 modifiedMs = 0; // since the epoch
    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};
// nullopt when there is no such file.
std::optional<FileStamp> stampOf(const QString &path);

struct RecoveryCopy
{
    QString window;                   // the form name: "notepad" or "skriva"
    QDateTime time;                   // when it was taken; invalid when unknown
    QString path;                     // the editor's file; empty for a new text and the notes
    std::optional<TextFormat> format; // of that file (or the notes) when loaded or last saved
    std::optional<FileStamp> loaded;  // that file's stamp when loaded or last saved
    QString text;                     // lines separated by '\n' or U+2029
};

// Writes the copy atomically through the save helper, as a private file (0600). `cancelled` is
// asked between pieces, so a large text stops early once the copy is no longer wanted.
bool writeRecoveryCopy(const QString &path, const RecoveryCopy &copy, const std::function<bool()> &cancelled = {});
// The same with the text in finished slices (a window's text as DocumentTextTaker takes it out);
// copy.text is not used.
bool writeRecoveryCopy(const QString &path, const RecoveryCopy &copy, const TextSlices &text,
                       const std::function<bool()> &cancelled = {});

// The copy as far as it reads: unknown or damaged header lines are left out, a text cut short
// is taken as it is. nullopt when the bytes are no recovery copy at all (no header line, or the
// header never ends).
std::optional<RecoveryCopy> parseRecoveryCopy(QByteArrayView bytes);

} // namespace text
