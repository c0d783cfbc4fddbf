/*
 * Builds temporary names by appending a mark and random characters to a path, and takes them apart
 * again by counting back from the end. Nothing here looks at the disk, so whether a name is free
 * is for the caller to find out. The stems returned are views into the argument and must not
 * outlive it.
 */
#include "temporary_name.h"

#include <QRandomGenerator>

#include <algorithm>

namespace core {
namespace {

constexpr QStringView kMark = u".kovra-tmp-";
constexpr int kRandomLetters = 6;

bool isAsciiLetterOrDigit(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

} // namespace

QString temporaryName(const QString &path)
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString name = path;
    name += kMark;
    for (int i = 0; i < kRandomLetters; ++i)
        name += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)]);
    return name;
}

std::optional<QStringView> temporaryOf(QStringView name)
{
    // "a.kovra-tmp-Ab12Cd" has 18 characters, so 18 - 6 - 11 gives a stem of 1. Shorter names give
    // less than 1 and are refused before sliced() could go out of range.
    const qsizetype stem = name.size() - kRandomLetters - kMark.size();
    // A temporary of nothing (a bare mark) stands for no file.
    if (stem < 1 || name.sliced(stem, kMark.size()) != kMark || name[stem - 1] == u'/')
        return std::nullopt;
    if (!std::all_of(name.end() - kRandomLetters, name.end(), isAsciiLetterOrDigit))
        return std::nullopt;
    return name.first(stem);
}

std::optional<QStringView> earlierTemporaryOf(QStringView name)
{
    const qsizetype stem = name.size() - kRandomLetters - 1;
    if (stem < 1 || name[stem] != u'.' || name[stem - 1] == u'/' ||
        !std::all_of(name.end() - kRandomLetters, name.end(), isAsciiLetterOrDigit))
        return std::nullopt;
    return name.first(stem);
}

} // namespace core
