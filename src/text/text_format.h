#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

// What a text file's bytes say about it before any of it is decoded: its encoding, its line-end
// style, whether it ends with a line end, and whether it holds a word too long to lay out. No
// widgets here.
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
// What a caller may already know of the bytes after a byte order mark: that they are
// well-formed UTF-8 (a decode found no error), or that they are not UTF-8 text (a decode found
// one, or no byte is above 0x7F and there is no byte order mark).
enum class Utf8Check { Unknown, Valid, NotUtf8 };
std::optional<TextChecks> checkText(QByteArrayView bytes, Utf8Check utf8 = Utf8Check::Unknown);

// Whether the bytes could be UTF-8 text as detectFormat takes it: they begin with a byte order
// mark or hold a byte above 0x7F.
bool mayBeUtf8(QByteArrayView bytes);
// Where the text of a file in UTF-8 lies in its bytes (checkText's begin and end).
QByteArrayView utf8TextPart(QByteArrayView bytes);

// Line ends of every style: LF, CR LF and a lone CR each end one line.
qsizetype lineEnds(QByteArrayView bytes);

// The bytes a line end of this style is written as.
QLatin1StringView lineEndBytes(LineEnd lineEnd);
// Whether a text saved in this format gets a final line end.
bool wantsFinalLineEnd(bool emptyText, const TextFormat &format);
// The final line end of a file just written: whether one was written and how many bytes it has.
FinalLineEnd finalLineEndOf(bool written, qsizetype byteCount);

inline constexpr char kBom[] = "\xEF\xBB\xBF";

} // namespace text
