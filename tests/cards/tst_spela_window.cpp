/*
 * Plays a higher-or-lower card game through the "spela" window and checks its controls, looks,
 * verdicts, money and high-score table. A test makes its own TestApp, puts hiscore.kovra in the
 * wanted state before the window is shown if the table matters, queues cards with pushCard and
 * then presses the buttons. A card has to be queued before the press of "dra" that deals it.
 * Results are read back from captions, visibility and colours, and from the score file where a
 * test concerns what is stored.
 */
#include "control_table.h"
#include "core/file_io.h"
#include "test_app.h"
#include "ui/window.h"
#include "write_fault.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {
// Five name and score pairs on alternate lines, highest first, with a space on both sides of the
// numbers. The fifth score, 200, is the one that money has to beat at "kvitt".
const QByteArray kOrdered = "a\r\n 3200 \r\nb\r\n 1600 \r\nc\r\n 800 \r\nd\r\n 400 \r\ne\r\n 200 \r\n";

// Queues one card as two fractions, suit first and rank second, the order in which the game takes
// them. Each fraction is the middle of its slot, so rounding cannot tip it into a neighbour: suit
// 3 gives 2.5 / 4 = 0.625 and rank 9 gives 8.5 / 13, about 0.654. Suits run from 1 to 4 (hjarter,
// spader, ruter, klover) and ranks from 1 to 13, with 11 and up shown as letters, such as Q for
// 12.
void pushCard(ScriptedRandom &random, int suit, int rank)
{
    random.push((suit - 1 + 0.5) / 4);
    random.push((rank - 1 + 0.5) / 13);
}

// isVisible() is true only when the window itself is visible too, so this says something only
// after the window is shown. The name must exist, since the found pointer is used unchecked.
bool shown(QWidget *w, const char *name)
{
    return w->findChild<QWidget *>(QString::fromLatin1(name))->isVisible();
}

// Top row first, which is also the order of dealing: a new card goes to the end.
QStringList listItems(QWidget *w)
{
    QStringList items;
    auto *list = control<QListWidget>(w, "List1");
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

// The ten captions in file order: even indexes hold names and odd ones scores, so place n (from 0)
// is at 2n and 2n + 1.
QStringList tableCaptions(QWidget *w)
{
    QStringList captions;
    for (int i = 0; i < 10; ++i)
        captions << caption(w, QByteArray("Label1(" + QByteArray::number(i) + ')').constData());
    return captions;
}

// The one suit picture shown, or "" when none.
QString shownPicture(QWidget *w)
{
    // Names are joined rather than returned at the first hit, so two pictures left on together
    // give a text such as "hjarterspader", which matches no expected name.
    QString name;
    for (const char *p : {"hjarter", "spader", "ruter", "klover"}) {
        if (shown(w, p))
            name += QLatin1String(p);
    }
    return name;
}
} // namespace

// Qt Test runs the private slots as tests and pairs each one with the slot of the same name ending
// in _data, calling it once per row. Each call builds a fresh TestApp, so no money, cards or
// scores carry over.
class TestSpelaWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void controlTable_data();
    void controlTable();
    void look_data();
    void look();
    void windowAndTabOrder();
    void suitPictures();
    void cardsLeftFitsItsBox();
    void scriptedGameAndNameEntry();
    void startOverAndListClick();
    void moneyTakenAtOk_data();
    void moneyTakenAtOk();
    void missingFileAtOpen();
    void entryKeptOnFailure_data();
    void entryKeptOnFailure();
};

