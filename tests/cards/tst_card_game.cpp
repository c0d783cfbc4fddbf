/*
 * Checks CardGame through its public calls: numbers are queued in a scripted random source, draw
 * turns them into a suit and a rank, and the verdict, money text, count, deck and list are
 * compared afterwards. A test builds its own source and game, the source first because the game
 * draws from it for as long as it lives. dealWholeDeckRight plays out a whole deck of right
 * guesses, and Snapshot compares the state before and after a refused draw. Cards must be queued
 * in the order of the draws and ahead of the draw that takes them.
 */
#include "cards/card_game.h"
#include "core/random_source.h"
#include "scripted_random.h"

#include <QSet>
#include <QTest>

using cards::CardGame;
using cards::Guess;
using cards::Suit;
using cards::Verdict;

// addColumn and QFETCH carry their values in QVariant, which needs these enums known to the
// meta-type system.
Q_DECLARE_METATYPE(cards::Guess)
Q_DECLARE_METATYPE(cards::Verdict)

namespace {
// The numbers that deal this card: suit 1..4, rank 1..13.
void pushCard(ScriptedRandom &random, int suit, int rank)
{
    // The half aims at the middle of the band, so rounding cannot tip the number into a neighbour:
    // suit 2 gives 0.375, and 0.375 * 4 = 1.5 cuts to index 1. The suit goes first because draw
    // takes its number first.
    random.push((suit - 1 + 0.5) / 4);
    random.push((rank - 1 + 0.5) / 13);
}

// Logs the calls, to check the order of re-seeds and numbers.
class RecordingRandom : public core::RandomSource
{
public:
    explicit RecordingRandom(QList<double> numbers) : m_numbers(std::move(numbers)) {}
    void reseed() override { log += u'R'; }
    double next() override
    {
        // takeFirst needs a list that is not empty, so a test must supply a number for every call
        // it causes, retries included.
        log += u'N';
        return m_numbers.takeFirst();
    }
    QString log;

private:
    QList<double> m_numbers;
};

// Everything a "no cards" answer must leave alone.
struct Snapshot
{
    // The card caption is left out on purpose: a refused draw does change it, to "no cards".
    QString cardsLeft, money;
    Verdict verdict;
    std::optional<cards::Card> card;
    QStringList history;
    // An unchanged number of re-seeds shows that the refused draw did not even start to pick a
    // card.
    int lastRank, inDeck, reseeds;

    static Snapshot of(const CardGame &g, const ScriptedRandom &r)
    {
        // The values follow the order of the fields. The three ints at the end could be swapped
        // without a compiler error.
        return {g.cardsLeft(), g.money(),    g.verdict(),     g.lastCard(),
                g.history(),   g.lastRank(), g.cardsInDeck(), r.reseeds};
    }
    bool operator==(const Snapshot &o) const
    {
        // Two cards are equal when both are absent or when rank and suit agree. The has_value test
        // comes first, so neither optional is read while empty.
        const auto same = [](const std::optional<cards::Card> &a, const std::optional<cards::Card> &b) {
            return a.has_value() == b.has_value() && (!a || (a->rank == b->rank && a->suit == b->suit));
        };
        return cardsLeft == o.cardsLeft && money == o.money && verdict == o.verdict && same(card, o.card) &&
               history == o.history && lastRank == o.lastRank && inDeck == o.inDeck && reseeds == o.reseeds;
    }
};

// The whole deck in an order where every guess can be right: ranks rise within a suit, and
// each suit starts with an ace, below the king before it (and below the 7 at the start).
void dealWholeDeckRight(CardGame &game, ScriptedRandom &random, QStringList *moneyAfter = nullptr)
{
    // Needs a full deck, a count of at least 52 and a last rank of 7. The list gets one text per
    // card, so index (suit - 1) * 13 + rank - 1 belongs to that card.
    for (int suit = 1; suit <= 4; ++suit) {
        for (int rank = 1; rank <= 13; ++rank) {
            pushCard(random, suit, rank);
            // A failing QVERIFY returns from this helper only, not from the test that called it.
            QVERIFY(game.draw(rank == 1 ? Guess::Lower : Guess::Higher));
            QCOMPARE(game.verdict(), Verdict::Right);
            if (moneyAfter)
                moneyAfter->append(game.money());
        }
    }
}
} // namespace

