#pragma once

#include "core/file_io.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <functional>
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
    bool veryLongWord = false; // see hasVeryLongWord
};

// Qt lays out a word wider than the box in time that grows with the square of its length (a
// minified file of one long line could hang the window for minutes), so a text holding a run of
// more than this many characters without a blank (QChar::isSpace) wraps anywhere.
inline constexpr qsizetype kVeryLongWord = 10000;
bool hasVeryLongWord(QStringView text);
// The same decided on the bytes of a text in an encoding, without decoding them; the bytes must
// be valid in it (UTF-8 as isUtf8 checks).
bool hasVeryLongWord(QByteArrayView bytes, Encoding encoding);

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or code points
// beyond U+10FFFF); multiByte tells whether any character took more than one byte.
bool isUtf8(QByteArrayView bytes, bool *multiByte = nullptr);

// The format of a file's bytes: UTF-8 when they are valid UTF-8 and hold a multi-byte sequence
// or a byte order mark, otherwise Windows-1252; the line-end style of the first line end.
// nullopt for bytes holding a NUL, which are not taken as text.
std::optional<TextFormat> detectFormat(QByteArrayView bytes);

// What is decided from a file's bytes as a whole, before any of its text is shown: the format,
// where the text lies in the bytes (the byte order mark and the final line end left out) and
// whether it holds a very long word. nullopt for bytes holding a NUL, which are not taken as text.
struct TextChecks
{
    TextFormat format;
    qsizetype begin = 0;
    qsizetype end = 0;
    bool veryLongWord = false;
};
std::optional<TextChecks> checkText(QByteArrayView bytes);

// Decodes the text part of a file's bytes (TextChecks::begin to end) piece by piece, in order.
// Normalised, as the text boxes hold it: lines separated by '\n', and the pieces may be cut
// anywhere, also inside a UTF-8 sequence or a CR LF. AsInFile keeps the file's line ends (CR LF,
// LF or CR), which a text document's cursor takes as one line break each, and saves a pass over
// the text; the pieces may then be cut anywhere but inside a CR LF.
class PieceDecoder
{
public:
    enum class LineEnds { Normalised, AsInFile };
    explicit PieceDecoder(Encoding encoding, LineEnds lineEnds = LineEnds::Normalised);
    QString operator()(QByteArrayView piece);

private:
    Encoding m_encoding;
    LineEnds m_lineEnds;
    QStringDecoder m_utf8;
    bool m_afterCr = false; // a '\n' that starts the next piece ends that CR's line
};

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
// A file above core::maxTextFileBytes is Unreadable without being read; so is one of
// core::maxTextLines lines or more.
LoadResult loadTextFile(const QString &path, core::Links links = core::Links::Refuse);
// Line ends of every style: LF, CR LF and a lone CR each end one line.
qsizetype lineEnds(QByteArrayView bytes);

// Replaces the file atomically, writing the bytes as they are made (a large text needs no
// second whole copy in memory); nullopt when that failed (the old file is then as it was),
// otherwise the format now on disk.
// A new file gets newFileMode (nullopt: the umask's default).
std::optional<TextFormat> saveTextFile(const QString &path, QStringView text, const TextFormat &format,
                                       std::optional<QFileDevice::Permissions> newFileMode = core::privateFileMode,
                                       core::Links links = core::Links::Refuse);

// The same for a text that arrives in slices: `slice(i)` gives slice i (0 the first), or nullopt
// after the last. Slices are asked for again from the first when Windows-1252 cannot carry the
// text; no slice may end between the two halves of a surrogate pair. `emptyText` tells whether
// the whole text is empty (a 0-byte file then stays without a final line end). `write` wraps
// each piece's write (a test can hold the save there).
using SliceSource = std::function<std::optional<QStringView>(qsizetype index)>;
using WriteWrapper = std::function<bool(QByteArrayView piece, const core::PieceWriter &write)>;
std::optional<TextFormat> saveTextSlices(const QString &path, const SliceSource &slice, bool emptyText,
                                         const TextFormat &format, const WriteWrapper &write = {},
                                         std::optional<QFileDevice::Permissions> newFileMode = core::privateFileMode,
                                         core::Links links = core::Links::Refuse);

} // namespace text
