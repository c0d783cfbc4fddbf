/*
 * Shows a higher-or-lower card game with its high-score table, and turns clicks into calls on the
 * two objects behind them. CardGame holds the state of play and HighScoreTable the scores and
 * their file; after an action showGame() or showHighScores() copies that state into the controls.
 * The cards-left box works both ways, since typing in it changes the game's count. Cashing out
 * opens a name entry when the money beats the last score, and a finished entry sets the money to
 * 0.
 */
#include "spela_window.h"

#include "suit_pictures.h"
#include "ui/accessibility.h"
#include "ui/controls.h"
#include "ui/keyboard.h"
#include "ui/text_fit.h"
#include "ui/window.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace cards {
namespace {
constexpr ui::Colour kBackground = 0xFF8080;
constexpr ui::Colour kPink = 0xFFC0FF;
constexpr ui::Colour kTable = 0xFFC0C0;
constexpr ui::Colour kWindowText = 0x80000008;

ui::Colour verdictColour(Verdict v)
{
    switch (v) {
    case Verdict::Start:
        return 0x800000;
    case Verdict::Same:
        return 0x800080;
    case Verdict::Right:
        return 0xFF0000;
    case Verdict::Wrong:
        return 0x0000FF;
    }
    // Reached only by a value outside the enum, which gets the colour of Start.
    return 0x800000;
}

QString verdictText(Verdict v)
{
    switch (v) {
    case Verdict::Start:
        return QStringLiteral("Börja");
    case Verdict::Same:
        return QStringLiteral("Samma");
    case Verdict::Right:
        return QStringLiteral("Rätt!");
    case Verdict::Wrong:
        return QStringLiteral("Fel!");
    }
    return {};
}
} // namespace

