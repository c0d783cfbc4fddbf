#include "vocabulary_test.h"

#include "core/number_text.h"

#include <algorithm>

namespace vocab {

void VocabularyTest::start(WordList list)
{
    m_list = std::move(list);
    m_answeredRight = QList<bool>(m_list.count(), false);
    m_rightCount = 0;
    m_wrongCount = 0;
    m_current = -1;
    m_expected = core::Value();
    m_previous = core::Value();
    drawNextWord();
}

void VocabularyTest::drawNextWord()
{
    if (isOver()) {
        m_current = -1;
        return;
    }
    // One draw picks among the words still open. This is the same uniform choice as drawing
    // among all words until an open one comes up, without depending on the draws varying.
    m_random.reseed();
    double r = m_random.next();
    if (!(r >= 0 && r < 1))
        r = 0;
    const int open = m_list.count() - m_rightCount;
    const int k = std::clamp(int(core::wholePart(open * r)), 0, open - 1);
    int seen = 0;
    for (int i = 0; i < m_list.count(); ++i) {
        if (m_answeredRight[i])
            continue;
        if (seen++ == k) {
            m_current = i;
            break;
        }
    }
    m_expected = m_list.answer(m_current);
}

bool VocabularyTest::answer(const QString &typed)
{
    if (m_current < 0)
        return false;
    const bool right = m_expected.textEquals(typed);
    m_previous = m_expected;
    if (right) {
        m_answeredRight[m_current] = true;
        ++m_rightCount;
    } else {
        ++m_wrongCount;
    }
    drawNextWord();
    return right;
}

} // namespace vocab
