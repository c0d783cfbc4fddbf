#pragma once

#include "word_list.h"

#include "core/random_source.h"

#include <QList>

namespace vocab {

// One run through a list: words are asked in random order until each has been answered right
// once. A word answered wrong stays in play and may come straight back.
class Quiz
{
public:
    explicit Quiz(core::RandomSource &random) : m_random(random) {}

    // Starts afresh with that list and draws the first word (none for an empty list).
    void start(WordList list);

    bool isOver() const { return m_rightCount == m_list.count(); }
    int wordCount() const { return m_list.count(); }
    int rightCount() const { return m_rightCount; }
    int wrongCount() const { return m_wrongCount; }
    // 0-based entry of the word asked now; -1 once the test is over or before it began.
    int currentIndex() const { return m_current; }
    const core::Value &currentWord() const { return m_list.word(m_current); }

    // Compares the typed text with the expected answer exactly (case-sensitive, in the text
    // form of a number), counts it and draws the next word; true when right. Only while the
    // test is not over.
    bool answer(const QString &typed);
    // The expected answer to the word answered last.
    const core::Value &previousAnswer() const { return m_previous; }

private:
    void drawNextWord();

    core::RandomSource &m_random;
    WordList m_list;
    QList<bool> m_answeredRight;
    int m_rightCount = 0;
    int m_wrongCount = 0;
    int m_current = -1;
    core::Value m_expected;
    core::Value m_previous;
};

} // namespace vocab