// Qt Test runs the private slots in the order of declaration. A slot whose name ends in _data
// fills the rows for the slot of the same name without the ending, which then runs once per row.
class TestCardGame : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startsWithFullDeck();
    void drawOrderAndRetry();
    void verdicts_data();
    void verdicts();
    void cardText_data();
    void cardText();
    void wholeGameToEmptyDeck();
    void clockSourceDealsEveryCardOnce();
    void moneyFallsToZeroAndStays();
    void typedCount_data();
    void typedCount();
    void noCards_data();
    void noCards();
    void newGameKeepsVerdictPictureAndList();
    void repeatingSourceCannotHang();
};

void TestCardGame::startsWithFullDeck()
{
    ScriptedRandom random;
    CardGame game(random);
    QCOMPARE(game.cardsLeft(), u"52");
    QCOMPARE(game.money(), u"100");
    QCOMPARE(game.cardCaption(), u"7");
    // The 7 is only a number to guess against, not a dealt card: the deck still holds 52 and there
    // is no last card.
    QCOMPARE(game.lastRank(), 7);
    QCOMPARE(game.cardsInDeck(), 52);
    QCOMPARE(game.verdict(), Verdict::Start);
    QVERIFY(!game.lastCard());
    QVERIFY(game.history().isEmpty());
}

void TestCardGame::drawOrderAndRetry()
{
    // The second draw first hits the card dealt by the first, then takes a fresh one.
    RecordingRandom random({0.0, 0.0, 0.0, 0.0, 0.99, 0.5});
    CardGame game(random);
    QVERIFY(game.draw(Guess::Lower));
    // The source is re-seeded before each single number, so one attempt at a card costs two
    // re-seeds and two numbers.
    QCOMPARE(random.log, u"RNRN");
    QCOMPARE(game.lastCard()->suit, Suit::Hearts);
    QCOMPARE(game.lastCard()->rank, 1);

    QVERIFY(game.draw(Guess::Higher));
    // The log goes on from the first draw: one attempt for that, then two for this draw. The last
    // attempt has 0.99 * 4 = 3.96, index 3, for the suit.
    QCOMPARE(random.log, u"RNRN"
                         "RNRN"
                         "RNRN");
    QCOMPARE(game.lastCard()->suit, Suit::Clubs);
    QCOMPARE(game.lastCard()->rank, 7); // 0.5 * 13 = 6.5 -> index 6
    QCOMPARE(game.cardsInDeck(), 50);
    // inDeck counts suit and rank from 0, while a card's rank starts at 1, so (3, 6) is the 7 of
    // clubs.
    QVERIFY(!game.inDeck(0, 0));
    QVERIFY(!game.inDeck(3, 6));
    QCOMPARE(game.history(), QStringList({"A", "7"}));
}

