#pragma once

#include "core/random_source.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace cards {

// Suit numbers as the game counts them; the suit never enters the comparison.
enum class Suit { Hearts = 1, Spades = 2, Diamonds = 3, Clubs = 4 };

struct Card
{
    int rank; // 1 (ace, low) .. 13 (king)
    Suit suit;
};

enum class Verdict { Start, Same, Right, Wrong };
enum class Guess { Higher, Lower };

// "A", "2" .. "10", "J", "Q", "K".
QString cardText(int rank);

// Higher or lower: one 52-card deck dealt without repeats, each card compared with the one
// before (7 before the first). The money, the cards-left count and the card caption are
// kept as the texts the window shows, because the user may type any count between draws and
// the money is read back from its caption.
class CardGame
{
public:
    explicit CardGame(core::RandomSource &random);

    // Full deck, 7 on the table, count "52", money "100". Verdict, picture and history stay.
    void newGame();
    // Deals one card and judges the guess. False, with "no cards" as the card caption and
    // nothing else changed, when the count is not a number above 0 or the deck is empty.
    bool draw(Guess guess);
    void clearHistory() { m_history.clear(); }

    const QString &cardsLeft() const { return m_cardsLeft; }
    void setCardsLeft(const QString &text) { m_cardsLeft = text; }
    const QString &money() const { return m_money; }
    void setMoney(const QString &text) { m_money = text; }
    const QString &cardCaption() const { return m_cardCaption; }
    Verdict verdict() const { return m_verdict; }
    // The card dealt last, kept across newGame (its picture stays shown).
    const std::optional<Card> &lastCard() const { return m_lastCard; }
    // The text of every dealt card, oldest first.
    const QStringList &history() const { return m_history; }
    int lastRank() const { return m_lastRank; }
    bool inDeck(int suitIndex, int rankIndex) const { return m_inDeck[suitIndex][rankIndex]; }
    int cardsInDeck() const;

    // Attempts at a random card before the deal takes the next card still in the deck, so a
    // source that keeps repeating itself cannot hang the window.
    static constexpr int kMaxAttempts = 10000;

private:
    Card deal();

    core::RandomSource &m_random;
    std::array<std::array<bool, 13>, 4> m_inDeck{};
    int m_lastRank = 7;
    QString m_cardsLeft;
    QString m_money;
    QString m_cardCaption;
    Verdict m_verdict = Verdict::Start;
    std::optional<Card> m_lastCard;
    QStringList m_history;
};

} // namespace cards
