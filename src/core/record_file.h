#pragma once

#include "value.h"

#include <QByteArray>
#include <QFileDevice>
#include <QList>
#include <QString>
#include <optional>

// The line format of the data files: one item per line as written, read back as items
// delimited by commas and line ends. Files are Windows-1252.
namespace core {

// True when a text can be written as one line and reads back as one item: every character has
// a Windows-1252 code, no CR or LF, not both a comma and a double quote, and its first
// non-blank character is not a double quote.
bool isStorableText(QStringView text);

// Reads items from a file's content, from the start on. Every read returns nullopt when no
// item is left; nothing throws.
class RecordReader
{
public:
    explicit RecordReader(QString content) : m_content(std::move(content)) {}
    static RecordReader fromBytes(QByteArrayView bytes);
    // nullopt when the file is missing, unreadable or larger than maxRecordFileBytes.
    static std::optional<RecordReader> open(const QString &path);

    std::optional<Value> readValue();
    std::optional<QString> readText();
    // The first line of a counted file: a whole number from 0 up, else nullopt.
    std::optional<qsizetype> readCount();
    // True when no item is left: the next read would fail. Trailing blanks hold no item.
    bool atEnd() const;

private:
    struct Item
    {
        QString text;
        bool quoted = false;
    };
    std::optional<Item> next();
    void skipToDelimiter();
    void consumeDelimiter();

    QString m_content;
    qsizetype m_pos = 0;
};

// Collects lines and replaces a file with them in one step. A refused write (a text that no
// line can carry, or lines beyond maxRecordFileBytes) writes nothing and makes commit fail, so
// a file is never written short.
class RecordWriter
{
public:
    bool writeValue(const Value &value);
    bool writeText(const QString &text);
    // The first line of a counted file, as readCount reads it.
    bool writeCount(qsizetype count);
    bool ok() const { return m_ok; }
    const QByteArray &bytes() const { return m_bytes; }
    bool commit(const QString &path,
                std::optional<QFileDevice::Permissions> newFileMode = std::nullopt) const;

private:
    bool append(QByteArrayView line);

    QByteArray m_bytes;
    bool m_ok = true;
};

// A counted record file: the number of entries, then one entry per line. nullopt when an entry
// cannot be written as one line.
std::optional<QByteArray> countedRecordBytes(const QList<Value> &entries);

} // namespace core
