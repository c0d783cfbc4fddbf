#include "text_format.h"

#include <QChar>
#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace text {
namespace {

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
            c = char32_t(b & 0x07) << 18 | char32_t(p[at + 1] & 0x3F) << 12 |
                char32_t(p[at + 2] & 0x3F) << 6 | (p[at + 3] & 0x3F);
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

bool hasHighByte(QByteArrayView bytes)
{
    // Eight bytes at a time; a text that holds one mostly does so early.
    const char *p = bytes.data();
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        if (w & 0x8080808080808080ull)
            return true;
    }
    return std::any_of(p + i, p + n, [](char b) { return b & 0x80; });
}

// The high bit of each byte of w that equals b.
std::uint64_t bytesEqual(std::uint64_t w, unsigned char b)
{
    const std::uint64_t t = w ^ (0x0101010101010101ull * b);
    return ~(((t & 0x7F7F7F7F7F7F7F7Full) + 0x7F7F7F7F7F7F7F7Full) | t) & 0x8080808080808080ull;
}

// The final line end's bytes left out of the text part that begins at `begin`.
qsizetype finalLineEndBytes(QByteArrayView bytes, qsizetype begin)
{
    const QByteArrayView body = bytes.sliced(begin);
    return body.endsWith("\r\n") ? 2 : body.endsWith('\n') ? 1 : 0;
}

} // namespace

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

bool isUtf8(QByteArrayView bytes, bool *multiByte)
{
    if (!bytes.isValidUtf8())
        return false;
    if (multiByte)
        *multiByte = hasHighByte(bytes);
    return true;
}

bool mayBeUtf8(QByteArrayView bytes)
{
    return bytes.startsWith(QByteArrayView(kBom, 3)) || hasHighByte(bytes);
}

QByteArrayView utf8TextPart(QByteArrayView bytes)
{
    const qsizetype begin = bytes.startsWith(QByteArrayView(kBom, 3)) ? 3 : 0;
    return bytes.sliced(begin, bytes.size() - begin - finalLineEndBytes(bytes, begin));
}

std::optional<TextChecks> checkText(QByteArrayView bytes, Utf8Check utf8)
{
    if (!bytes.isEmpty() && std::memchr(bytes.data(), 0, size_t(bytes.size())))
        return std::nullopt;

    TextChecks checks;
    TextFormat &format = checks.format;
    const bool bom = bytes.startsWith(QByteArrayView(kBom, 3));
    const QByteArrayView afterBom = bytes.sliced(bom ? 3 : 0);
    const bool valid = utf8 == Utf8Check::Unknown ? isUtf8(afterBom) : utf8 == Utf8Check::Valid;
    if (valid && (bom || hasHighByte(afterBom))) {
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

    checks.end -= finalLineEndBytes(bytes, checks.begin);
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

std::optional<TextFormat> detectFormat(QByteArrayView bytes)
{
    const auto checks = checkText(bytes);
    if (!checks)
        return std::nullopt;
    return checks->format;
}

qsizetype lineEnds(QByteArrayView bytes)
{
    // Every LF ends a line, and so does every CR that no LF follows: 16 or eight bytes at a time
    // and without a branch (a search for each CR took three times as long; eight at a time, half
    // as long as the UTF-8 encoder on the save's bytes, which a save counts as it writes them).
    const char *p = bytes.data();
    const qsizetype n = bytes.size();
    qsizetype ends = 0, i = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
    while (i + 17 <= n) {
        // Up to 255 blocks into sixteen counters of a byte each, then their sum.
        __m128i counts = _mm_setzero_si128();
        for (int k = 0; k < 255 && i + 17 <= n; ++k, i += 16) {
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i + 1));
            const __m128i end = _mm_or_si128(_mm_cmpeq_epi8(b, lf),
                                             _mm_andnot_si128(_mm_cmpeq_epi8(next, lf), _mm_cmpeq_epi8(b, cr)));
            counts = _mm_sub_epi8(counts, end); // an end is -1
        }
        const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
        ends += qsizetype(_mm_cvtsi128_si32(sums)) + qsizetype(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
#endif
    while (i + 9 <= n) {
        // Up to 255 words into eight counters of a byte each, then their sum.
        std::uint64_t counts = 0;
        for (int k = 0; k < 255 && i + 9 <= n; ++k, i += 8) {
            std::uint64_t w, next;
            std::memcpy(&w, p + i, 8);
            std::memcpy(&next, p + i + 1, 8);
            counts += (bytesEqual(w, '\n') | (bytesEqual(w, '\r') & ~bytesEqual(next, '\n'))) >> 7;
        }
        const std::uint64_t pairs = (counts & 0x00FF00FF00FF00FFull) + ((counts >> 8) & 0x00FF00FF00FF00FFull);
        ends += qsizetype((pairs * 0x0001000100010001ull) >> 48);
    }
    for (; i < n; ++i)
        ends += p[i] == '\n' || (p[i] == '\r' && (i + 1 == n || p[i + 1] != '\n'));
    return ends;
}

} // namespace text
