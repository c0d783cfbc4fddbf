#include "quiz.h"

#include "core/number_text.h"

#include <algorithm>

namespace vocab {

void Quiz::start(WordList list)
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

void Quiz::drawNextWord()
{
    if (isOver()) {
        m_current = -1;
        return;
    }
    const int n = m_list.count();
    double r = 0;
    const auto draw = [&] {
        m_random.reseed();
        r = m_random.next();
        if (!(r >= 0 && r < 1))
            r = 0;
        return std::clamp(int(core::wholePart(n * r)), 0, n - 1);
    };
    // Draw among all words until one not yet answered right comes up. A source that keeps
    // giving the same number would never get there: after many misses the last number picks
    // among the open words instead, so the test cannot hang.
    constexpr int kMaxMisses = 10000;
    m_current = draw();
    for (int misses = 0; m_answeredRight[m_current]; ++misses) {
        if (misses == kMaxMisses) {
            const int open = n - m_rightCount;
            int k = std::clamp(int(core::wholePart(open * r)), 0, open - 1);
            for (int i = 0; i < n; ++i) {
                if (!m_answeredRight[i] && k-- == 0) {
                    m_current = i;
                    break;
                }
            }
            break;
        }
        m_current = draw();
    }
    m_expected = m_list.answer(m_current);
}

bool Quiz::answer(const QString &typed)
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
