/*
 * Cuts the text of a record file into items and turns values back into lines. On the read side
 * each typed read goes through next(), which takes the item at m_pos and steps past its delimiter,
 * so reads must follow the order in which the file was written. On the write side each line passes
 * append(), which holds the size limit. A refused write clears m_ok for good, and commit() then
 * returns false without calling saveFile().
 */
#include "record_file.h"

#include "cp1252.h"
#include "file_io.h"
#include "number_text.h"
#include "size_bounds.h"

#include <cmath>
#include <limits>

namespace core {
namespace {
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}
bool isLineEnd(QChar c)
{
    return c == u'\r' || c == u'\n';
}
} // namespace

bool isStorableText(QStringView text)
{
    if (!cp1252::canEncode(text))
        return false;
    if (text.contains(u'\r') || text.contains(u'\n'))
        return false;
    // The comma makes the writer quote the text, and a quote inside would then close the item
    // early: a,"b would read back as "a,".
    if (text.contains(u',') && text.contains(u'"'))
        return false;
    // The reader skips leading blanks before it looks for a quote, so blanks do not hide one here
    // either. An empty or blank text has no such character and passes.
    for (QChar c : text) {
        if (!isBlank(c))
            return c != u'"';
    }
    return true;
}

RecordReader RecordReader::fromBytes(QByteArrayView bytes)
{
    return RecordReader(cp1252::decode(bytes));
}

std::optional<RecordReader> RecordReader::open(const QString &path)
{
    const auto bytes = readFile(path, maxRecordFileBytes);
    if (!bytes)
        return std::nullopt;
    return fromBytes(*bytes);
}

bool RecordReader::atEnd() const
{
    // A line end still counts as an item here: after "a" in "a\r\n\r\n" one empty item is left.
    for (qsizetype i = m_pos; i < m_content.size(); ++i) {
        if (!isBlank(m_content[i]))
            return false;
    }
    return true;
}

void RecordReader::consumeDelimiter()
{
    if (m_pos >= m_content.size())
        return;
    const QChar c = m_content[m_pos++];
    // CR LF is one delimiter; taken as two, each written line would be followed by an empty item.
    if (c == u'\r' && m_pos < m_content.size() && m_content[m_pos] == u'\n')
        ++m_pos;
}

void RecordReader::skipToDelimiter()
{
    while (m_pos < m_content.size() && m_content[m_pos] != u',' && !isLineEnd(m_content[m_pos]))
        ++m_pos;
}

std::optional<RecordReader::Item> RecordReader::next()
{
    const qsizetype n = m_content.size();
    while (m_pos < n && isBlank(m_content[m_pos]))
        ++m_pos;
    // Only blanks were left, so there is no item. After "a," nothing follows the comma and the
    // reads end, while "a,,b" gives "a", an empty item and "b".
    if (m_pos >= n)
        return std::nullopt;

    Item item;
    if (m_content[m_pos] == u'"') {
        // A quoted item runs to the next double quote, across lines, or to the end of the file;
        // whatever stands between the closing quote and the delimiter is dropped.
        const qsizetype start = m_pos + 1;
        qsizetype close = m_content.indexOf(u'"', start);
        if (close < 0)
            close = n;
        item.text = m_content.mid(start, close - start);
        item.quoted = true;
        // Without a closing quote close is n, and close + 1 would lie past the end.
        m_pos = qMin(close + 1, n);
        skipToDelimiter();
    } else {
        const qsizetype start = m_pos;
        skipToDelimiter();
        qsizetype end = m_pos;
        // Drops the blank that writeValue() puts after a number.
        while (end > start && isBlank(m_content[end - 1]))
            --end;
        item.text = m_content.mid(start, end - start);
    }
    consumeDelimiter();
    return item;
}

std::optional<Value> RecordReader::readValue()
{
    auto item = next();
    if (!item)
        return std::nullopt;
    // Quotes decide the type before the content does: "12" in quotes stays a text, a bare 12
    // becomes a number.
    if (item->quoted)
        return Value(item->text);
    if (item->text.isEmpty())
        return Value();
    double number = 0;
    if (parseNumberItem(item->text, &number))
        return Value(number);
    return Value(item->text);
}

std::optional<QString> RecordReader::readText()
{
    auto item = next();
    if (!item)
        return std::nullopt;
    return item->text;
}

std::optional<qsizetype> RecordReader::readCount()
{
    const auto item = readValue();
    if (!item || !item->isNumber())
        return std::nullopt;
    const double n = item->number();
    // Anything above this cannot be followed by as many items anyway.
    constexpr double limit = double(std::numeric_limits<int>::max());
    // Written as !(n >= 0) so that NaN is refused as well; -1 and 2.5 fail too. The item is
    // consumed even when it is refused.
    if (!(n >= 0) || n != std::floor(n) || n > limit)
        return std::nullopt;
    return qsizetype(n);
}

bool RecordWriter::writeText(const QString &text)
{
    if (!isStorableText(text)) {
        m_ok = false;
        return false;
    }
    // A comma would end the item early: quote the text so it reads back whole.
    const bool quote = text.contains(u',');
    // isStorableText() has already checked that every character can be encoded, so the result
    // holds a value.
    QByteArray line = *cp1252::encode(text);
    if (quote) {
        line.prepend('"');
        line.append('"');
    }
    return append(line + "\r\n");
}

bool RecordWriter::writeValue(const Value &value)
{
    if (value.isNumber()) {
        // The reader's number grammar has no form for infinity or NaN.
        if (!std::isfinite(value.number())) {
            m_ok = false;
            return false;
        }
        // 5 becomes " 5 " and -5 becomes "-5 "; the reader trims the blanks.
        return append(numberToSignedText(value.number()).toLatin1() + " \r\n");
    }
    if (value.isEmpty())
        return append("\r\n");
    return writeText(value.text());
}

bool RecordWriter::append(QByteArrayView line)
{
    // A file the readers would refuse is never written.
    if (m_bytes.size() + line.size() > maxRecordFileBytes) {
        m_ok = false;
        return false;
    }
    m_bytes.append(line);
    return true;
}

bool RecordWriter::writeCount(qsizetype count)
{
    return writeValue(Value(double(count)));
}

bool RecordWriter::commit(const QString &path, std::optional<QFileDevice::Permissions> newFileMode) const
{
    return m_ok && saveFile(path, m_bytes, newFileMode);
}

std::optional<QByteArray> countedRecordBytes(const QList<Value> &entries)
{
    RecordWriter writer;
    writer.writeCount(entries.size());
    // The single results can be ignored because ok() remembers a refusal. The entries 5 and empty
    // give the lines " 2 ", " 5 " and an empty one.
    for (const Value &entry : entries)
        writer.writeValue(entry);
    if (!writer.ok())
        return std::nullopt;
    return writer.bytes();
}

} // namespace core
