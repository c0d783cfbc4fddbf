/*
 * Declares the game window, which joins the card game and the high-score table to their controls:
 * the private slots change one of the two, and the show methods bring the controls up to date.
 */
#pragma once

#include "card_game.h"
#include "high_score_table.h"
#include "ui/app_context.h"

#include <QWidget>
#include <array>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace cards {

// "kvitt eller dubbelt": the higher-or-lower game with the high-score table below it.
class SpelaWindow : public QWidget
{
    Q_OBJECT
public:
    explicit SpelaWindow(const ui::AppContext &context);

private:
    void draw();
    void startOver();
    void cashOut();
    void enterName();
    void showGame();
    void showHighScores();
    void showNameEntry(bool visible);

    CardGame m_game;
    HighScoreTable m_table;

    // The constructor body assigns these control pointers, so no method that uses them may run
    // before that.
    QPushButton *m_putput;
    QLineEdit *m_namn;
    QRadioButton *m_more;
    QListWidget *m_list;
    QLineEdit *m_cardsLeft;
    QLabel *m_card;
    std::array<QLabel *, kHighScoreSlots> m_scoreLabels{};
    QLabel *m_heading;
    std::array<QLabel *, 4> m_suits{}; // by suit number - 1
    QLabel *m_money;
    QLabel *m_verdict;
};

} // namespace cards