void TestSpelaWindow::controlTable_data()
{
    addControlColumns();
    // "putput" has exactly the rectangle of "kvitt", and "namn" spans 1800 to 2535, over "dra" at
    // 1920 to 2415. The pairs share the place on purpose: the name entry covers the two buttons
    // while it is up. The rows ending in false are controls that appear only during play.
    controlRow("putput", "QPushButton", {2640, 1080, 495, 255}, "ok", false);
    controlRow("namn", "QLineEdit", {1800, 1080, 735, 285}, "namn?", false);
    controlRow("back", "QPushButton", {3960, 5040, 615, 255}, "tillbaka");
    controlRow("kvitt", "QPushButton", {2640, 1080, 495, 255}, "kvitt");
    controlRow("blanda", "QPushButton", {3120, 720, 855, 255}, "börja om");
    controlRow("less", "QRadioButton", {2520, 1800, 975, 255}, "lägre");
    controlRow("more", "QRadioButton", {1680, 1800, 735, 255}, "högre");
    controlRow("List1", "QListWidget", {240, 0, 1215, 5325}, "");
    controlRow("Text1", "QLineEdit", {2040, 1440, 255, 285}, "52");
    controlRow("dra", "QPushButton", {1920, 1080, 495, 255}, "dra");
    controlRow("labkort", "QLabel", {2520, 600, 615, 495}, "7");
    // The first-run table: five pairs with no name and 0.
    for (int i = 0; i < 10; ++i) {
        const QByteArray name = "Label1(" + QByteArray::number(i) + ')';
        // Two columns, names at 1680 and scores at 2640, with a row every 240 units. Index 5 is
        // the third score: x 2640, y 3960 + 240 * 2 = 4440.
        controlRow(name.constData(), "QLabel", {i % 2 ? 2640 : 1680, 3960 + 240 * (i / 2), 975, 255},
                   i % 2 ? "0" : "");
    }
    controlRow("Label4", "QLabel", {1680, 3720, 1935, 255}, "Highscore");
    controlRow("Label5", "QLabel", {1680, 120, 2175, 375}, "kvitt eller dubbelt");
    controlRow("Label3", "QLabel", {1800, 3000, 495, 255}, "poäng");
    // At 15 units a pixel, 330 by 345 is the 22 by 23 pixels that suitPictures() expects of the
    // images.
    for (const char *suit : {"ruter", "klover", "spader", "hjarter"})
        controlRow(suit, "QLabel", {2160, 720, 330, 345}, "", false);
    controlRow("pengar", "QLabel", {2400, 3000, 735, 255}, "100");
    controlRow("Label2", "QLabel", {1800, 2160, 1455, 255}, "Börja");
}

// Runs once for each row above; verifyControlRow() checks the current row against the window.
void TestSpelaWindow::controlTable()
{
    TestApp app;
    QWidget *w = app.show("spela");
    QVERIFY(QTest::qWaitForWindowExposed(w));
    verifyControlRow(w);
}

void TestSpelaWindow::look_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("text"); // not checked when invalid
    // Not checked when empty.
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("points"); // not checked when 0
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("border");

    // A default QColor is invalid, which makes look() skip the text colour for that row.
    const QColor none;
    const QColor windowText(0, 0, 0); // the fixed palette's text
    const QColor pink(0xFF, 0xC0, 0xFF);
    const QColor table(0xC0, 0xC0, 0xFF);
    const QColor background(0x80, 0x80, 0xFF);
    const QString sans = QStringLiteral("DejaVu Sans");
    QTest::addRow("namn") << "namn" << pink << none << QString() << 0.0 << false << false;
    QTest::addRow("less") << "less" << background << none << QString() << 0.0 << false << false;
    QTest::addRow("more") << "more" << background << none << QString() << 0.0 << false << false;
    QTest::addRow("labkort") << "labkort" << background << none << sans << 18.0 << false << false;
    for (int i = 0; i < 10; ++i) {
        const QString name = QStringLiteral("Label1(%1)").arg(i);
        // Only the score labels, at odd indexes, have their font checked, and they are bold; the
        // name labels must not be.
        QTest::addRow("%s", qPrintable(name)) << name << table << none << (i % 2 ? sans : QString())
                                              << (i % 2 ? 8.25 : 0.0) << bool(i % 2) << false;
    }
    QTest::addRow("Label4") << "Label4" << table << none << sans << 9.75 << true << false;
    QTest::addRow("Label5") << "Label5" << QColor(0xFF, 0xFF, 0xC0) << windowText << sans << 12.0 << true
                            << true;
    QTest::addRow("Label3") << "Label3" << pink << windowText << QString() << 0.0 << false << true;
    QTest::addRow("pengar") << "pengar" << pink << windowText << QString() << 0.0 << false << true;
    QTest::addRow("Label2") << "Label2" << QColor(0, 0, 0x80) << QColor(0xFF, 0xFF, 0xFF)
                            << QStringLiteral("DejaVu Sans Mono") << 9.0 << true << true;
}

