#include "cp1252.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>

namespace core::cp1252 {
namespace {
bool allDirect(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return isDirect(c.unicode()); });
}
} // namespace

QString decode(QByteArrayView bytes)
{
    QStringDecoder decoder(kName);
    // Without the code page every file would read as empty and be saved so: stop instead.
    if (!decoder.isValid())
        qFatal("Qt has no %s converter", kName);
    return decoder.decode(bytes);
}

std::optional<QByteArray> encode(QStringView text)
{
    // Most texts need no converter: there the code page is Latin-1.
    if (allDirect(text))
        return text.toLatin1();
    // Stateless: a lone surrogate at the end is an error, not a character kept for later.
    QStringEncoder e(kName, QStringConverter::Flag::Stateless);
    if (!e.isValid())
        qFatal("Qt has no %s converter", kName);
    QByteArray bytes = e.encode(text);
    if (e.hasError())
        return std::nullopt;
    return bytes;
}

bool canEncode(QStringView text)
{
    return allDirect(text) || encode(text).has_value();
}

} // namespace core::cp1252
