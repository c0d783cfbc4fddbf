// The organiser's list loader on any bytes; and a list it reads, once written and read again,
// stays the same through every further round (the writer and reader agree).
#include "lists/organiser.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto parsed =
        lists::parseListBytes(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (parsed.entries.size() > lists::kMaxEntries)
        __builtin_trap();
    if (parsed.state != lists::FileState::Ok)
        return 0;
    const auto once = lists::listBytes(parsed.entries);
    if (!once)
        return 0;
    const auto first = lists::parseListBytes(*once);
    if (first.state != lists::FileState::Ok || first.entries.size() != parsed.entries.size())
        __builtin_trap();
    const auto twice = lists::listBytes(first.entries);
    if (!twice || lists::parseListBytes(*twice).entries != first.entries)
        __builtin_trap();
    return 0;
}
