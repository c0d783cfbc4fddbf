#include "text_file.h"

#include "core/cp1252.h"
#include "core/file_io.h"
#include "core/size_bounds.h"

#include <QFileInfo>
#include <QMutex>
#include <QStringDecoder>
#include <QThread>
#include <QWaitCondition>
#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <vector>

namespace text {
namespace {

constexpr char kBom[] = "\xEF\xBB\xBF";

bool isAsciiBlank(unsigned char b)
{
    return b == ' ' || (b >= '\t' && b <= '\r');
}

// From a byte that is no ASCII blank, the characters of valid UTF-8 one by one: whether a run
// of them longer than kVeryLongWord comes before the next ASCII blank, whose place is left in `at`.
bool longRunInUtf8(const unsigned char *p, qsizetype size, qsizetype &at)
{
    qsizetype run = 0;
    while (at < size && !isAsciiBlank(p[at])) {
        const unsigned char b = p[at];
        char32_t c;
        int length;
        if (b < 0x80) {
            c = b;
            length = 1;
        } else if (b < 0xE0) {
            c = char32_t(b & 0x1F) << 6 | (p[at + 1] & 0x3F);
            length = 2;
        } else if (b < 0xF0) {
            c = char32_t(b & 0x0F) << 12 | char32_t(p[at + 1] & 0x3F) << 6 | (p[at + 2] & 0x3F);
            length = 3;
        } else {
            c = char32_t(b & 0x07) << 18 | char32_t(p[at + 1] & 0x3F) << 12 | char32_t(p[at + 2] & 0x3F) << 6 |
                (p[at + 3] & 0x3F);
            length = 4;
        }
        at += length;
        // Counted as the text box counts: a character beyond the BMP is two.
        run = QChar::isSpace(c) ? 0 : run + (length == 4 ? 2 : 1);
        if (run > kVeryLongWord)
            return true;
    }
    return false;
}

// CR LF and lone CR become '\n', in place and in one pass.
void normaliseLineBreaks(QString &text)
{
    qsizetype from = text.indexOf(u'\r');
    if (from < 0)
        return;
    QChar *data = text.data();
    const qsizetype size = text.size();
    qsizetype to = from;
    for (; from < size; ++from) {
        const QChar c = data[from];
        if (c == u'\r') {
            data[to++] = u'\n';
            if (from + 1 < size && data[from + 1] == u'\n')
                ++from;
        } else {
            data[to++] = c;
        }
    }
    text.truncate(to);
}

QLatin1StringView lineEndBytes(LineEnd lineEnd)
{
    switch (lineEnd) {
    case LineEnd::Lf:
        return QLatin1StringView("\n");
    case LineEnd::Cr:
        return QLatin1StringView("\r");
    case LineEnd::CrLf:
        break;
    }
    return QLatin1StringView("\r\n");
}

bool wantsFinalLineEnd(bool emptyText, const TextFormat &format)
{
    return format.finalLineEnd == FinalLineEnd::Present ||
           (format.finalLineEnd == FinalLineEnd::EmptyFile && !emptyText);
}

FinalLineEnd finalLineEndOf(bool written, qsizetype byteCount)
{
    return written ? FinalLineEnd::Present : byteCount == 0 ? FinalLineEnd::EmptyFile : FinalLineEnd::Absent;
}

void putBytes(char *&dst, QLatin1StringView bytes)
{
    for (char ch : bytes)
        *dst++ = ch;
}

// Windows-1252 bytes of a piece of text at dst; nullptr when a character has no code. The room
// is that of roomFor. Line breaks are mapped in the same pass: Qt's encoder on the runs between
// line breaks takes 2.8 times as long (bench_encode, 20 MB).
char *encodeWindows1252(QStringView text, QLatin1StringView lineEnd, char *dst)
{
    const char16_t *p = text.utf16();
    for (const char16_t *end = p + text.size(); p < end; ++p) {
        const char16_t u = *p;
        if (Q_LIKELY(core::cp1252::isDirect(u) && u != u'\n' && u != 0)) {
            *dst++ = char(u);
        } else if (u == u'\n' || u == 0x2029) {
            putBytes(dst, lineEnd);
        } else if (u == 0) {
            // see encodeText
        } else {
            const int code = core::cp1252::codeAwayFromOwn(u);
            if (code < 0)
                return nullptr; // then it goes to UTF-8
            *dst++ = char(code);
        }
    }
    return dst;
}

// Written out here rather than with QStringEncoder so that line breaks are mapped in the same
// pass; characters below U+0800 (nearly all of a European text) take no unpredictable branch.
// A high surrogate at the end of the piece is taken as alone: pieces keep pairs whole.
char *encodeUtf8(QStringView text, QLatin1StringView lineEnd, char *out)
{
    auto *dst = reinterpret_cast<unsigned char *>(out);
    const char16_t *p = text.utf16();
    const char16_t *end = p + text.size();
    while (p < end) {
        const char16_t u = *p++;
        if (Q_LIKELY(u < 0x800 && u != u'\n' && u != 0)) {
            const bool two = u >= 0x80;
            dst[0] = two ? static_cast<unsigned char>(0xC0 | (u >> 6)) : static_cast<unsigned char>(u);
            dst[1] = static_cast<unsigned char>(0x80 | (u & 0x3F));
            dst += 1 + two;
        } else if (u == u'\n' || u == 0x2029) {
            for (char ch : lineEnd)
                *dst++ = static_cast<unsigned char>(ch);
        } else if (u == 0) {
            // see encodeText
        } else if (QChar::isHighSurrogate(u) && p < end && QChar::isLowSurrogate(*p)) {
            const char32_t c = QChar::surrogateToUcs4(u, *p++);
            dst[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
            dst[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
            dst[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            dst[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            dst += 4;
        } else {
            // A lone surrogate has no UTF-8 form; it becomes U+FFFD.
            const char16_t c = QChar::isSurrogate(u) ? char16_t(0xFFFD) : u;
            dst[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
            dst[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            dst[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            dst += 3;
        }
    }
    return reinterpret_cast<char *>(dst);
}

// Characters encoded at a time: a large text needs no second whole copy in memory, and the
// pieces are large enough that each write to the file costs little (smaller ones made saving to
// disk slower).
constexpr qsizetype kPiece = 256 * 1024;

// Room for the bytes of n characters: at most three a character (UTF-8; Windows-1252 takes at
// most two, for a CR LF), a byte order mark and the final line end.
constexpr qsizetype roomFor(qsizetype n)
{
    return 3 * n + 3 + 2;
}

// How a text goes into bytes in one try.
struct Plan
{
    Encoding encoding;
    bool byteOrderMark;
    QLatin1StringView lineEnd;
    bool finalLineEnd;
};

struct Pieces
{
    enum Outcome { Done, NeedsUtf8, WriteFailed } outcome = Done;
    qsizetype bytes = 0; // handed to the writer
};

// Takes `size` encoded bytes from the front of `buffer`; it may keep the buffer and leave
// another (or an empty one) in its place. False stops the encoding.
using BufferSink = std::function<bool(QByteArray &buffer, qsizetype size)>;

// Encodes the text slice by slice, each in pieces, and hands each piece to `put`.
Pieces encodeSlices(const SliceSource &slice, const Plan &plan, const BufferSink &put)
{
    Pieces result;
    QByteArray buffer;
    const auto hand = [&](qsizetype size) {
        if (size == 0)
            return true;
        if (!put(buffer, size))
            return false;
        result.bytes += size;
        return true;
    };
    bool first = true;
    for (qsizetype i = 0;; ++i) {
        const std::optional<QStringView> text = slice(i);
        if (!text)
            break;
        for (qsizetype at = 0; at < text->size();) {
            qsizetype n = std::min(kPiece, text->size() - at);
            if (at + n < text->size() && (*text)[at + n - 1].isHighSurrogate())
                ++n; // the low surrogate goes with it
            if (buffer.size() < roomFor(n))
                buffer.resize(roomFor(n));
            char *const begin = buffer.data();
            char *dst = begin;
            if (first && plan.byteOrderMark) {
                std::memcpy(dst, kBom, 3);
                dst += 3;
            }
            first = false;
            const QStringView piece = text->sliced(at, n);
            dst = plan.encoding == Encoding::Windows1252 ? encodeWindows1252(piece, plan.lineEnd, dst)
                                                         : encodeUtf8(piece, plan.lineEnd, dst);
            if (!dst) {
                result.outcome = Pieces::NeedsUtf8;
                return result;
            }
            at += n;
            if (!hand(dst - begin)) {
                result.outcome = Pieces::WriteFailed;
                return result;
            }
        }
    }
    if (buffer.size() < roomFor(0))
        buffer.resize(roomFor(0));
    char *dst = buffer.data();
    if (first && plan.byteOrderMark) {
        std::memcpy(dst, kBom, 3);
        dst += 3;
    }
    if (plan.finalLineEnd)
        putBytes(dst, plan.lineEnd);
    if (!hand(dst - buffer.data()))
        result.outcome = Pieces::WriteFailed;
    return result;
}

// Counts a file's bytes and line ends (as lineEnds() does) as it is written, piece by piece.
class OpenableBound
{
public:
    // False once the file would be larger than a text file that opens.
    bool add(QByteArrayView piece)
    {
        m_bytes += piece.size();
        const char *data = piece.data();
        // Every CR ends a line, and so does every LF that does not follow a CR.
        m_ends += std::count(data, data + piece.size(), '\r');
        const char *end = data + piece.size();
        for (const char *lf = data; (lf = static_cast<const char *>(std::memchr(lf, '\n', end - lf))); ++lf) {
            if (!(lf == data ? m_lastWasCr : lf[-1] == '\r'))
                ++m_ends;
        }
        if (!piece.isEmpty())
            m_lastWasCr = piece.back() == '\r';
        return m_bytes <= core::maxTextFileBytes && m_ends < core::maxTextLines;
    }

private:
    qint64 m_bytes = 0;
    qint64 m_ends = 0;
    bool m_lastWasCr = false;
};

Pieces encodeSlices(const SliceSource &slice, const Plan &plan, const core::PieceWriter &write)
{
    return encodeSlices(slice, plan, [&write](QByteArray &buffer, qsizetype size) {
        return write(QByteArrayView(buffer.constData(), size));
    });
}

// Encoding and writing take about as long each for a large text, so a helper thread encodes
// while this one writes; a few pieces wait between them at most. The pieces reach `write` in
// the same order and the same cuts as encodeSlices gives them.
Pieces encodeWhileWriting(const SliceSource &slice, const Plan &plan, const core::PieceWriter &write)
{
    constexpr size_t kWaiting = 4;
    struct Queued
    {
        QByteArray buffer;
        qsizetype size;
    };
    QMutex mutex;
    QWaitCondition changed;
    std::deque<Queued> full;
    std::vector<QByteArray> spare;
    bool encodingEnded = false;
    bool writeFailed = false;
    Pieces encoded;
    QThread *encoder = QThread::create([&] {
        encoded = encodeSlices(slice, plan, [&](QByteArray &buffer, qsizetype size) {
            QMutexLocker lock(&mutex);
            while (full.size() >= kWaiting && !writeFailed)
                changed.wait(&mutex);
            if (writeFailed)
                return false;
            full.push_back({std::move(buffer), size});
            buffer = QByteArray();
            if (!spare.empty()) {
                buffer = std::move(spare.back());
                spare.pop_back();
            }
            changed.wakeAll();
            return true;
        });
        QMutexLocker lock(&mutex);
        encodingEnded = true;
        changed.wakeAll();
    });
    encoder->start();
    QMutexLocker lock(&mutex);
    for (;;) {
        while (full.empty() && !encodingEnded)
            changed.wait(&mutex);
        if (full.empty())
            break;
        Queued piece = std::move(full.front());
        full.pop_front();
        changed.wakeAll();
        lock.unlock();
        const bool ok = write(QByteArrayView(piece.buffer.constData(), piece.size));
        lock.relock();
        spare.push_back(std::move(piece.buffer));
        if (!ok) {
            writeFailed = true;
            changed.wakeAll();
            break;
        }
    }
    lock.unlock();
    encoder->wait();
    delete encoder;
    if (writeFailed)
        encoded.outcome = Pieces::WriteFailed;
    return encoded;
}

// A text of more than one piece is encoded while it is written.
Pieces encodeAndWrite(const SliceSource &slice, const Plan &plan, const core::PieceWriter &write)
{
    const std::optional<QStringView> first = slice(0);
    if (first && first->size() > kPiece)
        return encodeWhileWriting(slice, plan, write);
    return encodeSlices(slice, plan, write);
}

SliceSource oneSlice(QStringView text)
{
    return [text](qsizetype i) { return i == 0 ? std::optional<QStringView>(text) : std::nullopt; };
}

// Writes the text in its format, or as UTF-8 without a byte order mark when Windows-1252 cannot
// carry it. `run` carries out one plan from the start. nullopt when writing failed; otherwise
// the format written.
std::optional<TextFormat> writeText(bool emptyText, const TextFormat &format,
                                    const std::function<Pieces(const Plan &)> &run)
{
    Plan plan{format.encoding, format.encoding == Encoding::Utf8 && format.byteOrderMark,
              lineEndBytes(format.lineEnd), wantsFinalLineEnd(emptyText, format)};
    Pieces result = run(plan);
    if (result.outcome == Pieces::NeedsUtf8) {
        plan.encoding = Encoding::Utf8;
        result = run(plan);
    }
    if (result.outcome != Pieces::Done)
        return std::nullopt;
    TextFormat written = format;
    written.encoding = plan.encoding;
    written.byteOrderMark = plan.byteOrderMark;
    written.finalLineEnd = finalLineEndOf(plan.finalLineEnd, result.bytes);
    return written;
}

} // namespace

bool isUtf8(QByteArrayView bytes, bool *multiByte)
{
    if (!bytes.isValidUtf8())
        return false;
    if (multiByte)
        *multiByte = std::any_of(bytes.begin(), bytes.end(), [](char b) { return b & 0x80; });
    return true;
}

std::optional<TextChecks> checkText(QByteArrayView bytes)
{
    if (!bytes.isEmpty() && std::memchr(bytes.data(), 0, size_t(bytes.size())))
        return std::nullopt;

    TextChecks checks;
    TextFormat &format = checks.format;
    const bool bom = bytes.startsWith(QByteArrayView(kBom, 3));
    bool multiByte = false;
    if (isUtf8(bytes.sliced(bom ? 3 : 0), &multiByte) && (bom || multiByte)) {
        format.encoding = Encoding::Utf8;
        format.byteOrderMark = bom;
        checks.begin = bom ? 3 : 0;
    }
    checks.end = bytes.size();

    const char *data = bytes.data();
    for (qsizetype i = checks.begin; i < bytes.size(); ++i) {
        if (data[i] == '\n') {
            format.lineEnd = LineEnd::Lf;
            break;
        }
        if (data[i] == '\r') {
            format.lineEnd = (i + 1 < bytes.size() && data[i + 1] == '\n') ? LineEnd::CrLf : LineEnd::Cr;
            break;
        }
    }

    const QByteArrayView body = bytes.sliced(checks.begin);
    if (body.endsWith("\r\n"))
        checks.end -= 2;
    else if (body.endsWith('\n'))
        checks.end -= 1;
    format.finalLineEnd = checks.end < bytes.size() ? FinalLineEnd::Present
                          : bytes.isEmpty()         ? FinalLineEnd::EmptyFile
                                                    : FinalLineEnd::Absent;
    checks.veryLongWord =
        hasVeryLongWord(bytes.sliced(checks.begin, checks.end - checks.begin), format.encoding);
    return checks;
}

bool hasVeryLongWord(QStringView text)
{
    qsizetype run = 0;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > kVeryLongWord)
            return true;
    }
    return false;
}

bool hasVeryLongWord(QByteArrayView bytes, Encoding encoding)
{
    // Such a run needs more than kVeryLongWord bytes in a row without an ASCII blank, which
    // real text never has: from each blank, the last blank within the next kVeryLongWord + 1
    // bytes is found by looking backwards from their end, mostly within one word. So a text
    // costs a few bytes' look per ten thousand. In Windows-1252 a byte is a character and
    // the no-break space 0xA0 is its only other blank, so there the bytes tell exactly.
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype size = bytes.size();
    const bool cp1252 = encoding == Encoding::Windows1252;
    const auto blank = [cp1252](unsigned char b) { return isAsciiBlank(b) || (cp1252 && b == 0xA0); };
    qsizetype last = -1; // the last blank found
    while (size - last - 1 > kVeryLongWord) {
        qsizetype at = last + kVeryLongWord + 1;
        while (at > last && !blank(p[at]))
            --at;
        if (at > last) {
            last = at;
            continue;
        }
        if (cp1252)
            return true;
        // UTF-8: count the characters up to the next ASCII blank; other blanks take several bytes.
        at = last + 1;
        if (longRunInUtf8(p, size, at))
            return true;
        last = at;
    }
    return false;
}

PieceDecoder::PieceDecoder(Encoding encoding, LineEnds lineEnds)
    : m_encoding(encoding), m_lineEnds(lineEnds),
      m_utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom)
{
    // (The decoder would drop a second byte order mark after ours; ConvertInitialBom keeps it as text.)
}

QString PieceDecoder::operator()(QByteArrayView piece)
{
    QString text = m_encoding == Encoding::Utf8 ? m_utf8.decode(piece) : core::cp1252::decode(piece);
    if (text.isEmpty() || m_lineEnds == LineEnds::AsInFile)
        return text;
    const bool secondHalfOfCrLf = m_afterCr && text.front() == u'\n';
    m_afterCr = text.back() == u'\r';
    normaliseLineBreaks(text);
    if (secondHalfOfCrLf)
        text.remove(0, 1);
    return text;
}

std::optional<TextFormat> detectFormat(QByteArrayView bytes)
{
    const auto checks = checkText(bytes);
    if (!checks)
        return std::nullopt;
    return checks->format;
}

std::optional<LoadedText> decodeText(QByteArrayView bytes)
{
    const auto checks = checkText(bytes);
    if (!checks)
        return std::nullopt;
    LoadedText loaded;
    loaded.format = checks->format;
    loaded.veryLongWord = checks->veryLongWord;
    loaded.text = PieceDecoder(checks->format.encoding)(bytes.sliced(checks->begin, checks->end - checks->begin));
    return loaded;
}

EncodedText encodeText(QStringView text, const TextFormat &format)
{
    EncodedText result;
    // Appending cannot fail, so there is always a format.
    result.format = *writeText(text.isEmpty(), format, [&](const Plan &plan) {
        result.bytes.clear();
        return encodeSlices(oneSlice(text), plan, [&](QByteArrayView piece) {
            result.bytes.append(piece);
            return true;
        });
    });
    return result;
}

qsizetype lineEnds(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return 0;
    const char *begin = bytes.data(), *end = begin + bytes.size();
    qsizetype ends = std::count(begin, end, '\n');
    for (const char *cr = begin; (cr = static_cast<const char *>(std::memchr(cr, '\r', end - cr)));) {
        ++cr;
        if (cr == end || *cr != '\n')
            ++ends;
    }
    return ends;
}

LoadResult loadTextFile(const QString &path, core::Links links)
{
    LoadResult result;
    // A refused link is unreadable even when it leads nowhere, as a save refuses it too.
    if (links == core::Links::Refuse && QFileInfo(path).isSymLink()) {
        result.status = LoadResult::Status::Unreadable;
        return result;
    }
    if (!QFileInfo::exists(path)) {
        result.status = LoadResult::Status::Missing;
        return result;
    }
    const auto bytes = core::readFile(path, core::maxTextFileBytes, links);
    // The editor's memory grows with the lines as much as with the bytes.
    if (!bytes || lineEnds(*bytes) >= core::maxTextLines) {
        result.status = LoadResult::Status::Unreadable;
        return result;
    }
    auto loaded = decodeText(*bytes);
    if (!loaded) {
        result.status = LoadResult::Status::NotText;
        return result;
    }
    result.status = LoadResult::Status::Loaded;
    result.content = std::move(*loaded);
    return result;
}

std::optional<TextFormat> saveTextFile(const QString &path, QStringView text, const TextFormat &format,
                                       std::optional<QFileDevice::Permissions> newFileMode, core::Links links)
{
    return saveTextSlices(path, oneSlice(text), text.isEmpty(), format, {}, newFileMode, links);
}

std::optional<TextFormat> saveTextSlices(const QString &path, const SliceSource &slice, bool emptyText,
                                         const TextFormat &format, const WriteWrapper &wrap,
                                         std::optional<QFileDevice::Permissions> newFileMode, core::Links links)
{
    return writeText(emptyText, format, [&](const Plan &plan) {
        Pieces pieces{Pieces::WriteFailed};
        const bool saved = core::saveFileInPieces(path, [&](const core::PieceWriter &write) {
            // A text the loader would refuse is not written, so whatever is saved opens again.
            OpenableBound bound;
            const core::PieceWriter bounded = [&](QByteArrayView piece) { return bound.add(piece) && write(piece); };
            if (wrap) {
                pieces = encodeAndWrite(slice, plan, [&](QByteArrayView piece) { return wrap(piece, bounded); });
            } else {
                pieces = encodeAndWrite(slice, plan, bounded);
            }
            return pieces.outcome == Pieces::Done;
        }, newFileMode, links);
        if (!saved && pieces.outcome == Pieces::Done)
            pieces.outcome = Pieces::WriteFailed; // the file could not be put in place
        return pieces;
    });
}

} // namespace text
