/*
 * Drives three vocabulary windows through Qt Test: a menu (glosor), a list builder (glosbygg) and
 * a quiz (glostest). Each test creates its own TestApp, opens windows by name through it, then
 * acts on controls found by object name and compares captions, rows, visibility and file bytes.
 * The builder and the quiz share no state here except the files under glos: filer.kvr names the
 * lists, and two .kovra files per list hold the words and the answers. Files a window should load
 * are therefore written before it is shown, and random values are queued before the click that
 * draws them.
 */
#include "control_table.h"
#include "core/file_io.h"
#include "test_app.h"
#include "ui/look.h"
#include "vocab/glosbygg_window.h"
#include "write_fault.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {
const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kBlack(0, 0, 0);
// Text colour of info after a right answer and still when a list is finished. kDarkRed is its
// counterpart for a wrong answer and also the background of the builder's tillbaka button.
const QColor kDarkGreen(0, 0x40, 0);
const QColor kDarkRed(0x80, 0, 0);

// QWidget::isVisible is true only when the parents are shown as well, so this gives a useful
// answer only after the window itself has been shown.
bool visible(QWidget *w, const char *name)
{
    return control<QWidget>(w, name)->isVisible();
}
// Submits an answer in the quiz with the keyboard. The key goes to the text box itself, so this
// exercises the Enter path; the ratta button is a second way to submit and is clicked separately.
void answer(QWidget *w, const QString &text)
{
    enter(w, "txtsvar", text);
    QTest::keyClick(control<QLineEdit>(w, "txtsvar"), Qt::Key_Return);
}
// Selects a list by its exact name. On a missing name QVERIFY2 records the failure with that name
// and returns from this helper only, so the calling test still runs on with the old selection.
void choose(QWidget *w, const QString &name)
{
    auto *list = control<QListWidget>(w, "listfiler");
    const auto found = list->findItems(name, Qt::MatchExactly);
    QVERIFY2(!found.isEmpty(), qPrintable(name));
    list->setCurrentItem(found.first());
}

} // namespace

