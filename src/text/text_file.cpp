#include "text_file.h"

#include "core/cp1252.h"
#include "core/file_io.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <cstring>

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

// Per 16-bit lane of a word: the high bit set where the lane is zero (exact as a whole: non-zero
// when any lane is zero).
constexpr quint64 zeroLanes(quint64 x)
{
    return (x - 0x0001000100010001ull) & ~x & 0x8000800080008000ull;
}

// True when none of four characters needs more than a byte copy into Windows-1252: each below
// U+0100, none in U+0080..U+009F, none '\n' or NUL.
bool directWindows1252(quint64 four)
{
    return (four & 0xFF00FF00FF00FF00ull) == 0 &&
           zeroLanes((four & 0x00E000E000E000E0ull) ^ 0x0080008000800080ull) == 0 &&
           zeroLanes(four ^ 0x000A000A000A000Aull) == 0 && zeroLanes(four) == 0;
}

void putBytes(char *&dst, QLatin1StringView bytes)
{
    for (char ch : bytes)
        *dst++ = ch;
}

qsizetype countBreaks(QStringView text)
{
    qsizetype n = 0;
    const char16_t *p = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i)
        n += (p[i] == u'\n') | (p[i] == 0x2029);
    return n;
}

// nullopt when a character has no Windows-1252 code.
std::optional<QByteArray> encodeWindows1252(QStringView text, QLatin1StringView lineEnd, bool finalLineEnd)
{
    const qsizetype breaks = lineEnd.size() > 1 ? countBreaks(text) : 0;
    QByteArray out(text.size() + breaks * (lineEnd.size() - 1) + lineEnd.size(), Qt::Uninitialized);
    char *dst = out.data();
    const char16_t *p = text.utf16();
    const char16_t *end = p + text.size();
    while (p < end) {
        if (end - p >= 4) {
            quint64 four;
            std::memcpy(&four, p, 8);
            if (directWindows1252(four)) {
                dst[0] = char(p[0]);
                dst[1] = char(p[1]);
                dst[2] = char(p[2]);
                dst[3] = char(p[3]);
                dst += 4;
                p += 4;
                continue;
            }
        }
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
                return std::nullopt;
            *dst++ = char(code);
        }
    }
    if (finalLineEnd)
        putBytes(dst, lineEnd);
    out.truncate(dst - out.data());
    return out;
}

// Written out here rather than with QStringEncoder so that line breaks are mapped in the same
// pass; characters below U+0800 (nearly all of a European text) take no unpredictable branch.
QByteArray encodeUtf8(QStringView text, QLatin1StringView lineEnd, bool finalLineEnd, bool bom)
{
    QByteArray out(3 + 3 * text.size() + lineEnd.size(), Qt::Uninitialized);
    auto *dst = reinterpret_cast<unsigned char *>(out.data());
    const auto *begin = dst;
    if (bom) {
        std::memcpy(dst, kBom, 3);
        dst += 3;
    }
    const auto putLineEnd = [&] {
        for (char ch : lineEnd)
            *dst++ = static_cast<unsigned char>(ch);
    };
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
            putLineEnd();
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
    if (finalLineEnd)
        putLineEnd();
    out.truncate(dst - begin);
    return out;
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
    result.format = format;
    const QLatin1StringView lineEnd = lineEndBytes(format.lineEnd);
    const bool finalLineEnd = wantsFinalLineEnd(text, format);
    std::optional<QByteArray> bytes;
    if (format.encoding == Encoding::Windows1252)
        bytes = encodeWindows1252(text, lineEnd, finalLineEnd);
    if (!bytes) {
        result.format.encoding = Encoding::Utf8;
        result.format.byteOrderMark = format.encoding == Encoding::Utf8 && format.byteOrderMark;
        bytes = encodeUtf8(text, lineEnd, finalLineEnd, result.format.byteOrderMark);
    }
    result.bytes = std::move(*bytes);
    result.format.finalLineEnd = finalLineEndOf(finalLineEnd, result.bytes.size());
    return result;
}

LoadResult loadTextFile(const QString &path)
{
    LoadResult result;
    const QFileInfo info(path);
    if (!info.exists()) {
        result.status = LoadResult::Status::Missing;
        return result;
    }
    // A pipe would block the event thread on opening, a device like /dev/zero never ends.
    if (!info.isFile()) {
        result.status = LoadResult::Status::Unreadable;
        return result;
    }
    const auto bytes = core::readFile(path);
    if (!bytes) {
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
    EncodedText encoded = encodeText(text, format);
    if (!core::saveFile(path, encoded.bytes))
        return std::nullopt;
    return encoded.format;
}

} // namespace text
