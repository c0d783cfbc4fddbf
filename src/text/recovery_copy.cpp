#include "recovery_copy.h"

#include "core/file_io.h"

#include <QFileInfo>
#include <QUrl>

namespace text {
namespace {

constexpr QByteArrayView kHeader = "kovra osparat 1";
// Characters converted at a time, so a large text needs no second whole copy in memory.
constexpr qsizetype kPiece = 256 * 1024;

QByteArray encodingName(const TextFormat &f)
{
    return f.encoding == Encoding::Utf8 ? "utf-8" : "windows-1252";
}
// readLine() compares against these names too, so renaming one makes copies already on disk lose
// their line ending.
QByteArray lineEndName(LineEnd e)
{
    switch (e) {
    case LineEnd::Lf:
        return "lf";
    case LineEnd::Cr:
        return "cr";
    case LineEnd::CrLf:
        break;
    }
    return "crlf";
}
QByteArray finalLineEndName(FinalLineEnd e)
{
    switch (e) {
    case FinalLineEnd::Absent:
        return "absent";
    case FinalLineEnd::EmptyFile:
        return "empty-file";
    case FinalLineEnd::Present:
        break;
    }
    return "present";
}

// No value may hold a raw line break, because the first empty line is where the parser starts the
// text. Absent parts get no line at all, so they read back as unset and not as empty values.
QByteArray header(const RecoveryCopy &copy)
{
    QByteArray h = kHeader.toByteArray() + '\n';
    const auto line = [&h](QByteArrayView key, const QByteArray &value) {
        h += key.toByteArray() + '=' + value + '\n';
    };
    line("window", QUrl::toPercentEncoding(copy.window));
    if (copy.time.isValid())
        line("time", copy.time.toUTC().toString(Qt::ISODateWithMs).toLatin1());
    if (!copy.path.isEmpty())
        line("path", QUrl::toPercentEncoding(copy.path)); // a file name may hold a line break
    if (copy.format) {
        line("encoding", encodingName(*copy.format));
        line("bom", copy.format->byteOrderMark ? "1" : "0");
        line("line-end", lineEndName(copy.format->lineEnd));
        line("final-line-end", finalLineEndName(copy.format->finalLineEnd));
    }
    if (copy.loaded) {
        line("size", QByteArray::number(copy.loaded->size));
        line("modified", QByteArray::number(copy.loaded->modifiedMs));
    }
    // The last header line already ended in '\n'; this one makes the empty line.
    return h + '\n';
}

// Fields of the format, each known once its line read well.
struct FormatLines
{
    std::optional<Encoding> encoding;
    std::optional<bool> bom;
    std::optional<LineEnd> lineEnd;
    std::optional<FinalLineEnd> finalLineEnd;