void TestCardGame::verdicts_data()
{
    QTest::addColumn<int>("previous"); // rank dealt first (hearts), 0 for none: compared with 7
    QTest::addColumn<int>("rank");     // then this rank (spades)
    QTest::addColumn<Guess>("guess");
    QTest::addColumn<Verdict>("verdict");

    QTest::addRow("8 higher than the starting 7") << 0 << 8 << Guess::Higher << Verdict::Right;
    QTest::addRow("6 higher than 7 is wrong") << 0 << 6 << Guess::Higher << Verdict::Wrong;
    QTest::addRow("6 lower than 7") << 0 << 6 << Guess::Lower << Verdict::Right;
    QTest::addRow("8 lower than 7 is wrong") << 0 << 8 << Guess::Lower << Verdict::Wrong;
    QTest::addRow("7 against the starting 7 is same") << 0 << 7 << Guess::Higher << Verdict::Same;
    QTest::addRow("ace is below 7") << 0 << 1 << Guess::Lower << Verdict::Right;
    QTest::addRow("ace is below 2") << 2 << 1 << Guess::Lower << Verdict::Right;
    // The ace counts as 1 only. It never ranks above the king, so this guess loses the money.
    QTest::addRow("ace is not above king") << 13 << 1 << Guess::Higher << Verdict::Wrong;
    QTest::addRow("king is above queen") << 12 << 13 << Guess::Higher << Verdict::Right;
    QTest::addRow("king is not below ace") << 1 << 13 << Guess::Lower << Verdict::Wrong;
    QTest::addRow("same rank, other suit") << 5 << 5 << Guess::Lower << Verdict::Same;
}

void TestCardGame::verdicts()
{
    QFETCH(int, previous);
    QFETCH(int, rank);
    QFETCH(Guess, guess);
    QFETCH(Verdict, verdict);

    ScriptedRandom random;
    CardGame game(random);
    // The first guess leaves 200 or 0 depending on the rank. A fixed 300 keeps the three outcomes
    // apart, 600, 0 and 300, whereas 0 would look the same after each of them.
    if (previous) {
        pushCard(random, 1, previous);
        QVERIFY(game.draw(Guess::Higher));
        game.setMoney(QStringLiteral("300"));
    }
    const QString before = game.money();
    const int left = game.cardsInDeck();
    pushCard(random, 2, rank);
    QVERIFY(game.draw(guess));

    QCOMPARE(game.verdict(), verdict);
    const QString money = verdict == Verdict::Right   ? QString::number(2 * before.toInt())
                          : verdict == Verdict::Wrong ? QStringLiteral("0")
                                                      : before;
    QCOMPARE(game.money(), money);
    // Whatever the verdict, the card leaves the deck, is shown and listed, and counts down.
    QCOMPARE(game.cardsInDeck(), left - 1);
    // Index 1 is the second suit, the one queued as 2 above.
    QVERIFY(!game.inDeck(1, rank - 1));
    QCOMPARE(game.lastCard()->suit, Suit::Spades);
    QCOMPARE(game.lastCard()->rank, rank);
    QCOMPARE(game.lastRank(), rank);
    QCOMPARE(game.cardCaption(), cards::cardText(rank));
    QCOMPARE(game.history().last(), cards::cardText(rank));
    QCOMPARE(game.cardsLeft(), previous ? u"50" : u"51");
}

void TestCardGame::cardText_data()
{
    QTest::addColumn<int>("rank");
    QTest::addColumn<QString>("text");
    // The rows cover the four ranks shown as letters and both ends of the range shown as digits.
    QTest::addRow("ace") << 1 << "A";
    QTest::addRow("two") << 2 << "2";
    QTest::addRow("ten") << 10 << "10";
    QTest::addRow("jack") << 11 << "J";
    QTest::addRow("queen") << 12 << "Q";
    QTest::addRow("king") << 13 << "K";
}

void TestCardGame::cardText()
{
    QFETCH(int, rank);
    QFETCH(QString, text);
    QCOMPARE(cards::cardText(rank), text);
}

