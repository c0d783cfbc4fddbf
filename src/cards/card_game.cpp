/*
 * Runs a higher-or-lower game on a grid of flags, one per suit and rank, where true means the card
 * is still in the deck. draw() checks that a card may be dealt, lets deal() pick one, clears its
 * flag and then judges the guess against the previous rank. Count and money live as texts, parsed
 * on each draw and written back, so an edit made between draws takes effect. The grid, not the
 * count text, decides which cards remain.
 */
#include "card_game.h"

#include "core/messages.h"
#include "core/number_text.h"

#include <algorithm>

namespace cards {
namespace {
// Maps a unit value to 0 .. count - 1: 0.5 with 13 gives 6.5, so 6, while 1.0 with 4 gives 4 and
// is clamped to 3.
int scaledIndex(double unit, int count)
{
    // A source outside [0, 1) must not index past the deck.
    return std::clamp(int(core::wholePart(unit * count)), 0, count - 1);
}
} // namespace

QString cardText(int rank)
{
    switch (rank) {
    case 1:
        return QStringLiteral("A");
    case 11:
        return QStringLiteral("J");
    case 12:
        return QStringLiteral("Q");
    case 13:
        return QStringLiteral("K");
    default:
        return core::numberToText(rank);
    }
}

CardGame::CardGame(core::RandomSource &random) : m_random(random)
{
    newGame();
}

void CardGame::newGame()
{
    for (auto &suit : m_inDeck)
        suit.fill(true);
    // The rank compared against and the caption set below must agree, or the first guess is judged
    // against a card other than the one shown.
    m_lastRank = 7;
    m_cardsLeft = core::integerToText(52);
    m_money = core::integerToText(100);
    m_cardCaption = core::integerToText(7);
}

int CardGame::cardsInDeck() const
{
    int n = 0;
    for (const auto &suit : m_inDeck)
        n += int(std::count(suit.begin(), suit.end(), true));
    return n;
}

// Picks a card but leaves its flag set; draw() clears it. At least one card must be left.
Card CardGame::deal()
{
    int suit = 0;
    int rank = 0;
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        m_random.reseed();
        suit = scaledIndex(m_random.next(), 4);
        m_random.reseed();
        rank = scaledIndex(m_random.next(), 13);
        if (m_inDeck[suit][rank])
            return Card{rank + 1, Suit(suit + 1)};
    }
    // The caller made sure a card is left: the first one after the last attempt.
    for (int step = 1; step <= 52; ++step) {
        // Cards are numbered suit * 13 + rank, and the scan wraps: from the last card (3, 12),
        // step 1 gives 52 % 52 = 0, the first card. Step 52 comes back to the start, so the whole
        // deck is covered.
        const int k = (suit * 13 + rank + step) % 52;
        if (m_inDeck[k / 13][k % 13])
            return Card{k % 13 + 1, Suit(k / 13 + 1)};
    }
    return Card{rank + 1, Suit(suit + 1)}; // not reached
}

bool CardGame::draw(Guess guess)
{
    const auto count = core::strictNumber(m_cardsLeft);
    // Both limits are needed because the count can be typed: "80" would otherwise allow draws from
    // an empty deck.
    if (!count || *count <= 0 || cardsInDeck() == 0) {
        m_cardCaption = core::messages::noCards;
        return false;
    }

    const Card card = deal();
    m_inDeck[int(card.suit) - 1][card.rank - 1] = false;
    m_lastCard = card;
    m_cardCaption = cardText(card.rank);
    m_history.append(m_cardCaption);
    m_cardsLeft = core::numberToText(*count - 1);

    // An equal rank leaves the money alone, whichever way the guess went.
    if (card.rank == m_lastRank) {
        m_verdict = Verdict::Same;
    } else if ((guess == Guess::Higher && m_lastRank < card.rank) ||
               (guess == Guess::Lower && m_lastRank > card.rank)) {
        m_verdict = Verdict::Right;
        // Text that is not a number counts as 0. A right guess turns 100 into 200, but after a
        // loss doubling 0 stays 0 until a new game or a typed amount.
        const double money = core::strictNumber(m_money).value_or(0);
        m_money = core::numberToText(2 * core::wholePart(money));
    } else {
        m_verdict = Verdict::Wrong;
        m_money = core::integerToText(0);
    }
    // Updated after the verdict, which still needs the previous rank.
    m_lastRank = card.rank;
    return true;
}

} // namespace cards
