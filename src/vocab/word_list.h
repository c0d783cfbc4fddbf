#pragma once

#include "core/record_file.h"
#include "core/value.h"

#include <QByteArray>
#include <QList>
#include <optional>

namespace vocab {

// One vocabulary list in memory: words and their expected answers, paired by position.
// Words typed in the builder are texts; a list read from its files holds what the item rules
// make of them (007 comes back as the number 7).
class WordList
{
public:
    static constexpr int kMaxWords = 100;

    WordList() = default;
    // Pairs by position; entries beyond the shorter list or beyond 100 are dropped.
    WordList(QList<core::Value> words, QList<core::Value> answers);

    enum class Add { Added, Full, NotStorable };
    // Refuses a 101st pair and a text that no line of a record file can carry.
    Add add(const QString &word, const QString &answer);
    // Replaces the pair at i (0-based) in place; never Full.
    Add replace(int i, const QString &word, const QString &answer);
    void remove(int i);

    int count() const { return int(m_words.size()); }
    // 0-based.
    const core::Value &word(int i) const { return m_words[i]; }
    const core::Value &answer(int i) const { return m_answers[i]; }

    // The words file and the answers file: the count, then one entry per line.
    // nullopt when an entry cannot be stored.
    std::optional<QByteArray> wordsBytes() const;
    std::optional<QByteArray> answersBytes() const;

private:
    QList<core::Value> m_words;
    QList<core::Value> m_answers;
};

// Reads a list from its two files. The words count governs both files; a count that is not a
// whole number from 0 up, or a file with fewer entries than the count, gives nullopt. Above 100
// entries only the first 100 are kept; entries, when given, is set to the count the files hold.
std::optional<WordList> parseWordList(core::RecordReader &words, core::RecordReader &answers,
                                      qsizetype *entries = nullptr);
std::optional<WordList> parseWordList(QByteArrayView words, QByteArrayView answers, qsizetype *entries = nullptr);

} // namespace vocab
