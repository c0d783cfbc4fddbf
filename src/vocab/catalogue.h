#pragma once

#include "core/record_file.h"

#include <QByteArray>
#include <QStringList>
#include <optional>

namespace vocab {

// The names of the saved lists, in the order they were registered: the catalogue file holds
// the count, then one name per line. The builder registers at most 10 names; a catalogue with
// more (written elsewhere) is read and kept whole.
class Catalogue
{
public:
    static constexpr int kMaxNames = 10;

    Catalogue() = default;
    explicit Catalogue(QStringList names) : m_names(std::move(names)) {}

    const QStringList &names() const { return m_names; }
    int count() const { return int(m_names.size()); }
    bool isFull() const { return count() >= kMaxNames; }
    // Exact comparison: letter case and blanks count.
    bool contains(const QString &name) const { return m_names.contains(name); }
    void append(const QString &name) { m_names.append(name); }
    void removeAt(int i) { m_names.removeAt(i); }

    // The catalogue file; nullopt when a name cannot be stored.
    std::optional<QByteArray> toBytes() const;

private:
    QStringList m_names;
};

// Reads a catalogue file: nullopt when the count is not a whole number from 0 up or fewer names
// follow it.
std::optional<Catalogue> parseCatalogue(core::RecordReader &reader);
std::optional<Catalogue> parseCatalogue(QByteArrayView bytes);

} // namespace vocab