void TestSpelaWindow::look()
{
    QFETCH(QString, name);
    QFETCH(QColor, background);
    QFETCH(QColor, text);
    QFETCH(QString, family);
    QFETCH(double, points);
    QFETCH(bool, bold);
    QFETCH(bool, border);

    TestApp app;
    QWidget *w = app.show("spela");
    auto *c = w->findChild<QWidget *>(name);
    QVERIFY(c);
    QCOMPARE(ui::background(c), background);
    if (text.isValid())
        QCOMPARE(ui::textColour(c), text);
    if (!family.isEmpty())
        QCOMPARE(c->font().family(), family);
    if (points > 0)
        QCOMPARE(c->font().pointSizeF(), points);
    QCOMPARE(c->font().bold(), bold);
    // The cast gives null for a control that is not a QFrame, such as a line edit or an option
    // button. That counts as having no border, so those rows expect false.
    auto *frame = qobject_cast<QFrame *>(c);
    QCOMPARE(frame && frame->frameShape() == QFrame::Box, border);
}

void TestSpelaWindow::windowAndTabOrder()
{
    TestApp app;
    QWidget *w = app.show("spela");
    verifyWindow(w, "spela", QStringLiteral("spela kort"), 4680, 5535);
    QCOMPARE(ui::background(w), QColor(0x80, 0x80, 0xFF));
    QVERIFY(control<QRadioButton>(w, "more")->isChecked());
    QCOMPARE(ui::background(control<QLabel>(w, "Label2")), QColor(0, 0, 0x80));
    // The option buttons show the window colour, not the button face.
    const QImage look = w->grab().toImage();
    for (const char *option : {"more", "less"}) {
        const QRect r = control<QWidget>(w, option)->geometry();
        // A point just inside the top right corner, where the option's own background shows beside
        // its text. geometry() is relative to the parent, so it fits the grabbed image because the
        // options lie directly in the window.
        QCOMPARE(look.pixelColor(r.right() - 1, r.top() + 1), QColor(0x80, 0x80, 0xFF));
    }
    QCOMPARE(ui::tabOrder(w), QStringList({"dra", "namn", "putput", "kvitt", "more", "less", "Text1",
                                           "blanda", "List1", "back"}));
    // Focus arrives through the event loop, hence the retrying compare; the closing check below
    // retries as well.
    QTRY_COMPARE(QApplication::focusWidget(), control<QPushButton>(w, "dra"));
    click(w, "back");
    QTRY_VERIFY(!app.windows.find("spela"));
}

void TestSpelaWindow::suitPictures()
{
    TestApp app;
    QWidget *w = app.show("spela");
    const struct
    {
        const char *name;
        QColor colour;
    } pictures[] = {{"hjarter", Qt::red}, {"ruter", Qt::red}, {"spader", Qt::black}, {"klover", Qt::black}};
    for (const auto &p : pictures) {
        const QImage image = control<QLabel>(w, p.name)->pixmap().toImage();
        QCOMPARE(image.size(), QSize(22, 23));
        // Two opposite corners must be transparent so that the window colour shows around the
        // suit, while the middle is solid.
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(image.pixelColor(21, 22).alpha(), 0);
        const QColor centre = image.pixelColor(11, 12);
        QCOMPARE(centre.alpha(), 255);
        // Red tells the two colours apart; green and blue have to be low for red and black alike.
        QCOMPARE(centre.red() > 128, p.colour == Qt::red);
        QVERIFY(centre.green() < 64 && centre.blue() < 64);
    }
}

void TestSpelaWindow::cardsLeftFitsItsBox()
{
    // In the program's own font a two-digit count shows whole: the box does not scroll it.
    const QFont appFont = QApplication::font();
    // Set before the window is made, so that its controls are built and measured with this font,
    // and put back at the end because it applies to the whole process.
    QApplication::setFont(ui::font(u"MS Sans Serif", 8.25));
    TestApp app;
    QWidget *w = app.show("spela");
    auto *text1 = control<QLineEdit>(w, "Text1");
    // The left edge of the text cursor in the box's own coordinates. It includes any sideways
    // scroll, which is what the loop looks for.
    const auto cursorLeft = [text1] {
        return text1->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
    };
    text1->clear();
    text1->grab();
    // With the box empty nothing can be scrolled, so this is where position 0 belongs.
    const int start = cursorLeft();
    for (const char *count : {"52", "48", "10"}) {
        text1->setText(QString::fromLatin1(count));
        text1->grab(); // lays the text out, scrolled if it does not fit
        // Moving the cursor does not scroll until the next painting, so the offset left by the
        // grab is still in force. Had the count been too wide, position 0 would now lie to the
        // left of start.
        text1->setCursorPosition(0);
        QCOMPARE(cursorLeft(), start);
    }
    QApplication::setFont(appFont);
}