void TestCardGame::wholeGameToEmptyDeck()
{
    ScriptedRandom random;
    CardGame game(random);
    QStringList money;
    dealWholeDeckRight(game, random, &money);
    // A failure inside the helper ends only the helper. Going on would index a list that may be
    // too short.
    if (QTest::currentTestFailed())
        return;

    // One attempt per card: every card came up exactly once.
    QCOMPARE(random.reseeds, 104);
    QCOMPARE(game.cardsInDeck(), 0);
    QCOMPARE(game.history().size(), 52);
    QCOMPARE(game.cardsLeft(), u"0");

    QCOMPARE(money[0], u"200");
    // Index 42 is the 43rd right guess: 100 * 2^43.
    QCOMPARE(money[42], u"879609302220800");
    // From 10^15 on the caption holds 15 significant digits, and later doublings lose the rest.
    QCOMPARE(money[43], u"1.7592186044416E+15");
    QCOMPARE(money[49], u"1.12589990684262E+17"); // 100 * 2^50 is 112589990684262400
    // The rounding adds up because doubling starts from the shown text. 1.12589990684262E+17
    // doubled twice ends in 048, while the exact product rounded once would end in 05.
    QCOMPARE(money[51], u"4.50359962737048E+17"); // 100 * 2^52 is 450359962737049600

    QVERIFY(!game.draw(Guess::Higher));
    QCOMPARE(game.cardCaption(), u"no cards");
    // Still 52 cards at two re-seeds each: the refused draw asks the source for nothing.
    QCOMPARE(random.reseeds, 104);
}

void TestCardGame::clockSourceDealsEveryCardOnce()
{
    core::ClockRandomSource random;
    CardGame game(random);
    QSet<int> dealt;
    for (int i = 0; i < 52; ++i) {
        QVERIFY(game.draw(Guess::Higher));
        // Gives each card its own number from 0 to 51, since rank - 1 stays below 13. A card dealt
        // twice would leave the set smaller than 52.
        dealt.insert((int(game.lastCard()->suit) - 1) * 13 + game.lastCard()->rank - 1);
    }
    QCOMPARE(dealt.size(), 52);
    QVERIFY(!game.draw(Guess::Higher));
}

void TestCardGame::moneyFallsToZeroAndStays()
{
    ScriptedRandom random;
    CardGame game(random);
    pushCard(random, 1, 9);
    game.draw(Guess::Higher);
    QCOMPARE(game.money(), u"200");
    pushCard(random, 1, 10);
    game.draw(Guess::Lower);
    QCOMPARE(game.verdict(), Verdict::Wrong);
    QCOMPARE(game.money(), u"0");
    // The guess is right, 11 after 10, but doubling 0 gives 0, so a player who has lost cannot win
    // money back in this game.
    pushCard(random, 1, 11);
    game.draw(Guess::Higher);
    QCOMPARE(game.verdict(), Verdict::Right);
    QCOMPARE(game.money(), u"0");
}

void TestCardGame::typedCount_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("draws");
    QTest::addColumn<QString>("after");

    QTest::addRow("3 allows three draws") << "3" << 3 << "0";
    QTest::addRow("0 stops at once") << "0" << 0 << "0";
    QTest::addRow("blanks around a number") << " 2 " << 2 << "0";
    // A draw is allowed while the count is above 0: 2.5, 1.5 and 0.5 each let one through, and the
    // last leaves -0.5.
    QTest::addRow("a fraction counts down by 1") << "2.5" << 3 << "-0.5";
    QTest::addRow("below 1 still allows one draw") << "0.25" << 1 << "-0.75";
}

void TestCardGame::typedCount()
{
    QFETCH(QString, typed);
    QFETCH(int, draws);
    QFETCH(QString, after);

    ScriptedRandom random;
    CardGame game(random);
    // Thirteen different cards are ready, more than any row should draw, so no draw has to retry.
    for (int rank = 1; rank <= 13; ++rank)
        pushCard(random, 3, rank);
    game.setCardsLeft(typed);
    int n = 0;
    // The limit of 13 ends the loop even if the count never stops the game. Otherwise the loop
    // ends on a refused draw, which sets the caption checked below.
    while (n < 13 && game.draw(Guess::Higher))
        ++n;
    QCOMPARE(n, draws);
    QCOMPARE(game.cardsLeft(), after);
    QCOMPARE(game.cardCaption(), u"no cards");
    QCOMPARE(game.cardsInDeck(), 52 - draws);
}

