/*
 * Decides whether a new list may take a name. isNewListName() tests the name by itself first, then
 * against the catalogue, and looks at the disk last; the first failed test refuses it.
 */
#include "list_name.h"

#include "vocab_files.h"

#include <QFileInfo>

namespace vocab {
namespace {
// Names Windows keeps for devices, whatever the extension.
bool isReservedDeviceName(const QString &fileBase)
{
    // What counts is the part before the first dot, without trailing blanks: "con .txt" gives
    // "CON".
    QString stem = fileBase.section(u'.', 0, 0);
    while (stem.endsWith(u' '))
        stem.chop(1);
    stem = stem.toUpper();
    static const QStringList plain = {QStringLiteral("CON"),    QStringLiteral("PRN"),
                                      QStringLiteral("AUX"),    QStringLiteral("NUL"),
                                      QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    if (plain.contains(stem))
        return true;
    // COM1 and LPT9 match, as do the superscript digits 1 to 3. COM10 has five characters and
    // passes.
    if (stem.size() == 4 && (stem.startsWith(u"COM") || stem.startsWith(u"LPT"))) {
        const QChar last = stem[3];
        return (last >= u'0' && last <= u'9') || last == u'\u00B9' || last == u'\u00B2' || last == u'\u00B3';
    }
    return false;
}

// Sends the name through the record format itself. atEnd() refuses a name that would leave
// something behind for the next read.
bool readsBackUnchanged(const QString &name)
{
    core::RecordWriter writer;
    if (!writer.writeText(name))
        return false;
    auto reader = core::RecordReader::fromBytes(writer.bytes());
    const auto back = reader.readText();
    return back && *back == name && reader.atEnd();
}
} // namespace

bool isUsableListName(const QString &name)
{
    static const QString forbidden = QStringLiteral("<>:\"/\\|?*");
    for (QChar c : name) {
        if (forbidden.contains(c) || c.category() == QChar::Other_Control)
            return false;
    }
    if (name.endsWith(u'.') || name.endsWith(u' '))
        return false;
    // The answers file adds a 2, so "COM" is refused because of "COM2".
    if (isReservedDeviceName(name) || isReservedDeviceName(name + u'2'))
        return false;
    // The longer of the two file names has to fit a file name of 255 bytes.
    if ((name + QStringLiteral("2.kovra")).toUtf8().size() > 255)
        return false;
    return readsBackUnchanged(name);
}

bool sharesFiles(const QString &name, const QString &other)
{
    // Lists "ord" and "ord2" would both use ord2.kovra.
    return name == other + u'2' || other == name + u'2';
}

bool isNewListName(const QString &name, const Catalogue &catalogue, const core::DataDirectory &data)
{
    if (!isUsableListName(name) || catalogue.contains(name))
        return false;
    for (const QString &other : catalogue.names()) {
        if (sharesFiles(name, other))
            return false;
    }
    // Finds files that the catalogue does not list.
    return !QFileInfo::exists(wordsPath(data, name)) && !QFileInfo::exists(answersPath(data, name));
}

} // namespace vocab