void TestSpelaWindow::scriptedGameAndNameEntry()
{
    TestApp app;
    app.write("hiscore.kovra", kOrdered);
    QWidget *w = app.show("spela");
    QCOMPARE(tableCaptions(w), QStringList({"a", "3200", "b", "1600", "c", "800", "d", "400", "e", "200"}));

    // Each card is judged against the one before, the first against the 7 shown at the start. A
    // right guess doubles the money and an equal card leaves it alone: 100, 200, 400, 400 for the
    // second 3, 800, 1600.
    const struct
    {
        int suit, rank;
        const char *guess;
        const char *verdict;
        QColor colour;
        const char *money;
        const char *picture;
    } steps[] = {
        {1, 8, "more", "Rätt!", QColor(0, 0, 0xFF), "200", "hjarter"},
        {2, 3, "less", "Rätt!", QColor(0, 0, 0xFF), "400", "spader"},
        {4, 3, "less", "Samma", QColor(0x80, 0, 0x80), "400", "klover"},
        {3, 13, "more", "Rätt!", QColor(0, 0, 0xFF), "800", "ruter"},
        {1, 12, "less", "Rätt!", QColor(0, 0, 0xFF), "1600", "hjarter"},
    };
    int left = 52;
    for (const auto &s : steps) {
        pushCard(app.random, s.suit, s.rank);
        click(w, s.guess);
        click(w, "dra");
        QCOMPARE(caption(w, "Label2"), QString::fromUtf8(s.verdict));
        QCOMPARE(ui::background(control<QLabel>(w, "Label2")), s.colour);
        QCOMPARE(caption(w, "pengar"), QString::fromLatin1(s.money));
        QCOMPARE(shownPicture(w), QString::fromLatin1(s.picture));
        // An equal card uses up a card like any other, so the count falls at every step, from 51
        // to 47.
        QCOMPARE(caption(w, "Text1"), QString::number(--left));
    }
    QCOMPARE(caption(w, "labkort"), u"Q");
    QCOMPARE(listItems(w), QStringList({"8", "3", "3", "K", "Q"}));

    // "kvitt": the name entry comes up over "dra" and "kvitt".
    click(w, "kvitt");
    QVERIFY(shown(w, "putput"));
    QVERIFY(shown(w, "namn"));
    const auto centre = [w](const char *name) { return control<QWidget>(w, name)->geometry().center(); };
    // childAt() returns the topmost visible child, so this proves the stacking as well as the
    // visibility.
    QCOMPARE(w->childAt(centre("kvitt")), control<QWidget>(w, "putput"));
    QCOMPARE(w->childAt(centre("dra")), control<QWidget>(w, "namn"));
    QCOMPARE(caption(w, "pengar"), u"1600");

    auto *namn = control<QLineEdit>(w, "namn");
    // The typing below relies on the focus having arrived, with the old text selected.
    QTRY_VERIFY(namn->hasFocus());
    QTest::keyClicks(namn, "Bo"); // replaces the selected "namn?"
    QCOMPARE(namn->text(), u"Bo");
    QTest::keyClick(namn, Qt::Key_Return); // presses "ok"

    QVERIFY(!shown(w, "putput"));
    QVERIFY(!shown(w, "namn"));
    QCOMPARE(caption(w, "pengar"), u"0");
    QCOMPARE(caption(w, "Label4"), u"Highscore");
    // An equal score goes below the one already there, so Bo's 1600 lands third, under b, and e
    // drops out.
    QCOMPARE(tableCaptions(w), QStringList({"a", "3200", "b", "1600", "Bo", "1600", "c", "800", "d", "400"}));
    // Places above the new entry keep their spaced numbers; from the entry down they are written
    // without spaces.
    QCOMPARE(app.read("hiscore.kovra"),
             QByteArray("a\r\n 3200 \r\nb\r\n 1600 \r\nBo\r\n1600\r\nc\r\n800\r\nd\r\n400\r\n"));

    // With the money spent, "kvitt" no longer beats the fifth score; the game goes on.
    click(w, "kvitt");
    QVERIFY(!shown(w, "namn"));
    QCOMPARE(namn->text(), u"Bo");
    // A king after the queen is a right guess, but doubling 0 still gives 0.
    pushCard(app.random, 2, 13);
    click(w, "more");
    click(w, "dra");
    QCOMPARE(caption(w, "Label2"), u"Rätt!");
    QCOMPARE(caption(w, "pengar"), u"0");
}

