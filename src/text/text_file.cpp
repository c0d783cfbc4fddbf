#include "text_file.h"

#include "core/cp1252.h"
#include "core/file_io.h"
#include "core/size_bounds.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace text {
namespace {

constexpr char kBom[] = "\xEF\xBB\xBF";

bool continuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// Where the text lies in the bytes once the byte order mark and the final line end are off.
struct Layout
{
    TextFormat format;
    qsizetype begin = 0;
    qsizetype end = 0;
};

std::optional<Layout> analyse(QByteArrayView bytes)
{
    if (!bytes.isEmpty() && std::memchr(bytes.data(), 0, size_t(bytes.size())))
        return std::nullopt;

    Layout layout;
    TextFormat &format = layout.format;
    const bool bom = bytes.startsWith(QByteArrayView(kBom, 3));
    bool multiByte = false;
    if (isUtf8(bytes.sliced(bom ? 3 : 0), &multiByte) && (bom || multiByte)) {
        format.encoding = Encoding::Utf8;
        format.byteOrderMark = bom;
        layout.begin = bom ? 3 : 0;
    }
    layout.end = bytes.size();

    const char *data = bytes.data();
    for (qsizetype i = layout.begin; i < bytes.size(); ++i) {
        if (data[i] == '\n') {
            format.lineEnd = LineEnd::Lf;
            break;
        }
        if (data[i] == '\r') {
            format.lineEnd = (i + 1 < bytes.size() && data[i + 1] == '\n') ? LineEnd::CrLf : LineEnd::Cr;
            break;
        }
    }

    const QByteArrayView body = bytes.sliced(layout.begin);
    if (body.endsWith("\r\n"))
        layout.end -= 2;
    else if (body.endsWith('\n'))
        layout.end -= 1;
    format.finalLineEnd = layout.end < bytes.size() ? FinalLineEnd::Present
                          : bytes.isEmpty()         ? FinalLineEnd::EmptyFile
                                                    : FinalLineEnd::Absent;
    return layout;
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

bool wantsFinalLineEnd(QStringView text, const TextFormat &format)
{
    return format.finalLineEnd == FinalLineEnd::Present ||
           (format.finalLineEnd == FinalLineEnd::EmptyFile && !text.isEmpty());
}

FinalLineEnd finalLineEndOf(bool written, qsizetype byteCount)
{
    return written ? FinalLineEnd::Present : byteCount == 0 ? FinalLineEnd::EmptyFile : FinalLineEnd::Absent;
}

#if defined(__SSE2__)
// Windows-1252 holds most characters of a text at their own code, as their low byte: all below
// U+0100 but U+0080..U+009F, '\n' and NUL. Sixteen at a time: the low bytes of p[0..15] are
// stored at dst (all sixteen, whatever follows), and the result is how many of them, from the
// first on, are such characters. The caller leaves room for sixteen bytes.
int copyDirectBytes(const char16_t *p, char *dst)
{
    const __m128i zero = _mm_setzero_si128();
    const auto direct = [zero](__m128i v) {
        const __m128i wide = _mm_and_si128(v, _mm_set1_epi16(short(0xFF00)));
        const __m128i c1 =
            _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(short(0xFFE0))), _mm_set1_epi16(0x80));
        const __m128i newline = _mm_cmpeq_epi16(v, _mm_set1_epi16('\n'));
        const __m128i nul = _mm_cmpeq_epi16(v, zero);
        const __m128i other = _mm_or_si128(_mm_or_si128(c1, newline), nul);
        return _mm_andnot_si128(other, _mm_cmpeq_epi16(wide, zero));
    };
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 8));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst), _mm_packus_epi16(a, b));
    const auto kept = unsigned(_mm_movemask_epi8(_mm_packs_epi16(direct(a), direct(b))));
    return std::countr_one(kept);
}
#endif

void putBytes(char *&dst, QLatin1StringView bytes)
{
    for (char ch : bytes)
        *dst++ = ch;
}