// The game keeps a reference to the random source, so that source must outlive this window.
SpelaWindow::SpelaWindow(const ui::AppContext &context) :
    m_game(context.random), m_table(context.data.highScoreFile())
{
    ui::setupWindow(this, {"spela", QStringLiteral("spela kort"), 4680, 5535, std::nullopt, kBackground,
                           ui::Border::FixedSingle});

    // Made first so it heads the focus chain: the window opens ready to deal.
    auto *dra = ui::button(this, "dra", QStringLiteral("dra"), {1920, 1080, 495, 255});
    // Has the same rectangle as "kvitt", which is made later and would cover it; the raise()
    // further down puts this one on top.
    m_putput = ui::button(this, "putput", QStringLiteral("ok"), {2640, 1080, 495, 255});
    m_namn = ui::lineEdit(this, "namn", QStringLiteral("namn?"), {1800, 1080, 735, 285});
    ui::setBackground(m_namn, kPink);
    auto *back = ui::button(this, "back", QStringLiteral("tillbaka"), {3960, 5040, 615, 255});
    auto *kvitt = ui::button(this, "kvitt", QStringLiteral("kvitt"), {2640, 1080, 495, 255});
    auto *blanda = ui::button(this, "blanda", QStringLiteral("börja om"), {3120, 720, 855, 255});

    auto *group = new QButtonGroup(this);
    auto *less = ui::option(this, group, "less", QStringLiteral("lägre"), {2520, 1800, 975, 255});
    ui::setBackground(less, kBackground);
    m_more = ui::option(this, group, "more", QStringLiteral("högre"), {1680, 1800, 735, 255});
    ui::setBackground(m_more, kBackground);
    // The group is exclusive by default, so with one option checked from the start one stays
    // checked, and draw() need only look at this one.
    m_more->setChecked(true);
    // Buttons fill with the button face by default; the option buttons show the window colour.
    less->setBackgroundRole(QPalette::Window);
    m_more->setBackgroundRole(QPalette::Window);

    m_list = ui::listBox(this, "List1", {240, 0, 1215, 5325});
    m_cardsLeft = ui::lineEdit(this, "Text1", QStringLiteral("52"), {2040, 1440, 255, 285});
    // The box is two digits wide; the line edit's own inner margins would cut the first one off.
    m_cardsLeft->setTextMargins(-2, 0, -2, 0);

    m_card = ui::label(this, "labkort", QStringLiteral("7"), {2520, 600, 615, 495});
    ui::setBackground(m_card, kBackground);
    ui::setFont(m_card, u"MS Sans Serif", 18);

    // Label i shows slot i: names (even) on the left, scores (odd) on the right, two to a row.
    // Slot 5 is a score in row 5 / 2 = 2, at x 2640 and y 3960 + 240 * 2 = 4440.
    for (int i = 0; i < kHighScoreSlots; ++i) {
        const QByteArray name = "Label1(" + QByteArray::number(i) + ')';
        const bool score = i % 2 == 1;
        auto *l = ui::label(this, name.constData(), QStringLiteral("Label1"),
                            {score ? 2640 : 1680, 3960 + 240 * (i / 2), 975, 255});
        ui::setBackground(l, kTable);
        if (score)
            ui::setFont(l, u"MS Sans Serif", 8.25, true);
        m_scoreLabels[i] = l;
    }
    m_heading = ui::label(this, "Label4", QStringLiteral("Highscore"), {1680, 3720, 1935, 255});
    ui::setBackground(m_heading, kTable);
    ui::setFont(m_heading, u"MS Sans Serif", 9.75, true);

    auto *title = ui::label(this, "Label5", QStringLiteral("kvitt eller dubbelt"), {1680, 120, 2175, 375});
    ui::setBackground(title, 0xC0FFFF);
    ui::setTextColour(title, kWindowText);
    ui::setBorder(title);
    ui::setFont(title, u"MS Sans Serif", 12, true);

    auto *points = ui::label(this, "Label3", QStringLiteral("poäng"), {1800, 3000, 495, 255});
    ui::setBackground(points, kPink);
    ui::setTextColour(points, kWindowText);
    ui::setBorder(points);

    struct Picture
    {
        const char *name;
        Suit suit;
    };
    static const Picture pictures[] = {{"ruter", Suit::Diamonds},
                                       {"klover", Suit::Clubs},
                                       {"spader", Suit::Spades},
                                       {"hjarter", Suit::Hearts}};
    // The four pictures lie on the same spot and start hidden. Each is stored under its suit
    // number less one, whatever the order of this list: Diamonds is 3 and goes to index 2.
    // showGame() counts on that.
    for (const Picture &p : pictures) {
        auto *image = ui::image(this, p.name, suitPicture(p.suit), {2160, 720, 330, 345});
        image->hide();
        m_suits[int(p.suit) - 1] = image;
    }

    m_money = ui::label(this, "pengar", QStringLiteral("100"), {2400, 3000, 735, 255});
    ui::setBackground(m_money, kPink);
    ui::setTextColour(m_money, kWindowText);
    ui::setBorder(m_money);

    m_verdict = ui::label(this, "Label2", QStringLiteral("Börja"), {1800, 2160, 1455, 255});
    ui::setBackground(m_verdict, verdictColour(Verdict::Start));
    ui::setTextColour(m_verdict, 0xFFFFFF);
    ui::setBorder(m_verdict);
    ui::setFont(m_verdict, u"Fixedsys", 9, true);

    // Fixed captions that the stand-in font would cut off; the pixels each control keeps for
    // itself: a button's frame, an option's round mark, a label's margin.
    constexpr int kButtonFrame = 8;
    constexpr int kOptionMark = 20;
    constexpr int kLabelMargin = 2;
    for (QPushButton *b : {dra, kvitt, blanda, back, m_putput})
        ui::condenseIfCut(b, kButtonFrame);
    ui::condenseAlike({m_more, less}, kOptionMark);
    ui::condenseIfCut(title, kLabelMargin);
    ui::condenseIfCut(points, kLabelMargin);
    // Texts that change: the card or "no cards", the table and its messages, money, verdict.
    for (QLabel *l : m_scoreLabels)
        ui::fitLabel(l);
    for (QLabel *l : {m_card, m_heading, m_money, m_verdict})
        ui::fitLabel(l);

    // The name entry lies over "kvitt" and "dra" while it is shown.
    m_putput->raise();
    m_namn->raise();
    m_putput->hide();
    m_namn->hide();

    ui::nameControls(this, {
                               {"namn", "ditt namn till highscore"},
                               {"List1", "dragna kort"},
                               {"Text1", "kort kvar i leken"},
                               {"ruter", "ruter"},
                               {"klover", "klöver"},
                               {"spader", "spader"},
                               {"hjarter", "hjärter"},
                           });
    // The table is ten loose labels; a screen reader reads it as five rows of place, name and
    // points, from the labels' descriptions and the whole table on its heading.
    for (int i = 0; i < kHighScoreSlots; ++i) {
        const QString place = QString::number(i / 2 + 1);
        m_scoreLabels[i]->setAccessibleDescription(i % 2 == 0 ? QStringLiteral("plats ") + place
                                                              : QStringLiteral("poäng, plats ") + place);
    }

    // The name entry follows "dra" when shown.
    ui::setTabOrder({dra, m_namn, m_putput, kvitt, m_more, less, m_cardsLeft, blanda, m_list, back});

    connect(dra, &QPushButton::clicked, this, &SpelaWindow::draw);
    connect(blanda, &QPushButton::clicked, this, &SpelaWindow::startOver);
    connect(back, &QPushButton::clicked, this, &QWidget::close);
    connect(kvitt, &QPushButton::clicked, this, &SpelaWindow::cashOut);
    connect(m_putput, &QPushButton::clicked, this, &SpelaWindow::enterName);
    ui::pressOnEnterIn(m_namn, m_putput);
    // textChanged also fires for setText(), so a write from showGame() comes back here. That only
    // stores the box's text in the game again, so no loop arises.
    connect(m_cardsLeft, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_game.setCardsLeft(text); });
    // Emptied after the click has been handled, not while the view is still delivering it.
    connect(
        m_list, &QListWidget::itemClicked, this,
        [this] {
            // Clearing the game's history is enough: showGame() finds it shorter than the list and
            // empties the list too.
            m_game.clearHistory();
            showGame();
        },
        Qt::QueuedConnection);

    // A missing or short file still loads, with empty slots and a notice that the heading shows at
    // once. showGame() is not called here, so the captions given above are the first view and must
    // match the state the game starts in.
    m_table.load();
    showHighScores();
}

