#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// How the notes window and the editor read and write a whole text file: which encoding and
// line-end style the file uses, and whether it ends with a line end, so that saving an
// unchanged text gives back the file byte for byte. No widgets here.
namespace text {

enum class Encoding { Windows1252, Utf8 };
enum class LineEnd { CrLf, Lf, Cr };
// Present: the file ends with one line end (also what a new file gets). Absent: a non-empty
// file without one. EmptyFile: 0 bytes, so a text typed into it gets a line end, an empty one not.
enum class FinalLineEnd { Present, Absent, EmptyFile };

struct TextFormat
{
    Encoding encoding = Encoding::Windows1252;
    bool byteOrderMark = false; // UTF-8 only
    LineEnd lineEnd = LineEnd::CrLf;
    FinalLineEnd finalLineEnd = FinalLineEnd::Present;

    friend bool operator==(const TextFormat &, const TextFormat &) = default;
};

// A file's content as the text boxes hold it: lines separated by '\n', the final line end
// taken off and remembered in the format.
struct LoadedText
{
    QString text;
    TextFormat format;
};

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or code points
// beyond U+10FFFF); multiByte tells whether any character took more than one byte.
bool isUtf8(QByteArrayView bytes, bool *multiByte = nullptr);

// The format of a file's bytes: UTF-8 when they are valid UTF-8 and hold a multi-byte sequence
// or a byte order mark, otherwise Windows-1252; the line-end style of the first line end.
// nullopt for bytes holding a NUL, which are not taken as text.
std::optional<TextFormat> detectFormat(QByteArrayView bytes);

// Decodes a file's bytes; nullopt when they hold a NUL byte.
std::optional<LoadedText> decodeText(QByteArrayView bytes);

struct EncodedText
{
    QByteArray bytes;
    // The format to keep with this text: saving the same text in it again gives the same bytes.
    // (It can differ from a fresh load of the bytes: a text ending in a line break, saved
    // without a final line end, loads back as a final line end.)
    TextFormat format;
};

// The bytes of a text in a format. Both '\n' and U+2029 (a text document's block separator)
// are line breaks. A Windows-1252 text holding a character that code page cannot carry is
// written as UTF-8 without a byte order mark instead of losing it. A NUL (it can only be
// pasted, and shows as nothing) is left out: a file holding one is not taken as text, so it
// would lock the notes the next time they open.
EncodedText encodeText(QStringView text, const TextFormat &format);

struct LoadResult
{
    enum class Status { Loaded, Missing, Unreadable, NotText };
    Status status = Status::Missing;
    LoadedText content; // when Loaded
};
LoadResult loadTextFile(const QString &path);

// Replaces the file atomically, writing the bytes as they are made (a large text needs no
// second whole copy in memory); nullopt when that failed (the old file is then as it was),
// otherwise the format now on disk.
std::optional<TextFormat> saveTextFile(const QString &path, QStringView text, const TextFormat &format);

} // namespace text