// Windows-1252 bytes of a piece of text at dst; nullptr when a character has no code. The room
// is that of roomFor.
char *encodeWindows1252(QStringView text, QLatin1StringView lineEnd, char *dst)
{
    const char16_t *p = text.utf16();
    const char16_t *end = p + text.size();
    while (p < end) {
        const char16_t *oneByOne = end;
#if defined(__SSE2__)
        if (end - p >= 16) {
            const int n = copyDirectBytes(p, dst);
            p += n;
            dst += n;
            if (n == 16)
                continue;
            oneByOne = p + (16 - n); // the rest of those sixteen
        }
#endif
        while (p < oneByOne) {
            const char16_t u = *p++;
            if (u == 0)
                continue; // see encodeText
            if ((u < 0x80 && u != u'\n') || (u >= 0xA0 && u <= 0xFF)) {
                *dst++ = char(u);
            } else if (u == u'\n' || u == 0x2029) {
                putBytes(dst, lineEnd);
            } else {
                const int code = core::cp1252::codeOf(QChar(u));
                if (code < 0)
                    return nullptr;
                *dst++ = char(code);
            }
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
// most two, for a CR LF), a byte order mark, the final line end, and the sixteen bytes the wide
// stores may write past the end.
constexpr qsizetype roomFor(qsizetype n)
{
    return 3 * n + 3 + 2 + 16;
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

// Encodes the text piece by piece and hands each piece to `write`.
Pieces encodeInPieces(QStringView text, const Plan &plan, const core::PieceWriter &write)
{
    Pieces result;
    QByteArray buffer(roomFor(std::min(kPiece, text.size()) + 1), Qt::Uninitialized);
    qsizetype at = 0;
    do {
        qsizetype n = std::min(kPiece, text.size() - at);
        if (at + n < text.size() && text[at + n - 1].isHighSurrogate())
            ++n; // the low surrogate goes with it
        char *const begin = buffer.data();
        char *dst = begin;
        if (at == 0 && plan.byteOrderMark) {
            std::memcpy(dst, kBom, 3);
            dst += 3;
        }
        const QStringView piece = text.sliced(at, n);
        dst = plan.encoding == Encoding::Windows1252 ? encodeWindows1252(piece, plan.lineEnd, dst)
                                                     : encodeUtf8(piece, plan.lineEnd, dst);
        if (!dst) {
            result.outcome = Pieces::NeedsUtf8;
            return result;
        }
        at += n;
        if (at == text.size() && plan.finalLineEnd)
            putBytes(dst, plan.lineEnd);
        if (dst != begin && !write(QByteArrayView(begin, dst - begin))) {
            result.outcome = Pieces::WriteFailed;
            return result;
        }
        result.bytes += dst - begin;
    } while (at < text.size());
    return result;
}

// Writes the text in its format, or as UTF-8 without a byte order mark when Windows-1252 cannot
// carry it. `run` carries out one plan from the start. nullopt when writing failed; otherwise
// the format written.
std::optional<TextFormat> writeText(QStringView text, const TextFormat &format,
                                    const std::function<Pieces(const Plan &)> &run)
{
    Plan plan{format.encoding, format.encoding == Encoding::Utf8 && format.byteOrderMark,
              lineEndBytes(format.lineEnd), wantsFinalLineEnd(text, format)};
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
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    bool multi = false;
    while (p < end) {
        // Runs of ASCII, eight bytes at a time.
        if (end - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                p += 8;
                continue;
            }
        }
        const unsigned char b = *p;
        if (b < 0x80) {
            ++p;
            continue;
        }
        int length;
        unsigned char low = 0x80, high = 0xBF; // range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            if (b == 0xE0)
                low = 0xA0; // overlong
            else if (b == 0xED)
                high = 0x9F; // surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            if (b == 0xF0)
                low = 0x90; // overlong
            else if (b == 0xF4)
                high = 0x8F; // beyond U+10FFFF
        } else {
            return false;
        }
        if (end - p < length || p[1] < low || p[1] > high)
            return false;
        for (int i = 2; i < length; ++i) {
            if (!continuation(p[i]))
                return false;
        }
        p += length;
        multi = true;
    }
    if (multiByte)
        *multiByte = multi;
    return true;
}

std::optional<TextFormat> detectFormat(QByteArrayView bytes)
{
    const auto layout = analyse(bytes);
    if (!layout)
        return std::nullopt;
    return layout->format;
}

std::optional<LoadedText> decodeText(QByteArrayView bytes)
{
    const auto layout = analyse(bytes);
    if (!layout)
        return std::nullopt;
    const QByteArrayView body = bytes.sliced(layout->begin, layout->end - layout->begin);
    LoadedText loaded;
    loaded.format = layout->format;
    if (layout->format.encoding == Encoding::Utf8) {
        // The decoder would drop a second byte order mark after ours; keep it as text.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        loaded.text = decoder(body);
    } else {
        loaded.text = core::cp1252::decode(body);
    }
    normaliseLineBreaks(loaded.text);
    return loaded;
}

EncodedText encodeText(QStringView text, const TextFormat &format)
{
    EncodedText result;
    // Appending cannot fail, so there is always a format.
    result.format = *writeText(text, format, [&](const Plan &plan) {
        result.bytes.clear();
        return encodeInPieces(text, plan, [&](QByteArrayView piece) {
            result.bytes.append(piece);
            return true;
        });
    });
    return result;
}

namespace {
// Line ends of every style: LF, CR LF and a lone CR each end one line.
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
} // namespace

LoadResult loadTextFile(const QString &path)
{
    LoadResult result;
    if (!QFileInfo::exists(path)) {
        result.status = LoadResult::Status::Missing;
        return result;
    }
    const auto bytes = core::readFile(path, core::maxTextFileBytes);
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

std::optional<TextFormat> saveTextFile(const QString &path, QStringView text, const TextFormat &format)
{
    return writeText(text, format, [&](const Plan &plan) {
        Pieces pieces{Pieces::WriteFailed};
        const bool saved = core::saveFileInPieces(path, [&](const core::PieceWriter &write) {
            pieces = encodeInPieces(text, plan, write);
            return pieces.outcome == Pieces::Done;
        });
        if (!saved && pieces.outcome == Pieces::Done)
            pieces.outcome = Pieces::WriteFailed; // the file could not be put in place
        return pieces;
    });
}

} // namespace text