// The returned bool is not needed: when no card can be dealt, the game's caption says so and
// showGame() displays it like a card.
void SpelaWindow::draw()
{
    m_game.draw(m_more->isChecked() ? Guess::Higher : Guess::Lower);
    showGame();
}

// newGame() keeps the history, so it is cleared separately; the last verdict and picture stay on
// show.
void SpelaWindow::startOver()
{
    m_game.newGame();
    m_game.clearHistory();
    showGame();
}

// Whole parts are compared and a tie is not enough: against a last score of 200, 200.9 does
// nothing and 201 opens the name entry. When it does nothing, the money is kept.
void SpelaWindow::cashOut()
{
    if (m_table.beatsLastScore(m_game.money()))
        showNameEntry(true);
}

// After a refused name or a failed write the entry stays open with name and money untouched, so
// the user can try again. Any other result ends it.
void SpelaWindow::enterName()
{
    const Entry result = m_table.enterName(m_namn->text(), m_game.money());
    // Comes before the test below because the heading is where a failure is reported.
    showHighScores();
    if (!entryDone(result))
        return;
    showNameEntry(false);
    // The money is spent once the entry is done, so the same win cannot be entered twice.
    m_game.setMoney(QStringLiteral("0"));
    showGame();
}

// Hiding does not clear the name, so the previous text comes back selected and typing replaces it.
void SpelaWindow::showNameEntry(bool visible)
{
    m_putput->setVisible(visible);
    m_namn->setVisible(visible);
    if (visible) {
        m_namn->setFocus();
        m_namn->selectAll();
    }
}

void SpelaWindow::showGame()
{
    // setText() moves the cursor and drops the selection and undo history, so an unchanged text is
    // left alone.
    if (m_cardsLeft->text() != m_game.cardsLeft())
        m_cardsLeft->setText(m_game.cardsLeft());
    m_money->setText(m_game.money());
    ui::showMessage(m_card, m_game.cardCaption());
    m_verdict->setText(verdictText(m_game.verdict()));
    ui::setBackground(m_verdict, verdictColour(m_game.verdict()));
    // Before the first deal there is no last card and all four stay hidden. Clubs, number 4, shows
    // index 3.
    for (int s = 0; s < 4; ++s)
        m_suits[s]->setVisible(m_game.lastCard() && int(m_game.lastCard()->suit) == s + 1);

    // The list only grows between clears; appending keeps its scroll position.
    const QStringList &history = m_game.history();
    // A shorter history is the only sign of a clear. One cleared and refilled to the old length
    // between two calls would go unnoticed, so code that clears it must call showGame() before the
    // next deal.
    if (history.size() < m_list->count())
        m_list->clear();
    // With 4 rows shown and 5 cards dealt, only history[4] is added; after a clear it starts from
    // 0.
    for (qsizetype i = m_list->count(); i < history.size(); ++i)
        m_list->addItem(history[i]);
}

// Writes the slots twice: into the ten labels, and as one spoken text on the heading, where a row
// with neither name nor score reads "1: tom".
void SpelaWindow::showHighScores()
{
    QStringList rows;
    for (int i = 0; i < kHighScoreSlots; ++i)
        m_scoreLabels[i]->setText(m_table.slots()[i].toText());
    for (int row = 0; row < kHighScoreSlots / 2; ++row) {
        const QString name = m_table.slots()[2 * row].toText();
        const QString score = m_table.slots()[2 * row + 1].toText();
        rows << QString::number(row + 1) + QStringLiteral(": ") +
                    (name.isEmpty() && score.isEmpty() ? QStringLiteral("tom")
                                                       : name + QStringLiteral(", ") + score + QStringLiteral(" poäng"));
    }
    m_heading->setAccessibleDescription(QStringLiteral("fem bästa. ") + rows.join(QStringLiteral(". ")));
    // The heading doubles as the message line: its usual title gives way to an error text while
    // the table has a notice.
    ui::showMessage(m_heading, noticeText(m_table.notice()));
}

} // namespace cards
