/*
 * Turns the catalogue into record-file bytes and back: the count first, then the names in list
 * order, with nullopt instead of a partial result.
 */
#include "catalogue.h"

namespace vocab {

std::optional<QByteArray> Catalogue::toBytes() const
{
    core::RecordWriter writer;
    writer.writeCount(m_names.size());
    for (const QString &name : m_names)
        writer.writeText(name);
    if (!writer.ok())
        return std::nullopt;
    return writer.bytes();
}

std::optional<Catalogue> parseCatalogue(core::RecordReader &reader)
{
    const auto count = reader.readCount();
    if (!count)
        return std::nullopt;
    QStringList names;
    // The count decides how many names are read, so a count of 3 followed by two names fails.
    for (qsizetype i = 0; i < *count; ++i) {
        auto name = reader.readText();
        if (!name)
            return std::nullopt;
        names.append(std::move(*name));
    }
    return Catalogue(std::move(names));
}

std::optional<Catalogue> parseCatalogue(QByteArrayView bytes)
{
    auto reader = core::RecordReader::fromBytes(bytes);
    return parseCatalogue(reader);
}

} // namespace vocab