    // With none of the four lines read, the result stays unset, so the caller can tell "no format
    // recorded" from a default one.
    std::optional<TextFormat> format() const
    {
        if (!encoding && !bom && !lineEnd && !finalLineEnd)
            return std::nullopt;
        // Whatever a damaged copy lost is as for a new file.
        TextFormat f;
        f.encoding = encoding.value_or(f.encoding);
        // The mark is tied to UTF-8: "encoding=windows-1252" with "bom=1" gives false.
        f.byteOrderMark = f.encoding == Encoding::Utf8 && bom.value_or(false);
        f.lineEnd = lineEnd.value_or(f.lineEnd);
        f.finalLineEnd = finalLineEnd.value_or(f.finalLineEnd);
        return f;
    }
};

// An unknown key matches no branch and changes nothing, and a value that is not recognised leaves
// its format or stamp field unset.
void readLine(QByteArrayView key, QByteArrayView value, RecoveryCopy &copy, FormatLines &format,
              std::optional<qint64> &size, std::optional<qint64> &modified)
{
    bool ok = false;
    if (key == "window") {
        copy.window = QUrl::fromPercentEncoding(value.toByteArray());
    } else if (key == "time") {
        copy.time = QDateTime::fromString(QString::fromLatin1(value), Qt::ISODateWithMs);
    } else if (key == "path") {
        copy.path = QUrl::fromPercentEncoding(value.toByteArray());
    } else if (key == "encoding") {
        if (value == "utf-8")
            format.encoding = Encoding::Utf8;
        else if (value == "windows-1252")
            format.encoding = Encoding::Windows1252;
    } else if (key == "bom") {
        if (value == "0" || value == "1")
            format.bom = value == "1";
    } else if (key == "line-end") {
        for (LineEnd e : {LineEnd::CrLf, LineEnd::Lf, LineEnd::Cr})
            if (value == lineEndName(e))
                format.lineEnd = e;
    } else if (key == "final-line-end") {
        for (FinalLineEnd e : {FinalLineEnd::Present, FinalLineEnd::Absent, FinalLineEnd::EmptyFile})
            if (value == finalLineEndName(e))
                format.finalLineEnd = e;
    } else if (key == "size") {
        const qint64 n = value.toLongLong(&ok);
        if (ok && n >= 0)
            size = n;
    } else if (key == "modified") {
        // Unlike the size, this may be negative: a file time before 1970 lies before the epoch.
        const qint64 n = value.toLongLong(&ok);
        if (ok)
            modified = n;
    }
}

} // namespace

std::optional<FileStamp> stampOf(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    return FileStamp{info.size(), info.lastModified().toMSecsSinceEpoch()};
}

bool writeRecoveryCopy(const QString &path, const RecoveryCopy &copy, const std::function<bool()> &cancelled)
{
    // The slices are finished before they are handed over, because the overload below reads on
    // until wait() has no more to give.
    TextSlices text;
    text.append(copy.text);
    text.finish();
    return writeRecoveryCopy(path, copy, text, cancelled);
}

bool writeRecoveryCopy(const QString &path, const RecoveryCopy &copy, const TextSlices &text,
                       const std::function<bool()> &cancelled)
{
    return core::saveFileInPieces(
        path,
        [&](const core::PieceWriter &write) {
            if (!write(header(copy)))
                return false;
            for (qsizetype i = 0;; ++i) {
                const std::optional<QStringView> slice = text.wait(i);
                if (!slice)
                    break;
                for (qsizetype at = 0; at < slice->size();) {
                    if (cancelled && cancelled())
                        return false;
                    qsizetype n = std::min(kPiece, slice->size() - at);
                    if (at + n < slice->size() && (*slice)[at + n - 1].isHighSurrogate())
                        ++n; // a pair stays whole
                    QString piece = slice->sliced(at, n).toString();
                    piece.replace(QChar(0x2029), u'\n');
                    if (!write(piece.toUtf8()))
                        return false;
                    at += n;
                }
            }
            return !(cancelled && cancelled());
        },
        core::privateFileMode);
}

std::optional<RecoveryCopy> parseRecoveryCopy(QByteArrayView bytes)
{
    // For "kovra osparat 1\nwindow=notepad\n\nhej" the first break is at 15, the window line runs
    // from 16 to 30, the empty line is at 31 and the text "hej" starts at 32.
    qsizetype at = bytes.indexOf('\n');
    if (at < 0 || bytes.first(at) != kHeader)
        return std::nullopt;
    ++at;
    RecoveryCopy copy;
    FormatLines format;
    std::optional<qint64> size, modified;
    for (;;) {
        const qsizetype end = bytes.indexOf('\n', at);
        if (end < 0)
            return std::nullopt; // the header never ends: there is no text to offer
        const QByteArrayView line = bytes.sliced(at, end - at);
        at = end + 1;
        if (line.isEmpty())
            break;
        // The first '=' splits the line, so a value may contain more of them. A line without one,
        // or with nothing before it, is skipped.
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            readLine(line.first(eq), line.sliced(eq + 1), copy, format, size, modified);
    }
    copy.format = format.format();
    // Half a stamp could not be compared with a file, so both numbers must have read well.
    if (size && modified)
        copy.loaded = FileStamp{*size, *modified};
    // A multi-byte character cut off at the end, or bytes that are not UTF-8, become U+FFFD.
    copy.text = QString::fromUtf8(bytes.sliced(at));
    return copy;
}

} // namespace text