void TestSpelaWindow::startOverAndListClick()
{
    TestApp app;
    QWidget *w = app.show("spela");
    // "more" is chosen at the start, so 9 after 7 wins and makes 200. Then 10 after 9 with "less"
    // loses it all.
    pushCard(app.random, 3, 9);
    pushCard(app.random, 4, 10);
    click(w, "dra");
    click(w, "less");
    click(w, "dra");
    QCOMPARE(caption(w, "Label2"), u"Fel!");
    QCOMPARE(ui::background(control<QLabel>(w, "Label2")), QColor(0xFF, 0, 0));
    QCOMPARE(caption(w, "pengar"), u"0");

    // A click on an item empties the list and nothing else.
    auto *list = control<QListWidget>(w, "List1");
    QCOMPARE(list->count(), 2);
    // Item views take mouse events on their viewport, and visualItemRect() is in the same
    // coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    QTRY_COMPARE(list->count(), 0);
    QCOMPARE(caption(w, "labkort"), u"10");
    QCOMPARE(caption(w, "Text1"), u"50");
    QCOMPARE(caption(w, "Label2"), u"Fel!");
    QCOMPARE(shownPicture(w), u"klover");

    // A typed count of 0 stops the deal.
    auto *text1 = control<QLineEdit>(w, "Text1");
    text1->selectAll();
    QTest::keyClicks(text1, "0");
    click(w, "dra");
    QCOMPARE(caption(w, "labkort"), u"no cards");
    QCOMPARE(list->count(), 0);
    // Read after the window has opened and "dra" has been pressed three times, the last without
    // dealing.
    QCOMPARE(app.random.reseeds, 4);

    text1->selectAll();
    QTest::keyClicks(text1, "1");
    pushCard(app.random, 1, 2);
    click(w, "dra"); // goes into the now empty list
    QCOMPARE(caption(w, "Text1"), u"0");
    QCOMPARE(listItems(w), QStringList({"2"}));

    // "less" is still chosen, so a 2 can be right only against a higher card. The 10 dealt earlier
    // is still the card to beat, although the caption has said "no cards" since.
    QCOMPARE(caption(w, "Label2"), u"Rätt!");

    click(w, "blanda");
    QCOMPARE(caption(w, "pengar"), u"100");
    QCOMPARE(caption(w, "Text1"), u"52");
    QCOMPARE(caption(w, "labkort"), u"7");
    QCOMPARE(list->count(), 0);
    // The last verdict and picture stay.
    QCOMPARE(caption(w, "Label2"), u"Rätt!");
    QCOMPARE(ui::background(control<QLabel>(w, "Label2")), QColor(0, 0, 0xFF));
    QCOMPARE(shownPicture(w), u"hjarter");
}

void TestSpelaWindow::moneyTakenAtOk_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("table");
    QTest::addColumn<bool>("written");

    QTest::addRow("the 100 still places")
        << QByteArray("a\r\n 50 \r\nb\r\n 40 \r\nc\r\n 30 \r\nd\r\n 20 \r\ne\r\n 10 \r\n")
        << QStringList{"namn?", "100", "a", "50", "b", "40", "c", "30", "d", "20"} << true;
    // 200 beat the fifth score at "kvitt", the 100 at "ok" beats none: nothing is written, and
    // the entry still closes with the money spent.
    QTest::addRow("the 100 beats no score")
        << QByteArray("a\r\n 400 \r\nb\r\n 300 \r\nc\r\n 250 \r\nd\r\n 200 \r\ne\r\n 150 \r\n")
        << QStringList{"a", "400", "b", "300", "c", "250", "d", "200", "e", "150"} << false;
}