void TestCardGame::noCards_data()
{
    QTest::addColumn<QString>("count");
    QTest::addColumn<bool>("emptyDeck");

    QTest::addRow("letters") << "abc" << false;
    QTest::addRow("empty box") << "" << false;
    QTest::addRow("number with trailing text") << "5x" << false;
    QTest::addRow("zero") << "0" << false;
    QTest::addRow("negative") << "-1" << false;
    // The count alone would allow a draw here, so this row shows that the deck is tested as well.
    QTest::addRow("positive count, empty deck") << "5" << true;
}

void TestCardGame::noCards()
{
    QFETCH(QString, count);
    QFETCH(bool, emptyDeck);

    ScriptedRandom random;
    CardGame game(random);
    // One right guess first, so there is a card, a verdict, a list and changed money that a
    // refused draw could spoil.
    pushCard(random, 4, 2);
    game.draw(Guess::Lower);
    if (emptyDeck) {
        // The helper deals all 52 cards from a starting 7, so the card just dealt has to return to
        // the deck and the count to 52.
        game.newGame();
        dealWholeDeckRight(game, random);
    }
    // Set after the dealing, which counts the box down to 0 and would overwrite it.
    game.setCardsLeft(count);
    const Snapshot before = Snapshot::of(game, random);

    QVERIFY(!game.draw(Guess::Higher));
    QCOMPARE(game.cardCaption(), u"no cards");
    QVERIFY(Snapshot::of(game, random) == before);
    // And again: the answer does not wear out.
    QVERIFY(!game.draw(Guess::Lower));
    QVERIFY(Snapshot::of(game, random) == before);
}

void TestCardGame::newGameKeepsVerdictPictureAndList()
{
    ScriptedRandom random;
    CardGame game(random);
    pushCard(random, 3, 12);
    pushCard(random, 2, 4);
    game.draw(Guess::Higher);
    game.draw(Guess::Higher);
    QCOMPARE(game.verdict(), Verdict::Wrong);

    game.newGame();
    QCOMPARE(game.cardsLeft(), u"52");
    QCOMPARE(game.money(), u"100");
    QCOMPARE(game.cardCaption(), u"7");
    QCOMPARE(game.lastRank(), 7);
    QCOMPARE(game.cardsInDeck(), 52);
    // A game just built says Start, but newGame leaves the verdict of the last draw standing.
    QCOMPARE(game.verdict(), Verdict::Wrong);
    QCOMPARE(game.lastCard()->suit, Suit::Spades);
    QCOMPARE(game.history(), QStringList({"Q", "4"}));

    // The list's own click empties it and nothing else.
    game.draw(Guess::Higher);
    const QString money = game.money();
    game.clearHistory();
    QVERIFY(game.history().isEmpty());
    QCOMPARE(game.money(), money);
    QCOMPARE(game.cardsInDeck(), 51);
    QCOMPARE(game.cardsLeft(), u"51");
}

void TestCardGame::repeatingSourceCannotHang()
{
    ScriptedRandom random; // gives 0 for ever: always the ace of hearts
    CardGame game(random);
    QVERIFY(game.draw(Guess::Lower));
    QCOMPARE(game.lastCard()->rank, 1);
    // The source offers the dealt ace again. The draw has to settle on a card still in the deck,
    // here the 2 of the same suit, because repeating the attempt would never end.
    QVERIFY(game.draw(Guess::Higher));
    QCOMPARE(game.lastCard()->rank, 2);
    QCOMPARE(game.lastCard()->suit, Suit::Hearts);
    QCOMPARE(game.cardsInDeck(), 50);
}

// Makes a main without an application object. The moc file is included below because the Q_OBJECT
// class is defined in this source file.
QTEST_APPLESS_MAIN(TestCardGame)
#include "tst_card_game.moc"
