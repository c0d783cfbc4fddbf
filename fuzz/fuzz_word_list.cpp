// The word list loader on any pair of files (the input's first byte says where the words file
// ends); a list it reads, written and read again, stays the same through every further round.
#include "vocab/word_list.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArrayView rest(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const qsizetype split = rest.size() * data[0] / 255;
    const auto read = vocab::parseWordList(rest.first(split), rest.sliced(split));
    if (!read)
        return 0;
    if (read->count() > vocab::WordList::kMaxWords)
        __builtin_trap();
    const auto words = read->wordsBytes();
    const auto answers = read->answersBytes();
    if (!words || !answers)
        return 0;
    const auto first = vocab::parseWordList(*words, *answers);
    if (!first || first->count() != read->count())
        __builtin_trap();
    const auto words2 = first->wordsBytes();
    const auto answers2 = first->answersBytes();
    const auto second = words2 && answers2 ? vocab::parseWordList(*words2, *answers2) : std::nullopt;
    if (!second || second->count() != first->count())
        __builtin_trap();
    for (int i = 0; i < first->count(); ++i) {
        if (!(second->word(i) == first->word(i)) || !(second->answer(i) == first->answer(i)))
            __builtin_trap();
    }
    return 0;
}