// The entry opens on 200, and "blanda" then sets the money back to 100 while it is still up. "ok"
// must use the money of that moment, so each row's table is worked out for 100. The name is left
// as "namn?", which is what the first row finds in the table.
void TestSpelaWindow::moneyTakenAtOk()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, table);
    QFETCH(bool, written);

    TestApp app;
    app.write("hiscore.kovra", file);
    QWidget *w = app.show("spela");
    pushCard(app.random, 1, 9);
    click(w, "dra");
    QCOMPARE(caption(w, "pengar"), u"200");
    click(w, "kvitt");
    click(w, "blanda");
    QVERIFY(shown(w, "namn"));
    click(w, "putput");
    QVERIFY(!shown(w, "namn"));
    QVERIFY(!shown(w, "putput"));
    QCOMPARE(tableCaptions(w), table);
    QCOMPARE(caption(w, "pengar"), u"0");
    QCOMPARE(caption(w, "Label4"), u"Highscore");
    QCOMPARE(app.read("hiscore.kovra") != file, written);
}

void TestSpelaWindow::missingFileAtOpen()
{
    TestApp app;
    // The removal must succeed, which shows that TestApp had put a score file in place.
    QVERIFY(QFile::remove(app.path("hiscore.kovra")));
    QWidget *w = app.show("spela");
    QCOMPARE(caption(w, "Label4"), u"fel i filen");
    QCOMPARE(tableCaptions(w), QStringList(10, QString()));
    QVERIFY(!QFile::exists(app.path("hiscore.kovra")));

    click(w, "kvitt"); // 100 beats an empty place
    control<QLineEdit>(w, "namn")->setText(QStringLiteral("Bo"));
    click(w, "putput");
    QCOMPARE(caption(w, "Label4"), u"Highscore");
    // The file is created only now, with all five places: Bo's two lines, then eight empty ones
    // for the four places without a name or score.
    QCOMPARE(app.read("hiscore.kovra"), QByteArray("Bo\r\n100\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"));
}

void TestSpelaWindow::entryKeptOnFailure_data()
{
    // Tells the two failures apart: a write that fails under a good name, or a name refused
    // because of its leading quote mark with writing in order.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("writeFails");
    QTest::addColumn<QString>("notice");
    QTest::addRow("failed write") << "Bo" << true << "fel";
    QTest::addRow("name that cannot be stored") << "\"Bo" << false << "kan inte sparas";
}

void TestSpelaWindow::entryKeptOnFailure()
{
    QFETCH(QString, name);
    QFETCH(bool, writeFails);
    QFETCH(QString, notice);

    TestApp app;
    app.write("hiscore.kovra", kOrdered);
    QWidget *w = app.show("spela");
    // 9 after 7 and 10 after 9 are both right with "more", so the money is 400 and beats the fifth
    // score, 200.
    pushCard(app.random, 1, 9);
    pushCard(app.random, 1, 10);
    click(w, "dra");
    click(w, "dra");
    click(w, "kvitt");
    auto *namn = control<QLineEdit>(w, "namn");
    namn->setText(name);
    // The fault lasts as long as the object does, so it is made just before "ok", after the window
    // has read its file. The reset() further down ends it, and does nothing in the row that never
    // made one.
    std::optional<WriteFault> fault;
    if (writeFails)
        fault.emplace();
    click(w, "putput");

    QCOMPARE(caption(w, "Label4"), notice);
    QVERIFY(shown(w, "putput"));
    QVERIFY(shown(w, "namn"));
    // A failed entry costs nothing: the money, the table and the file stay as they were, and the
    // entry stays open for another try.
    QCOMPARE(caption(w, "pengar"), u"400");
    QCOMPARE(tableCaptions(w), QStringList({"a", "3200", "b", "1600", "c", "800", "d", "400", "e", "200"}));
    QCOMPARE(app.read("hiscore.kovra"), kOrdered);

    // Put right, Enter in the name box enters it, as "ok" does.
    fault.reset();
    namn->setText(QStringLiteral("Ann"));
    QTest::keyClick(namn, Qt::Key_Return);
    QCOMPARE(caption(w, "Label4"), u"Highscore");
    QVERIFY(!shown(w, "namn"));
    QCOMPARE(caption(w, "pengar"), u"0");
    // mid(6) leaves the last two places. Ann's 400 equals d's and so goes below it, pushing out e.
    QCOMPARE(tableCaptions(w).mid(6), QStringList({"d", "400", "Ann", "400"}));
}

QTEST_MAIN(TestSpelaWindow)
#include "tst_spela_window.moc"
