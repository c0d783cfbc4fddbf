#include "text_codec.h"

#include "core/cp1252.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <tmmintrin.h>
#endif

namespace text {
namespace {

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

void putBytes(char *&dst, QLatin1StringView bytes)
{
    for (char ch : bytes)
        *dst++ = ch;
}

// Characters that go out as the byte of their own value: all that Windows-1252 holds at their
// own code but the line break and the NUL.
constexpr bool isPlain1252(char16_t u)
{
    return core::cp1252::isDirect(u) && u != u'\n' && u != 0;
}

#if defined(__SSE2__)
// How many of the 16 characters at p are plain before the first that is not (16: all), and
// their bytes at dst (all 16 are stored; only those count).
int plainBlock1252(const char16_t *p, char *dst)
{
    const auto plain = [](__m128i u) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i below256 = _mm_cmpeq_epi16(_mm_and_si128(u, _mm_set1_epi16(short(0xFF00))), zero);
        const __m128i c1 = _mm_cmpeq_epi16(_mm_and_si128(u, _mm_set1_epi16(short(0xFFE0))), _mm_set1_epi16(0x80));
        const __m128i other = _mm_or_si128(_mm_cmpeq_epi16(u, _mm_set1_epi16('\n')), _mm_cmpeq_epi16(u, zero));
        return _mm_andnot_si128(_mm_or_si128(c1, other), below256);
    };
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 8));
    // Values above 0xFF saturate, but those bytes do not count.
    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst), _mm_packus_epi16(lo, hi));
    const unsigned mask = unsigned(_mm_movemask_epi8(_mm_packs_epi16(plain(lo), plain(hi))));
    return mask == 0xFFFF ? 16 : std::countr_one(mask);
}
#endif

// Windows-1252 bytes of a piece of text at dst; nullptr when a character has no code. The room
// is that of roomFor. Line breaks are mapped in the same pass: Qt's encoder on the runs between
// line breaks takes 2.8 times as long (bench_encode, 20 MB). The plain characters go 16 at a
// time where the processor can: one at a time took 1.6 times as long as the UTF-8 encoder below.
char *encodeWindows1252(QStringView text, QLatin1StringView lineEnd, char *dst)
{
    const char16_t *p = text.utf16();
    const char16_t *const end = p + text.size();
    while (p < end) {
#if defined(__SSE2__)
        if (end - p >= 16) {
            const int n = plainBlock1252(p, dst);
            p += n;
            dst += n;
            if (n == 16)
                continue;
        }
#endif
        const char16_t u = *p++;
        if (Q_LIKELY(isPlain1252(u))) {
            *dst++ = char(u);
        } else if (u == u'\n' || u == 0x2029) {
            putBytes(dst, lineEnd);
        } else if (u != 0) { // a NUL is left out: see encodeText
            const int code = core::cp1252::codeAwayFromOwn(u);
            if (code < 0)
                return nullptr; // then it goes to UTF-8
            *dst++ = char(code);
        }
    }
    return dst;
}

