// The high-score loader on any bytes; a table it reads whole, written and read again, stays the
// same through every further round.
#include "cards/high_score_table.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto read =
        cards::readHighScores(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    const QByteArray once = cards::highScoreBytes(read.slots);
    if (once.isEmpty())
        return 0;
    const auto first = cards::readHighScores(once);
    if (!first.complete)
        __builtin_trap(); // a written table always holds all ten items
    const QByteArray twice = cards::highScoreBytes(first.slots);
    if (twice.isEmpty() || !(cards::readHighScores(twice).slots == first.slots))
        __builtin_trap();
    return 0;
}
