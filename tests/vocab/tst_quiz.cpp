/*
 * Checks the vocabulary quiz: how it draws the next word, compares a typed answer, counts right
 * and wrong answers, and ends. The lists go through the real file parser, so an entry has the same
 * form as one read from disk. A ScriptedRandom hands out chosen numbers and counts re-seeds, which
 * makes each draw predictable. In a test, start() draws the first word, each answer() either ends
 * the quiz or draws again, and the getters are read in between.
 */
#include "scripted_random.h"
#include "vocab/quiz.h"

#include <QTest>
#include <cmath>
#include <limits>

using vocab::Quiz;
using vocab::WordList;

namespace {
// A list as read from files, so entries take the forms the item rules give them.
WordList readList(const QList<std::pair<const char *, const char *>> &pairs)
{
    // Both files open with the same line, the count with a blank on each side, followed by one
    // entry to a line. The pairs are written as they are, without quoting, so they must form a
    // list that parses.
    QByteArray words = " " + QByteArray::number(pairs.size()) + " \r\n";
    QByteArray answers = words;
    for (const auto &[w, a] : pairs) {
        words += QByteArray(w) + "\r\n";
        answers += QByteArray(a) + "\r\n";
    }
    return *vocab::parseWordList(words, answers);
}
} // namespace