// One character's UTF-8 at dst, a line break as the line end, a NUL left out (see encodeText).
// A high surrogate at the end of the text is taken as alone: pieces keep pairs whole.
inline void encodeUtf8Char(const char16_t *&p, const char16_t *end, QLatin1StringView lineEnd, unsigned char *&dst)
{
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

#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#define KOVRA_UTF8_BLOCKS 1
// For each set of lanes of 8 that take one byte (bit i: lane i), the order of the bytes of
// their 16-bit words that leaves out the second byte of those lanes, and the bytes that remain.
struct Compaction
{
    alignas(16) std::uint8_t order[256][16];
    std::uint8_t length[256];
};
constexpr Compaction makeCompaction()
{
    Compaction c{};
    for (unsigned oneByte = 0; oneByte < 256; ++oneByte) {
        int j = 0;
        for (int lane = 0; lane < 8; ++lane) {
            c.order[oneByte][j++] = std::uint8_t(2 * lane);
            if (!((oneByte >> lane) & 1))
                c.order[oneByte][j++] = std::uint8_t(2 * lane + 1);
        }
        c.length[oneByte] = std::uint8_t(j);
        for (; j < 16; ++j)
            c.order[oneByte][j] = 0x80; // a zero byte, after the block's own
    }
    return c;
}
constexpr Compaction kCompaction = makeCompaction();

// Encodes 8 characters at a time while at least 8 are left, as encodeUtf8Char would: those of
// one or two bytes and the line breaks in one go, a block holding any other character one at a
// time through the last such. It writes up to 16 bytes at dst for a block, which the room of
// roomFor leaves while 8 characters are left. Needs SSSE3 for the byte shuffle.
__attribute__((target("ssse3"))) void encodeUtf8Blocks(const char16_t *&p, const char16_t *end,
                                                       QLatin1StringView lineEnd, unsigned char *&dst)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi16(-1);
    // A line break's bytes as a lane's word, of one byte or two.
    const bool lineEndOfTwo = lineEnd.size() == 2;
    const __m128i lineEndWord = _mm_set1_epi16(
        short(uchar(lineEnd.front().toLatin1()) | (lineEndOfTwo ? uchar(lineEnd.back().toLatin1()) << 8 : 0)));
    const __m128i lineEndIsOneByte = lineEndOfTwo ? zero : ones;
    while (end - p >= 8) {
        const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i lineBreak = _mm_or_si128(_mm_cmpeq_epi16(u, _mm_set1_epi16('\n')),
                                               _mm_cmpeq_epi16(u, _mm_set1_epi16(short(0x2029))));
        const __m128i oneOrTwo = _mm_cmpeq_epi16(_mm_and_si128(u, _mm_set1_epi16(short(0xF800))), zero);
        const __m128i other =
            _mm_or_si128(_mm_andnot_si128(_mm_or_si128(oneOrTwo, lineBreak), ones), _mm_cmpeq_epi16(u, zero));
        if (const unsigned otherMask = unsigned(_mm_movemask_epi8(other))) {
            const char16_t *const to = p + (std::bit_width(otherMask) + 1) / 2;
            while (p < to)
                encodeUtf8Char(p, end, lineEnd, dst);
            continue;
        }
        const __m128i ascii =
            _mm_andnot_si128(lineBreak, _mm_cmpeq_epi16(_mm_and_si128(u, _mm_set1_epi16(short(0xFF80))), zero));
        // Each lane's bytes in its 16-bit word, the first in the low byte: the character itself,
        // a lead and a continuation byte, or the line end.
        const __m128i lead = _mm_or_si128(_mm_srli_epi16(u, 6), _mm_set1_epi16(0xC0));
        const __m128i cont = _mm_or_si128(_mm_and_si128(u, _mm_set1_epi16(0x3F)), _mm_set1_epi16(0x80));
        const __m128i two = _mm_or_si128(lead, _mm_slli_epi16(cont, 8));
        const __m128i words =
            _mm_or_si128(_mm_or_si128(_mm_and_si128(ascii, u), _mm_and_si128(lineBreak, lineEndWord)),
                         _mm_andnot_si128(_mm_or_si128(ascii, lineBreak), two));
        const __m128i oneByte = _mm_or_si128(ascii, _mm_and_si128(lineBreak, lineEndIsOneByte));
        const unsigned oneByteMask = unsigned(_mm_movemask_epi8(_mm_packs_epi16(oneByte, zero)));
        if (oneByteMask == 0xFF) {
            _mm_storel_epi64(reinterpret_cast<__m128i *>(dst), _mm_packus_epi16(words, zero));
            dst += 8;
        } else {
            const __m128i order = _mm_load_si128(reinterpret_cast<const __m128i *>(kCompaction.order[oneByteMask]));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(dst), _mm_shuffle_epi8(words, order));
            dst += kCompaction.length[oneByteMask];
        }
        p += 8;
    }
}
#endif

// Written out here rather than with QStringEncoder so that line breaks are mapped in the same
// pass. Where the processor has SSSE3, 8 characters at a time (encodeUtf8Blocks): one at a time
// took 2.7 times as long for a Swedish text (1.07 ms for a million characters against 0.39 ms),
// nearly half of a 1 MB save.
char *encodeUtf8(QStringView text, QLatin1StringView lineEnd, char *out)
{
    auto *dst = reinterpret_cast<unsigned char *>(out);
    const char16_t *p = text.utf16();
    const char16_t *const end = p + text.size();
#ifdef KOVRA_UTF8_BLOCKS
    if (__builtin_cpu_supports("ssse3"))
        encodeUtf8Blocks(p, end, lineEnd, dst);
#endif
    while (p < end)
        encodeUtf8Char(p, end, lineEnd, dst);
    return reinterpret_cast<char *>(dst);
}

// Room for the bytes of n characters: at most three a character (UTF-8; Windows-1252 takes at
// most two, for a CR LF), a byte order mark and the final line end.
constexpr qsizetype roomFor(qsizetype n)
{
    return 3 * n + 3 + 2;
}

} // namespace

