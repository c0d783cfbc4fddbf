// The text tools' encoding and line-end detection on any bytes: the UTF-8 check agrees with
// Qt's decoder, a NUL byte is never taken as text, and once a text has been saved in its own
// format (mixed line ends become one style), opening and saving it again changes nothing. The
// long-word decision on the bytes is the one on the decoded text, and decoding in small pieces
// (cut inside UTF-8 sequences and CR LF pairs) gives the same text as decoding at once. The
// editor's own UTF-8 decoder takes the same bytes as UTF-8 as Qt does and gives Qt's text, and the
// line count agrees with a count byte by byte. Taken as UTF-16, the bytes are a text the editor's
// UTF-8 encoder writes as Qt's does, but for its own rules: line breaks become the line end, NULs
// are left out, a lone surrogate is U+FFFD.
#include "text/text_file.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    bool multiByte = false;
    const bool utf8 = text::isUtf8(bytes, &multiByte);
    QStringDecoder qtDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString viaQt = qtDecoder(bytes);
    if (utf8 && qtDecoder.hasError())
        __builtin_trap();
    const std::optional<QString> own = text::decodeWellFormedUtf8(bytes);
    QStringDecoder keepingBom(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    if (own.has_value() != bytes.isValidUtf8() || (own && *own != keepingBom(bytes)))
        __builtin_trap();
    qsizetype ends = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        ends += bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'));
    if (ends != text::lineEnds(bytes))
        __builtin_trap();

    const QString utf16(reinterpret_cast<const QChar *>(data), qsizetype(size / 2));
    QString expected;
    for (qsizetype i = 0; i < utf16.size(); ++i) {
        const QChar c = utf16[i];
        if (c == u'\n' || c == QChar(0x2029)) {
            expected += u'\n';
        } else if (c.isHighSurrogate() && i + 1 < utf16.size() && utf16[i + 1].isLowSurrogate()) {
            expected += c;
            expected += utf16[++i];
        } else if (c.isSurrogate()) {
            expected += QChar(0xFFFD);
        } else if (c != QChar(0)) {
            expected += c;
        }
    }
    const text::TextFormat utf8Lf{text::Encoding::Utf8, false, text::LineEnd::Lf, text::FinalLineEnd::Absent};
    QStringEncoder qtEncoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    if (text::encodeText(utf16, utf8Lf).bytes != QByteArray(qtEncoder(expected)))
        __builtin_trap();

    const auto loaded = text::decodeText(bytes);
    if (bytes.contains('\0') != !loaded.has_value())
        __builtin_trap();
    if (!loaded)
        return 0;
    if (loaded->veryLongWord != text::hasVeryLongWord(loaded->text))
        __builtin_trap();
    const auto checks = text::checkText(bytes);
    if (!checks)
        __builtin_trap();
    text::PieceDecoder decode(checks->format.encoding);
    QString pieces;
    for (qsizetype at = checks->begin; at < checks->end; at += 3)
        pieces += decode(bytes.sliced(at, std::min<qsizetype>(3, checks->end - at)));
    if (pieces != loaded->text)
        __builtin_trap();
    const auto format = text::detectFormat(bytes);
    if (!format || !(*format == loaded->format))
        __builtin_trap();

    const text::EncodedText once = text::encodeText(loaded->text, loaded->format);
    const auto again = text::decodeText(once.bytes);
    if (!again)
        __builtin_trap();
    const text::EncodedText twice = text::encodeText(again->text, again->format);
    const auto third = text::decodeText(twice.bytes);
    if (twice.bytes != once.bytes || !third || third->text != again->text ||
        !(third->format == again->format))
        __builtin_trap();
    return 0;
}
