// The catalogue loader on any bytes; a catalogue it reads, written and read again, keeps its
// names through every further round.
#include "vocab/catalogue.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto read =
        vocab::parseCatalogue(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!read)
        return 0;
    const auto once = read->toBytes();
    if (!once)
        return 0;
    const auto first = vocab::parseCatalogue(*once);
    if (!first || first->count() != read->count())
        __builtin_trap();
    const auto twice = first->toBytes();
    const auto second = twice ? vocab::parseCatalogue(*twice) : std::nullopt;
    if (!second || second->names() != first->names())
        __builtin_trap();
    return 0;
}