Encoded encodeSlices(const SliceSource &slice, const EncodePlan &plan, const BufferSink &put)
{
    Encoded result;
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
            qsizetype n = std::min(kEncodePiece, text->size() - at);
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
                result.outcome = Encoded::NeedsUtf8;
                return result;
            }
            at += n;
            if (!hand(dst - begin)) {
                result.outcome = Encoded::WriteFailed;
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
        result.outcome = Encoded::WriteFailed;
    return result;
}

Encoded encodeSlices(const SliceSource &slice, const EncodePlan &plan,
                     const std::function<bool(QByteArrayView)> &write)
{
    return encodeSlices(slice, plan, [&write](QByteArray &buffer, qsizetype size) {
        return write(QByteArrayView(buffer.constData(), size));
    });
}

SliceSource oneSlice(QStringView text)
{
    return [text](qsizetype i) { return i == 0 ? std::optional<QStringView>(text) : std::nullopt; };
}

std::optional<TextFormat> encodeInFormat(bool emptyText, const TextFormat &format,
                                         const std::function<Encoded(const EncodePlan &)> &run)
{
    EncodePlan plan{format.encoding, format.encoding == Encoding::Utf8 && format.byteOrderMark,
                    lineEndBytes(format.lineEnd), wantsFinalLineEnd(emptyText, format)};
    Encoded result = run(plan);
    if (result.outcome == Encoded::NeedsUtf8) {
        plan.encoding = Encoding::Utf8;
        result = run(plan);
    }
    if (result.outcome != Encoded::Done)
        return std::nullopt;
    TextFormat written = format;
    written.encoding = plan.encoding;
    written.byteOrderMark = plan.byteOrderMark;
    written.finalLineEnd = finalLineEndOf(plan.finalLineEnd, result.bytes);
    return written;
}

PieceDecoder::PieceDecoder(Encoding encoding, LineEnds lineEnds) :
    m_encoding(encoding), m_lineEnds(lineEnds),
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

std::optional<QString> decodeWellFormedUtf8(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized); // a character at most for each byte
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *const end = p + bytes.size();
    const auto continues = [](unsigned char b) { return (b & 0xC0) == 0x80; };
    while (p < end) {
        unsigned b = *p;
        if (b < 0x80) {
            // A run of ASCII in a tight loop: it is most of the text.
            do {
                *out++ = char16_t(b);
            } while (++p < end && (b = *p) < 0x80);
        } else if (b - 0xC2 < 0x1E) { // 0xC2..0xDF: below 0xC2 is a continuation or overlong
            if (end - p < 2 || !continues(p[1]))
                return std::nullopt;
            *out++ = char16_t((b & 0x1F) << 6 | (p[1] & 0x3F));
            p += 2;
        } else if (b - 0xE0 < 0x10) {
            if (end - p < 3 || !continues(p[1]) || !continues(p[2]))
                return std::nullopt;
            const char16_t c = char16_t((b & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F));
            if (c < 0x800 || QChar::isSurrogate(c)) // overlong, or a half of a pair
                return std::nullopt;
            *out++ = c;
            p += 3;
        } else if (b - 0xF0 < 0x05) {
            if (end - p < 4 || !continues(p[1]) || !continues(p[2]) || !continues(p[3]))
                return std::nullopt;
            const char32_t c = char32_t(b & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 |
                               char32_t(p[2] & 0x3F) << 6 | (p[3] & 0x3F);
            if (c < 0x10000 || c > 0x10FFFF) // overlong, or beyond Unicode
                return std::nullopt;
            *out++ = QChar::highSurrogate(c);
            *out++ = QChar::lowSurrogate(c);
            p += 4;
        } else {
            return std::nullopt;
        }
    }
    text.truncate(out - reinterpret_cast<char16_t *>(text.data()));
    return text;
}

std::optional<LoadedText> decodeText(QByteArrayView bytes)
{
    const auto checks = checkText(bytes);
    if (!checks)
        return std::nullopt;
    LoadedText loaded;
    loaded.format = checks->format;
    loaded.veryLongWord = checks->veryLongWord;
    loaded.text =
        PieceDecoder(checks->format.encoding)(bytes.sliced(checks->begin, checks->end - checks->begin));
    return loaded;
}

EncodedText encodeText(QStringView text, const TextFormat &format)
{
    EncodedText result;
    // Appending cannot fail, so there is always a format.
    result.format = *encodeInFormat(text.isEmpty(), format, [&](const EncodePlan &plan) {
        result.bytes.clear();
        return encodeSlices(oneSlice(text), plan, [&](QByteArrayView piece) {
            result.bytes.append(piece);
            return true;
        });
    });
    return result;
}

} // namespace text