// Each test makes its own random source and quiz. The source comes first because the quiz is built
// on it and must not outlive it.
class TestQuiz : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyListIsOverAtOnce()
    {
        ScriptedRandom random;
        Quiz quiz(random);
        quiz.start(readList({}));
        QVERIFY(quiz.isOver());
        QCOMPARE(quiz.currentIndex(), -1);
        // With no words there is nothing to draw, so the random source must stay untouched.
        QCOMPARE(random.reseeds, 0);
        QVERIFY(!quiz.answer(QString())); // ignored once over
        QCOMPARE(quiz.wrongCount(), 0);
    }

    void oneWordUntilRight()
    {
        ScriptedRandom random;
        Quiz quiz(random);
        quiz.start(readList({{"hund", "dog"}}));
        QCOMPARE(quiz.currentWord(), core::Value(u"hund"_qs));
        QVERIFY(!quiz.answer(u"Dog"_qs)); // case counts
        QVERIFY(!quiz.answer(u"dog "_qs));
        // A wrong answer leads to a new draw, and with a single word that can only give the same
        // one.
        QCOMPARE(quiz.currentIndex(), 0);
        QVERIFY(quiz.answer(u"dog"_qs));
        QVERIFY(quiz.isOver());
        QCOMPARE(quiz.rightCount(), 1);
        QCOMPARE(quiz.wrongCount(), 2);
        QCOMPARE(quiz.previousAnswer(), core::Value(u"dog"_qs));
        // The start draws once and the two wrong answers once more each, while the right answer
        // ends the quiz without a draw.
        QCOMPARE(random.reseeds, 3); // one re-seed for each word drawn
    }

    // A draw over all words is taken again while it lands on a word answered right; a word
    // answered wrong can come straight back, one answered right never.
    void redrawsUntilAnOpenWord()
    {
        // A number times the three words, rounded down, gives the index: 0.5 gives 1, 0.99 gives
        // 2, 0.7 gives 2 and 0.2 gives 0. The quiz uses them up as one for the start, one after
        // the wrong answer, two after "two" and three after "three".
        ScriptedRandom random({0.5, 0.5, 0.5, 0.99, 0.5, 0.7, 0.2});
        Quiz quiz(random);
        quiz.start(readList({{"ett", "one"}, {"två", "two"}, {"tre", "three"}}));
        QCOMPARE(quiz.currentIndex(), 1); // 0.5 of three words
        QVERIFY(!quiz.answer(u"fel"_qs));
        QCOMPARE(quiz.currentIndex(), 1); // drawn again at once
        QVERIFY(quiz.answer(u"two"_qs));
        QCOMPARE(quiz.currentIndex(), 2); // 0.5 hits två again, 0.99 gives tre
        QVERIFY(quiz.answer(u"three"_qs));
        QCOMPARE(quiz.currentIndex(), 0); // 0.5 and 0.7 miss, 0.2 gives ett
        QVERIFY(quiz.answer(u"one"_qs));
        QVERIFY(quiz.isOver());
        // Nothing left over and seven re-seeds together prove that the last right answer made no
        // further draw.
        QCOMPARE(random.left(), 0);
        QCOMPARE(random.reseeds, 7); // once before every draw
    }

    // A source stuck on one number cannot hang the quiz.
    void stuckSourceStillReachesTheOpenWord()
    {
        ScriptedRandom random; // gives 0 for ever
        Quiz quiz(random);
        // Zero always lands on the first word. Once that is answered, redrawing alone would go on
        // without end, so the quiz must move on to an open word by itself; the order expected here
        // is a, b, c.
        quiz.start(readList({{"a", "1"}, {"b", "2"}, {"c", "3"}}));
        QVERIFY(quiz.answer(u"1"_qs));
        QCOMPARE(quiz.currentIndex(), 1);
        QVERIFY(quiz.answer(u"2"_qs));
        QCOMPARE(quiz.currentIndex(), 2);
        QVERIFY(quiz.answer(u"3"_qs));
        QVERIFY(quiz.isOver());
    }

    void drawsOutsideTheRangeStayInTheList_data()
    {
        QTest::addColumn<double>("r");
        // With two words 1.0 would give index 2, one past the end. A negative number could point
        // before the start, and a NaN has no integer value at all.
        QTest::addRow("one") << 1.0;
        QTest::addRow("negative") << -0.5;
        QTest::addRow("not a number") << std::numeric_limits<double>::quiet_NaN();
    }
    void drawsOutsideTheRangeStayInTheList()
    {
        QFETCH(double, r);
        ScriptedRandom random({r});
        Quiz quiz(random);
        quiz.start(readList({{"a", "1"}, {"b", "2"}}));
        QVERIFY(quiz.currentIndex() >= 0 && quiz.currentIndex() < 2);
    }

    // Rows for answersComparedAsText(): the answer as it stands in the file, what the user types,
    // whether that counts as right, and the text shown afterwards.
    void answersComparedAsText_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("right");
        QTest::addColumn<QString>("shownAfterwards");
        QTest::addRow("exact") << QByteArray("Dog") << u"Dog"_qs << true << u"Dog"_qs;
        QTest::addRow("case differs") << QByteArray("Dog") << u"dog"_qs << false << u"Dog"_qs;
        // Reading turns 007 into the number 7, whose text is "7". The typed text is not converted,
        // so "7" is right and the "007" of the next row is wrong.
        QTest::addRow("007 is the number 7") << QByteArray("007") << u"7"_qs << true << u"7"_qs;
        QTest::addRow("007 typed as stored") << QByteArray("007") << u"007"_qs << false << u"7"_qs;
        QTest::addRow("number 0") << QByteArray("0") << u"0"_qs << true << u"0"_qs;
        QTest::addRow("empty answer") << QByteArray() << QString() << true << QString();
        QTest::addRow("empty answer, typed blank") << QByteArray() << u" "_qs << false << QString();
        QTest::addRow("1.50 is 1.5") << QByteArray("1.50") << u"1.5"_qs << true << u"1.5"_qs;
        // The quotes keep the comma inside one entry and are not part of the answer.
        QTest::addRow("quoted comma") << QByteArray("\"a, b\"") << u"a, b"_qs << true << u"a, b"_qs;
    }
    void answersComparedAsText()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, typed);
        QFETCH(bool, right);
        QFETCH(QString, shownAfterwards);
        ScriptedRandom random;
        Quiz quiz(random);
        quiz.start(*vocab::parseWordList(" 1 \r\nord\r\n", " 1 \r\n" + stored + "\r\n"));
        QCOMPARE(quiz.answer(typed), right);
        // The stored answer is shown after a right and a wrong reply alike: typing "dog" for "Dog"
        // fails, and "Dog" is shown.
        QCOMPARE(quiz.previousAnswer().toText(), shownAfterwards);
    }

    void restartBeginsAfresh()
    {
        ScriptedRandom random;
        Quiz quiz(random);
        quiz.start(readList({{"a", "1"}}));
        // One wrong and one right answer leave both counters at 1 and the quiz over, so the checks
        // below would notice anything carried into the second start.
        quiz.answer(u"x"_qs);
        quiz.answer(u"1"_qs);
        quiz.start(readList({{"a", "1"}, {"b", "2"}}));
        QVERIFY(!quiz.isOver());
        QCOMPARE(quiz.rightCount(), 0);
        QCOMPARE(quiz.wrongCount(), 0);
        QCOMPARE(quiz.wordCount(), 2);
    }
};

// The quiz needs no widgets, so the tests run without a display.
QTEST_GUILESS_MAIN(TestQuiz)
#include "tst_quiz.moc"