// Qt Test runs the private slots in order of declaration. A slot ending in _data is no test of its
// own: it fills the table for the slot of the same name, which then runs once per row.
class TestVocabWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the first test. The style has to be in place before windows are built,
    // since later tests compare background and text colours.
    void initTestCase() { ui::applyStyle(*qApp); }

    // The rectangles are x, y, width and height in the unit that ui::px turns into pixels. The
    // numbers tie in with the window size checked below: the last button ends at 960 + 495 = 1455,
    // the window height, and the buttons are as wide as the window, 4215.
    void glosorControls_data()
    {
        addControlColumns();
        controlRow("cmdbygg", "QPushButton", {0, 0, 4215, 495}, QStringLiteral("Bygg glosor"));
        controlRow("cmdtest", "QPushButton", {0, 480, 4215, 495}, QStringLiteral("Testa glosor"));
        controlRow("Command1", "QPushButton", {0, 960, 4215, 495}, QStringLiteral("bye"));
    }
    // Runs once per control row with a fresh window each time, so a failure names the one control
    // that differs. The window check is simply repeated for every row.
    void glosorControls()
    {
        TestApp t;
        QWidget *w = t.show(QStringLiteral("glosor"));
        verifyWindow(w, "glosor", QStringLiteral("glosor"), 4215, 1455);
        verifyControlRow(w);
    }

    void glosorWindow()
    {
        TestApp t;
        QWidget *w = t.show(QStringLiteral("glosor"));
        QVERIFY(w->windowFlags() & Qt::FramelessWindowHint);
        // The type has to be compared for equality after masking. Qt::Tool is made of bits that
        // Popup and Dialog also use, so a plain bit test would accept those types too.
        QCOMPARE(w->windowFlags() & Qt::WindowType_Mask, Qt::Tool); // kept out of the task bar
        QCOMPARE(w->pos(), QPoint(ui::px(270), ui::px(1920)));
        QCOMPARE(ui::background(w), kBlack);
        QCOMPARE(ui::background(control<QWidget>(w, "cmdbygg")), QColor(0, 0x80, 0));
        QCOMPARE(ui::background(control<QWidget>(w, "Command1")), QColor(0xFF, 0, 0));
        // The tab order starts at cmdtest although cmdbygg stands above it on screen, and the
        // initial focus follows the tab order. Focus arrives through the event loop, hence the
        // waiting form of the compare.
        QCOMPARE(ui::tabOrder(w), QStringList({"cmdtest", "cmdbygg", "Command1"}));
        QTRY_COMPARE(QApplication::focusWidget(), control<QWidget>(w, "cmdtest"));
    }

    void glosorOpensAndCloses_data()
    {
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<QString>("opens"); // empty: none
        QTest::addRow("Bygg glosor") << QByteArray("cmdbygg") << u"glosbygg"_qs;
        QTest::addRow("Testa glosor") << QByteArray("cmdtest") << u"glostest"_qs;
        QTest::addRow("bye") << QByteArray("Command1") << QString();
    }
    // A click on any of the buttons closes the menu; two of them also open another window. The
    // test checks both the window that should appear and the absence of the one that should not.
    void glosorOpensAndCloses()
    {
        QFETCH(QByteArray, button);
        QFETCH(QString, opens);
        TestApp t;
        QWidget *w = t.show(QStringLiteral("glosor"));
        click(w, button.constData());
        // Waits while events are processed, so a close that completes only in the event loop
        // passes as well.
        QTRY_VERIFY(!t.windows.find(u"glosor"_qs));
        if (!opens.isEmpty())
            QVERIFY(t.windows.find(opens) && t.windows.find(opens)->isVisible());
        // Reads as "not open, or open because it was expected". For "bye" the expected name is
        // empty, so both lines demand that the window is absent; for "Bygg glosor" only glostest
        // must be absent.
        QVERIFY(!t.windows.find(u"glosbygg"_qs) || opens == u"glosbygg");
        QVERIFY(!t.windows.find(u"glostest"_qs) || opens == u"glostest");
    }

    // A trailing false marks a control that is hidden when the window opens. These are the same
    // seven controls that buildThenTest expects to appear once "ny" has accepted a name.
    void glosbyggControls_data()
    {
        addControlColumns();
        controlRow("listfiler", "QListWidget", {360, 1080, 1215, 3375}, QString());
        controlRow("txtnamn", "QLineEdit", {360, 4440, 1215, 285}, QStringLiteral("Text1"));
        controlRow("ny", "QPushButton", {1560, 4440, 1215, 255}, QStringLiteral("ny"));
        controlRow("Command2", "QPushButton", {1680, 1080, 1215, 255}, QStringLiteral("öppna"));
        controlRow("Command1", "QPushButton", {1680, 1440, 1215, 255}, QStringLiteral("ta bort"));
        controlRow("txtglosa", "QLineEdit", {120, 480, 1695, 285}, QStringLiteral("Text1"), false);
        controlRow("txtsvar", "QLineEdit", {1800, 480, 1695, 285}, QStringLiteral("Text2"), false);
        controlRow("add", "QPushButton", {3480, 480, 615, 255}, QStringLiteral("bygg"), false);
        controlRow("spara", "QPushButton", {3480, 720, 615, 255}, QStringLiteral("spara"), false);
        controlRow("listglosa", "QListWidget", {1800, 720, 1695, 4155}, QString(), false);
        controlRow("listsvar", "QListWidget", {120, 720, 1695, 4155}, QString(), false);
        controlRow("testaglosa", "QPushButton", {480, 5280, 1215, 375}, QStringLiteral("testa glosa"));
        controlRow("avsluta", "QPushButton", {3000, 5400, 735, 255}, QString());
        controlRow("tillbaka", "QPushButton", {3720, 5400, 735, 255}, QString(), false);
        controlRow("rubrik", "QLabel", {120, 0, 3975, 375}, QStringLiteral("Label1"));
        controlRow("info", "QLabel", {3600, 1080, 975, 735}, QStringLiteral("Label1"));
    }
    void glosbyggControls()
    {
        TestApp t;
        QWidget *w = t.show(QStringLiteral("glosbygg"));
        verifyWindow(w, "glosbygg", QStringLiteral("bygg glosor"), 4680, 6015);
        verifyControlRow(w);
    }

    void glosbyggWindow()
    {
        TestApp t;
        // The catalogue is a count with a space on either side, then one name per line, with CRLF
        // endings. The name 007 must come back with its zeros, unlike words and answers, which
        // okWithNothingSelectedOpensTheEmptyName shows being read as 7.
        t.write(u"glos/filer.kvr"_qs, " 2 \r\nengelska\r\n007\r\n");
        QWidget *w = t.show(QStringLiteral("glosbygg"));
        QCOMPARE(rows(w, "listfiler"), QStringList({"engelska", "007"}));
        // The order includes controls that are still hidden, such as txtglosa. That is why the
        // focus starts at listfiler and not at the first name here.
        QCOMPARE(ui::tabOrder(w), QStringList({"txtglosa", "txtsvar", "add", "spara", "listglosa", "listsvar",
                                               "tillbaka", "listfiler", "txtnamn", "ny", "Command1",
                                               "Command2", "testaglosa", "avsluta"}));
        QTRY_COMPARE(QApplication::focusWidget(), control<QWidget>(w, "listfiler"));
        QCOMPARE(ui::background(control<QWidget>(w, "avsluta")), QColor(0xFF, 0, 0));
        QCOMPARE(ui::background(control<QWidget>(w, "tillbaka")), kDarkRed);

        // The book in the top-left corner, under the controls.
        const QImage book = vocab::bookPicture().toImage();
        // The transparent corner shows that the picture keeps its alpha channel. One opaque point
        // is then looked up in a rendering of the whole window, and a point elsewhere must have
        // another colour, or the match would prove nothing.
        QCOMPARE(book.size(), QSize(16, 16));
        QCOMPARE(book.pixelColor(0, 15).alpha(), 0);
        const QImage shown = w->grab().toImage();
        QCOMPARE(shown.pixelColor(4, 8), book.pixelColor(4, 8));
        QVERIFY(book.pixelColor(4, 8) != shown.pixelColor(40, 300));

        // With no list chosen, the three buttons for a chosen list only say "fel".
        for (const char *name : {"Command1", "Command2", "testaglosa"}) {
            // Clearing first makes sure that the "fel" seen below comes from this click and not
            // from the previous button.
            control<QLabel>(w, "info")->clear();
            click(w, name);
            QCOMPARE(caption(w, "info"), u"fel"_qs);
        }
        click(w, "avsluta");
        QTRY_VERIFY(!t.windows.find(u"glosbygg"_qs));
    }

    // Choosing a list and answering share the same area, so one set is hidden while the other
    // shows: listfiler starts at y 840 while txtsvar covers 720 to 1005. The exception is
    // forrasvar, which is visible from the start. Captions such as "10" and "/ 99" are replaced
    // when a quiz starts, but "Text1" and "Glosor" stay until an answer is given.
    void glostestControls_data()
    {
        addControlColumns();
        controlRow("listfiler", "QListWidget", {600, 840, 1335, 1815}, QString());
        controlRow("oppna", "QPushButton", {2160, 2040, 375, 375}, QStringLiteral("ok"));
        controlRow("avsluta", "QPushButton", {0, 3600, 495, 375}, QStringLiteral("Bye"));
        controlRow("avbryt", "QPushButton", {480, 3600, 495, 375}, QStringLiteral("Byt"), false);
        controlRow("labglosa", "QLabel", {480, 360, 2775, 255}, QStringLiteral("Label1"), false);
        controlRow("txtsvar", "QLineEdit", {480, 720, 2055, 285}, QStringLiteral("Text1"), false);
        controlRow("ratta", "QPushButton", {2520, 720, 375, 255}, QStringLiteral("ok"), false);
        controlRow("info", "QLabel", {480, 1080, 1695, 735}, QStringLiteral("Glosor"), false);
        controlRow("Label3", "QLabel", {1680, 1080, 1215, 255}, QStringLiteral("föregående"), false);
        controlRow("forrasvar", "QLabel", {3720, 1200, 2535, 255}, QString());
        controlRow("Label1", "QLabel", {600, 2040, 1695, 255}, QStringLiteral("antal rätt:"), false);
        controlRow("labraknare", "QLabel", {2040, 2040, 375, 255}, QStringLiteral("10"), false);
        controlRow("labantalglosor", "QLabel", {2520, 2040, 1695, 255}, QStringLiteral("/ 99"), false);
        controlRow("Label2", "QLabel", {600, 2280, 1695, 255}, QStringLiteral("antal fel:"), false);
        controlRow("labfel", "QLabel", {2040, 2280, 495, 255}, QStringLiteral("10"), false);
    }
    void glostestControls()
    {
        TestApp t;
        QWidget *w = t.show(QStringLiteral("glostest"));
        verifyWindow(w, "glostest", QStringLiteral("glostest"), 5040, 3975);
        verifyControlRow(w);
    }

    // Colours are read without starting a quiz, so they must already be set on controls that are
    // hidden at this point, such as labglosa and labfel.
    void glostestWindow()
    {
        TestApp t;
        QWidget *w = t.show(QStringLiteral("glostest"));
        QCOMPARE(ui::tabOrder(w),
                 QStringList({"listfiler", "oppna", "txtsvar", "ratta", "avbryt", "avsluta"}));
        QTRY_COMPARE(QApplication::focusWidget(), control<QWidget>(w, "listfiler"));
        QCOMPARE(ui::background(w), kBlack);
        for (const char *name : {"info", "labglosa", "Label1", "labfel", "forrasvar"}) {
            QCOMPARE(ui::background(control<QWidget>(w, name)), kBlack);
            QCOMPARE(ui::textColour(control<QWidget>(w, name)), kWhite);
        }
        QCOMPARE(ui::background(control<QWidget>(w, "oppna")), QColor(0xFF, 0xFF, 0));
        QCOMPARE(ui::background(control<QWidget>(w, "avbryt")), QColor(0xC0, 0xFF, 0xC0));
        click(w, "avsluta");
        QTRY_VERIFY(!t.windows.find(u"glostest"_qs));
    }

    // A list built in the builder, then tested: wrong and right answers with Enter until done.
    void buildThenTest()
    {
        TestApp t;
        QWidget *b = t.show(QStringLiteral("glosbygg"));
        enter(b, "txtnamn", u"engelska"_qs);
        click(b, "ny");
        for (const char *name : {"listglosa", "listsvar", "txtglosa", "spara", "txtsvar", "add", "tillbaka"})
            QVERIFY2(visible(b, name), name);
        // An accepted name leaves info empty; a refused one would leave a message there.
        QCOMPARE(caption(b, "info"), QString());
        const std::pair<QString, QString> pairs[] = {{u"hund"_qs, u"dog"_qs}, {u"katt"_qs, u"cat"_qs}};
        for (const auto &[word, ans] : pairs) {
            enter(b, "txtglosa", word);
            enter(b, "txtsvar", ans);
            click(b, "add");
            // A successful add empties both boxes. A refused add keeps the text, as
            // builderRefusals checks.
            QCOMPARE(caption(b, "txtglosa"), QString());
            QCOMPARE(caption(b, "txtsvar"), QString());
        }
        QCOMPARE(rows(b, "listglosa"), QStringList({"hund", "katt"}));
        QCOMPARE(rows(b, "listsvar"), QStringList({"dog", "cat"}));
        click(b, "spara");
        QCOMPARE(caption(b, "info"), u"sparade: engelska"_qs);
        // Saving hides its own button, and the next accepted "ny" shows it again. Focus moves to
        // the word box.
        QVERIFY(!visible(b, "spara"));
        QCOMPARE(b->focusWidget(), control<QWidget>(b, "txtglosa"));
        QCOMPARE(rows(b, "listfiler"), QStringList()); // shows the names as loaded
        // Words and answers are paired only by their line: hund on the first line here belongs to
        // dog on the first line of the file with 2 after the name. Both files must therefore keep
        // the same count and order. The catalogue gets the plain name once.
        QCOMPARE(t.read(u"glos/engelska.kovra"_qs), QByteArray(" 2 \r\nhund\r\nkatt\r\n"));
        QCOMPARE(t.read(u"glos/engelska2.kovra"_qs), QByteArray(" 2 \r\ndog\r\ncat\r\n"));
        QCOMPARE(t.read(u"glos/filer.kvr"_qs), QByteArray(" 1 \r\nengelska\r\n"));
        b->close();

        // hund; hund again after the wrong answer; then hund (answered right, drawn again) and
        // katt; katt again after the next wrong answer.
        for (double r : {0.0, 0.0, 0.0, 0.5, 0.5})
            t.random.push(r);
        // The values must be queued before "ok" draws the first word. With two words, 0.0 picks
        // the first and 0.5 picks the second (0.5 * 2 = 1). The five values are spent as one on
        // opening, one after the first wrong answer, two after the right one, since hund is
        // already done, and one after the empty answer.
        QWidget *w = t.show(QStringLiteral("glostest"));
        QCOMPARE(rows(w, "listfiler"), QStringList({"engelska"}));
        choose(w, u"engelska"_qs);
        click(w, "oppna");
        QVERIFY(!visible(w, "listfiler"));
        QVERIFY(!visible(w, "oppna"));
        for (const char *name : {"txtsvar", "ratta", "labraknare", "labglosa", "Label1", "Label2", "Label3",
                                 "labantalglosor", "info", "labfel", "forrasvar", "avbryt"})
            QVERIFY2(visible(w, name), name);
        QCOMPARE(caption(w, "labraknare"), u"0"_qs);
        QCOMPARE(caption(w, "labfel"), u"0"_qs);
        QCOMPARE(caption(w, "labantalglosor"), u"/  2"_qs);
        QCOMPARE(caption(w, "txtsvar"), u"Text1"_qs);
        QCOMPARE(caption(w, "info"), u"Glosor"_qs);
        QCOMPARE(caption(w, "labglosa"), u"hund"_qs);
        QCOMPARE(w->focusWidget(), control<QWidget>(w, "txtsvar"));

        // The comparison is case-sensitive: "Dog" does not match "dog". A wrong answer raises
        // labfel, shows the correct answer in forrasvar, empties the box and draws again from the
        // words not yet answered right.
        answer(w, u"Dog"_qs);
        QCOMPARE(caption(w, "info"), u"fel"_qs);
        QCOMPARE(ui::textColour(control<QWidget>(w, "info")), kDarkRed);
        QCOMPARE(caption(w, "labfel"), u"1"_qs);
        QCOMPARE(caption(w, "forrasvar"), u"dog"_qs);
        QCOMPARE(caption(w, "txtsvar"), QString());
        QCOMPARE(caption(w, "labglosa"), u"hund"_qs);

        answer(w, u"dog"_qs);
        QCOMPARE(caption(w, "info"), u"rätt"_qs);
        QCOMPARE(ui::textColour(control<QWidget>(w, "info")), kDarkGreen);
        QCOMPARE(caption(w, "labraknare"), u"1"_qs);
        QCOMPARE(caption(w, "labglosa"), u"katt"_qs);
        click(w, "ratta"); // the ok button judges the empty box: wrong
        QCOMPARE(caption(w, "labfel"), u"2"_qs);
        QCOMPARE(caption(w, "labglosa"), u"katt"_qs);
        // The last right answer leaves no word to ask, so no value may be needed after this point
        // in the round.
        QCOMPARE(t.random.left(), 0);
        answer(w, u"cat"_qs);
        QCOMPARE(caption(w, "info"), u"Alla glosor klara"_qs);
        QCOMPARE(caption(w, "labraknare"), u"2"_qs);
        QCOMPARE(caption(w, "labfel"), u"2"_qs);
        QCOMPARE(caption(w, "forrasvar"), u"cat"_qs);
        QVERIFY(!visible(w, "ratta"));

        // Over: Enter is ignored.
        answer(w, u"cat"_qs);
        // The unchanged error count and the text still standing in the box show that the answer
        // was not judged; a judged wrong answer would have emptied the box.
        QCOMPARE(caption(w, "info"), u"Alla glosor klara"_qs);
        QCOMPARE(caption(w, "labfel"), u"2"_qs);
        QCOMPARE(caption(w, "txtsvar"), u"cat"_qs);

        // "Byt" goes back to the choice; "ok" starts the test again, the counters afresh.
        click(w, "avbryt");
        QVERIFY(visible(w, "listfiler") && visible(w, "oppna"));
        // The previous answer, forrasvar, is hidden here too, although it is visible when the
        // window first opens.
        for (const char *name : {"txtsvar", "info", "forrasvar", "avbryt", "labfel"})
            QVERIFY2(!visible(w, name), name);
        click(w, "oppna"); // still selected
        // Only the counters and the ok button are reset on a restart. The word shown is not
        // compared, because the queued random values are used up and the draw is no longer fixed.
        QCOMPARE(caption(w, "labfel"), u"0"_qs);
        QCOMPARE(caption(w, "labraknare"), u"0"_qs);
        QCOMPARE(caption(w, "info"), u"Alla glosor klara"_qs); // until the next answer
        QCOMPARE(ui::textColour(control<QWidget>(w, "info")), kDarkGreen);
        QCOMPARE(caption(w, "forrasvar"), u"cat"_qs);
        QVERIFY(visible(w, "ratta"));
    }

    // Covers names and pairs that the builder must turn down. Only the catalogue is written, with
    // no word files, so hund is refused on the strength of the catalogue entry. hund2 would share
    // a file name with the answers of hund, a/b contains a path separator, and CON is a reserved
    // device name on Windows.
    void builderRefusals()
    {
        TestApp t;
        t.write(u"glos/filer.kvr"_qs, " 1 \r\nhund\r\n");
        QWidget *b = t.show(QStringLiteral("glosbygg"));
        for (const QString &name : {u"hund"_qs, u"hund2"_qs, u"a/b"_qs, u"CON"_qs}) {
            enter(b, "txtnamn", name);
            click(b, "ny");
            QCOMPARE(caption(b, "info"), u"välj annat namn"_qs);
            QVERIFY(!visible(b, "txtglosa"));
        }
        // Differs from the catalogued hund only in case and is accepted, so names are compared
        // case-sensitively.
        enter(b, "txtnamn", u"Hund"_qs);
        click(b, "ny");
        QVERIFY(visible(b, "txtglosa"));
        QCOMPARE(caption(b, "info"), QString());

        // Right after "ny" the boxes still hold their initial texts.
        click(b, "add");
        QCOMPARE(rows(b, "listglosa"), QStringList({"Text1"}));
        QCOMPARE(rows(b, "listsvar"), QStringList({"Text2"}));

        enter(b, "txtglosa", u"ord"_qs);
        // The files store one byte per character, for example F6 for ö, and these characters have
        // no place in such an encoding. The pair is refused when added, not at the later save, and
        // the boxes keep the text so that it can be corrected.
        enter(b, "txtsvar", u"日本"_qs);
        click(b, "add");
        QCOMPARE(caption(b, "info"), u"kan inte sparas"_qs);
        QCOMPARE(caption(b, "txtglosa"), u"ord"_qs);
        QCOMPARE(caption(b, "txtsvar"), u"日本"_qs);
        QCOMPARE(rows(b, "listglosa").size(), 1);

        // Text1 is already the first row, so these 99 additions bring the list to its limit of
        // 100. The first pass also overwrites the refused pair left in the boxes.
        for (int i = 2; i <= 100; ++i) {
            enter(b, "txtglosa", QString::number(i));
            enter(b, "txtsvar", u"svar"_qs);
            click(b, "add");
        }
        QCOMPARE(caption(b, "info"), QString()); // the refusal no longer stands
        // The 101st word is refused without touching the list or the word box, and the full list
        // can still be saved.
        enter(b, "txtglosa", u"101"_qs);
        click(b, "add");
        QCOMPARE(caption(b, "info"), u"full"_qs);
        QCOMPARE(caption(b, "txtglosa"), u"101"_qs);
        QCOMPARE(rows(b, "listglosa").size(), 100);
        click(b, "spara");
        QCOMPARE(caption(b, "info"), u"sparade: Hund"_qs);
        // The second line is 2, not ord, so the refused pair left no trace in the file.
        QVERIFY(t.read(u"glos/Hund.kovra"_qs).startsWith(" 100 \r\nText1\r\n2\r\n"));
    }

    void builderSecondListAndFailedSave()
    {
        TestApp t;
        QWidget *b = t.show(QStringLiteral("glosbygg"));
        enter(b, "txtnamn", u"första"_qs);
        click(b, "ny");
        enter(b, "txtglosa", u"ett"_qs);
        enter(b, "txtsvar", u"one"_qs);
        click(b, "add");
        {
            // The fault hits the answers file, the second of the pair, to show that a save is all
            // or nothing: no words file remains and the catalogue still counts 0. The block ends
            // the fault's lifetime before the second attempt.
            WriteFault fault(t.path(u"glos/första2.kovra"_qs));
            click(b, "spara");
        }
        QCOMPARE(caption(b, "info"), u"fel"_qs);
        // The save button stays after a failure, so the same list can be saved again without
        // retyping.
        QVERIFY(visible(b, "spara"));
        QVERIFY(!QFile::exists(t.path(u"glos/första.kovra"_qs)));
        QCOMPARE(t.read(u"glos/filer.kvr"_qs), QByteArray(" 0 \r\n"));
        click(b, "spara");
        QCOMPARE(caption(b, "info"), u"sparade: första"_qs);

        // A second list starts empty and is registered under its own name.
        enter(b, "txtnamn", u"första"_qs);
        click(b, "ny");
        // The name is taken as soon as the save has registered it, even though listfiler still
        // shows the names loaded at opening. The refusal leaves the current rows alone; only an
        // accepted name empties them.
        QCOMPARE(caption(b, "info"), u"välj annat namn"_qs);
        QCOMPARE(rows(b, "listglosa"), QStringList({"ett"}));
        enter(b, "txtnamn", u"andra"_qs);
        click(b, "ny");
        QCOMPARE(rows(b, "listglosa"), QStringList());
        QCOMPARE(rows(b, "listsvar"), QStringList());
        QVERIFY(visible(b, "spara"));
        QCOMPARE(caption(b, "info"), QString());
        click(b, "spara");
        QCOMPARE(caption(b, "info"), u"sparade: andra"_qs);
        // A list without words can be saved and gets a file with the count 0.
        QCOMPARE(t.read(u"glos/andra.kovra"_qs), QByteArray(" 0 \r\n"));
        // The name is stored with the single byte F6 for ö. The escape ends there because the next
        // letter, r, is not a hexadecimal digit.
        QCOMPARE(t.read(u"glos/filer.kvr"_qs), QByteArray(" 2 \r\nf\xF6rsta\r\nandra\r\n"));
        QCOMPARE(t.read(u"glos/f\u00F6rsta.kovra"_qs), QByteArray(" 1 \r\nett\r\n"));
    }

    void damagedCatalogueInBothWindows()
    {
        TestApp t;
        // The count promises three names but only one follows. Neither window may show the partial
        // list, and neither may write the file, since that would replace what can still be
        // recovered from it.
        const QByteArray damaged = " 3 \r\nett\r\n";
        t.write(u"glos/filer.kvr"_qs, damaged);
        QWidget *b = t.show(QStringLiteral("glosbygg"));
        QCOMPARE(caption(b, "info"), u"fel i filen"_qs);
        QCOMPARE(rows(b, "listfiler"), QStringList());
        // The name itself would be acceptable; the unreadable catalogue alone blocks the new list,
        // and the message stays.
        enter(b, "txtnamn", u"ny"_qs);
        click(b, "ny");
        QCOMPARE(caption(b, "info"), u"fel i filen"_qs);
        QVERIFY(!visible(b, "txtglosa"));
        QCOMPARE(t.read(u"glos/filer.kvr"_qs), damaged);

        QWidget *w = t.show(QStringLiteral("glostest"));
        QVERIFY(visible(w, "info"));
        QCOMPARE(caption(w, "info"), u"fel i filen"_qs);
        QCOMPARE(rows(w, "listfiler"), QStringList());
        click(w, "oppna");
        QCOMPARE(caption(w, "info"), u"fel"_qs);
        QVERIFY(visible(w, "listfiler"));
        // The message stands beside the list, not over it.
        QVERIFY(!control<QWidget>(w, "info")->geometry().intersects(
            control<QWidget>(w, "listfiler")->geometry()));
        QCOMPARE(t.read(u"glos/filer.kvr"_qs), damaged);
    }

    // Three catalogued lists fail or end in different ways: saknas has no files, kort promises two
    // answers but holds one, and tom is valid but empty.
    void testWindowListProblems()
    {
        TestApp t;
        t.write(u"glos/filer.kvr"_qs, " 3 \r\nsaknas\r\nkort\r\ntom\r\n");
        t.write(u"glos/kort.kovra"_qs, " 2 \r\na\r\nb\r\n");
        t.write(u"glos/kort2.kovra"_qs, " 2 \r\nx\r\n");
        t.write(u"glos/tom.kovra"_qs, " 0 \r\n");
        t.write(u"glos/tom2.kovra"_qs, " 0 \r\n");
        QWidget *w = t.show(QStringLiteral("glostest"));

        click(w, "oppna"); // nothing selected, no list with the empty name
        QCOMPARE(caption(w, "info"), u"fel"_qs);
        QVERIFY(visible(w, "info"));
        for (const QString &name : {u"saknas"_qs, u"kort"_qs}) {
            choose(w, name);
            click(w, "oppna");
            QCOMPARE(caption(w, "info"), u"fel i filen"_qs);
            // The choice stays on screen after a failure, which the next pass of this loop depends
            // on.
            QVERIFY(visible(w, "listfiler"));
            QVERIFY(!visible(w, "txtsvar"));
        }

        // A list with no words is over at once; the message gives way to the earlier caption.
        choose(w, u"tom"_qs);
        click(w, "oppna");
        QCOMPARE(caption(w, "info"), u"Alla glosor klara"_qs);
        // Once the list is hidden, info returns to the position in the control table.
        QCOMPARE(control<QWidget>(w, "info")->geometry().topLeft(), QPoint(ui::px(480), ui::px(1080)));
        // ... and back under "föregående", which it overlaps.
        QVERIFY(w->children().indexOf(control<QWidget>(w, "info")) <
                w->children().indexOf(control<QWidget>(w, "Label3")));
        // No word was drawn, so the initial caption remains.
        QCOMPARE(caption(w, "labglosa"), u"Label1"_qs);
        QCOMPARE(caption(w, "labantalglosor"), u"/  0"_qs);
        QVERIFY(!visible(w, "ratta"));
    }

    void okWithNothingSelectedOpensTheEmptyName()
    {
        TestApp t;
        t.write(u"glos/filer.kvr"_qs, " 2 \r\nannan\r\n\r\n");
        // The second catalogue entry is a blank line, so its files are named by the suffixes
        // alone: .kovra for the words and 2.kovra for the answers. With nothing selected, "ok"
        // looks up that name and finds it, whereas in testWindowListProblems it is not listed and
        // gives "fel".
        t.write(u"glos/.kovra"_qs, " 1 \r\n007\r\n");
        t.write(u"glos/2.kovra"_qs, " 1 \r\n007\r\n");
        QWidget *w = t.show(QStringLiteral("glostest"));
        QCOMPARE(rows(w, "listfiler"), QStringList({"annan", ""}));
        click(w, "oppna");
        // The stored 007 is read as a number and shown as 7, and the answers get the same
        // treatment. What the user types is compared as text, so 007 is wrong and 7 is right.
        QCOMPARE(caption(w, "labglosa"), u"7"_qs);
        answer(w, u"007"_qs);
        QCOMPARE(caption(w, "info"), u"fel"_qs);
        QCOMPARE(caption(w, "forrasvar"), u"7"_qs);
        answer(w, u"7"_qs);
        QCOMPARE(caption(w, "info"), u"Alla glosor klara"_qs);
        QCOMPARE(caption(w, "labraknare"), u"1"_qs);
    }
};

// Supplies a main function that creates the QApplication used by initTestCase. The moc file has to
// be included after the class, because a Q_OBJECT class declared in a .cpp file gets its
// meta-object code that way.
QTEST_MAIN(TestVocabWindows)
#include "tst_vocab_windows.moc"
