/*
 * Keeps words and answers as two parallel lists and turns them into the bytes of two files and
 * back. Adding, replacing and removing change both lists at the same position, and the constructor
 * cuts them to one length, so index i names a pair in both. Parsing reads both files by the words
 * count and hands the results to that constructor.
 */
#include "word_list.h"

#include <algorithm>

namespace vocab {
namespace {
// The count and then count entries; keeps at most keep of them.
std::optional<QList<core::Value>> readEntries(core::RecordReader &reader, qsizetype count, qsizetype keep)
{
    QList<core::Value> entries;
    // The count comes from the file, so keep caps the memory reserved however large a number
    // stands there.
    entries.reserve(std::min(count, keep));
    // Entries past keep are still read, so that a short file is noticed: a count of 130 with 120
    // entries gives nullopt, not the first 100.
    for (qsizetype i = 0; i < count; ++i) {
        auto entry = reader.readValue();
        if (!entry)
            return std::nullopt;
        if (i < keep)
            entries.append(std::move(*entry));
    }
    return entries;
}
} // namespace

WordList::WordList(QList<core::Value> words, QList<core::Value> answers) :
    m_words(std::move(words)), m_answers(std::move(answers))
{
    // Three words and two answers leave two pairs; the third word is dropped.
    const qsizetype n = std::min({m_words.size(), m_answers.size(), qsizetype(kMaxWords)});
    m_words.resize(n);
    m_answers.resize(n);
}

WordList::Add WordList::add(const QString &word, const QString &answer)
{
    if (count() >= kMaxWords)
        return Add::Full;
    // Both texts are checked before either is appended, so a refusal cannot leave a word without
    // its answer.
    if (!core::isStorableText(word) || !core::isStorableText(answer))
        return Add::NotStorable;
    m_words.append(core::Value(word));
    m_answers.append(core::Value(answer));
    return Add::Added;
}

// The caller must keep i within 0 to count() - 1, as VocabularyBuilder does; remove has the same
// precondition.
WordList::Add WordList::replace(int i, const QString &word, const QString &answer)
{
    if (!core::isStorableText(word) || !core::isStorableText(answer))
        return Add::NotStorable;
    m_words[i] = core::Value(word);
    m_answers[i] = core::Value(answer);
    return Add::Added;
}

void WordList::remove(int i)
{
    m_words.removeAt(i);
    m_answers.removeAt(i);
}

std::optional<QByteArray> WordList::wordsBytes() const
{
    return core::countedRecordBytes(m_words);
}
std::optional<QByteArray> WordList::answersBytes() const
{
    return core::countedRecordBytes(m_answers);
}

std::optional<WordList> parseWordList(core::RecordReader &words, core::RecordReader &answers, qsizetype *entries)
{
    const auto count = words.readCount();
    // The answers file's own count is not used, but it has to be there.
    if (!count || !answers.readValue())
        return std::nullopt;
    auto w = readEntries(words, *count, WordList::kMaxWords);
    if (!w)
        return std::nullopt;
    auto a = readEntries(answers, *count, WordList::kMaxWords);
    if (!a)
        return std::nullopt;
    // Set once both files have been read whole, so a nullopt leaves the caller's variable
    // untouched.
    if (entries)
        *entries = *count;
    return WordList(std::move(*w), std::move(*a));
}

std::optional<WordList> parseWordList(QByteArrayView words, QByteArrayView answers, qsizetype *entries)
{
    auto w = core::RecordReader::fromBytes(words);
    auto a = core::RecordReader::fromBytes(answers);
    return parseWordList(w, a, entries);
}

} // namespace vocab
