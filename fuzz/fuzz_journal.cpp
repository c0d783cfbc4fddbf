// The journal's reader on any bytes: what it accepts names only the program's own files inside
// the data folder, each new content beside its file, and reads back the same once written again.
#include "core/journal.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto read = core::parseJournal(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!read)
        return 0;
    for (const core::JournalEntry &e : *read) {
        if (!core::isJournalTarget(e.target) || e.target.startsWith(u'/') ||
            e.target.split(u'/').contains(QStringLiteral("..")))
            __builtin_trap();
        if (!e.temporary.isEmpty() &&
            (e.temporary.size() != e.target.size() + 7 || !e.temporary.startsWith(e.target + u'.')))
            __builtin_trap();
    }
    const auto bytes = core::journalBytes(*read);
    const auto again = bytes ? core::parseJournal(*bytes) : std::nullopt;
    if (!again || *again != *read)
        __builtin_trap();
    return 0;
}
