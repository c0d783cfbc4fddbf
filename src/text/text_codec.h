#pragma once

#include "text_format.h"

#include <QByteArray>
#include <QStringDecoder>
#include <functional>

// The text of a file in and out of bytes, in its format. No widgets here.
namespace text {

// A file's content as the text boxes hold it: lines separated by '\n', the final line end
// taken off and remembered in the format.
struct LoadedText
{
    QString text;
    TextFormat format;
    bool veryLongWord = false; // see hasVeryLongWord
};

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

// The text of bytes that are to be well-formed UTF-8 (as isUtf8 checks), with no sequence cut
// off at either end, as Qt's decoder gives it; nullopt when they are not. It is the check and
// the decode in one pass, and quicker than Qt's decoder alone where a character of two bytes
// comes every few (European text).
std::optional<QString> decodeWellFormedUtf8(QByteArrayView bytes);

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

// A text in slices: `slice(i)` gives slice i (0 the first), or nullopt after the last. No slice
// may end between the two halves of a surrogate pair.
using SliceSource = std::function<std::optional<QStringView>(qsizetype index)>;
SliceSource oneSlice(QStringView text);

// How a text goes into bytes in one try.
struct EncodePlan
{
    Encoding encoding;
    bool byteOrderMark;
    QLatin1StringView lineEnd;
    bool finalLineEnd;
};

struct Encoded
{
    enum Outcome { Done, NeedsUtf8, WriteFailed } outcome = Done;
    qsizetype bytes = 0; // handed to the sink
};

// Characters encoded at a time: a large text needs no second whole copy in memory, and the
// pieces are large enough that each write to the file costs little (smaller ones made saving to
// disk slower).
inline constexpr qsizetype kEncodePiece = 256 * 1024;

// Takes `size` encoded bytes from the front of `buffer`; it may keep the buffer and leave
// another (or an empty one) in its place. False stops the encoding.
using BufferSink = std::function<bool(QByteArray &buffer, qsizetype size)>;
// Encodes the text slice by slice, each in pieces of kEncodePiece characters, and hands each
// piece to `put`. NeedsUtf8 as soon as Windows-1252 cannot carry a character.
Encoded encodeSlices(const SliceSource &slice, const EncodePlan &plan, const BufferSink &put);
// The same handing each piece's bytes to `write`.
Encoded encodeSlices(const SliceSource &slice, const EncodePlan &plan,
                     const std::function<bool(QByteArrayView)> &write);

// Encodes a text in its format, or as UTF-8 without a byte order mark when Windows-1252 cannot
// carry it. `run` carries out one plan from the start. nullopt when that failed; otherwise the
// format written.
std::optional<TextFormat> encodeInFormat(bool emptyText, const TextFormat &format,
                                         const std::function<Encoded(const EncodePlan &)> &run);

} // namespace text
