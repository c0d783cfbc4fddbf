// The builder's work on saved lists: opening one, changing and deleting its pairs, removing a
// list, going back and testing, and the questions asked before unsaved pairs or a list are let go.
// The questions are answered from a script; the real message boxes are tried at the end.

#include "app/desktop.h"
#include "core/size_bounds.h"
#include "test_app.h"
#include "ui/accessibility.h"
#include "vocab/builder_questions.h"
#include "vocab/glosbygg_window.h"
#include "write_fault.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using Unsaved = vocab::BuilderQuestions::Unsaved;
// Lets saveQuestion carry an Unsaved value in a data column and fetch it again. The macro
// specialises a Qt template, so it has to stand outside the anonymous namespace below.
Q_DECLARE_METATYPE(Unsaved)

namespace {

// What the scripted questions answer and what they were asked.
struct Script
{
    QList<Unsaved> saveAnswers; // none left: "Avbryt"
    QList<bool> removeAnswers;  // none left: "Nej"
    // Both kinds of question are recorded here in the order they were put, so an empty list shows
    // that neither was asked.
    QStringList asked;
};

// The window takes ownership of this object, so the answers and the record live in a Script
// outside it. That way a test can set answers and read the questions while the window is open.
class ScriptedQuestions : public vocab::BuilderQuestions
{
public:
    explicit ScriptedQuestions(Script *script) : m_script(script) {}
    Unsaved askToSave(QWidget *, const QString &question) override
    {
        m_script->asked << question;
        // Answers are used up from the front: with {Save}, the first question gets Save and a
        // second one gets Cancel. An unplanned question therefore neither saves nor discards
        // anything.
        return m_script->saveAnswers.isEmpty() ? Unsaved::Cancel : m_script->saveAnswers.takeFirst();
    }
    bool askToRemove(QWidget *, const QString &question) override
    {
        m_script->asked << question;
        // The emptiness check comes first because takeFirst() must not be called on an empty list.
        return !m_script->removeAnswers.isEmpty() && m_script->removeAnswers.takeFirst();
    }

private:
    Script *m_script;
};

// A data folder with the lists "frukt" (two pairs) and "djur" (one), and the builder built with
// the scripted questions.
struct Fixture
{
    // Writes the files first and registers how the window is made; the window itself comes with
    // show(). A test can thus replace files between building the fixture and calling show(), and
    // the window starts from the replaced ones.
    Fixture()
    {
        // The catalogue is a count between two spaces, then one name to a line, each line ended by
        // CR LF. A name N stands for two files: N.kovra with the words and N2.kovra with the
        // answers, matched entry by entry.
        t.write(u"glos/filer.kvr"_qs, " 2 \r\nfrukt\r\ndjur\r\n");
        t.write(u"glos/frukt.kovra"_qs, kFruitWords);
        t.write(u"glos/frukt2.kovra"_qs, kFruitAnswers);
        t.write(u"glos/djur.kovra"_qs, " 1 \r\nhund\r\n");
        t.write(u"glos/djur2.kovra"_qs, " 1 \r\ndog\r\n");
        t.windows.add(u"glosbygg"_qs, [this] {
            return new vocab::GlosbyggWindow(t.context, std::make_unique<ScriptedQuestions>(&script));
        });
    }
    QWidget *show() { return t.show(u"glosbygg"_qs); }

    // Kept as raw bytes so that tests can compare whole files exactly. A hex escape takes in every
    // hex digit that follows it; the "p" and "r" after \xE4 are not hex digits, so the escapes end
    // where they should.
    static inline const QByteArray kFruitWords = " 2 \r\n\xE4pple\r\np\xE4ron\r\n"; // Windows-1252
    static inline const QByteArray kFruitAnswers = " 2 \r\napple\r\npear\r\n";
    TestApp t;
    Script script;
};

bool visible(QWidget *w, const char *name)
{
    // isVisible() is false for a child of a hidden window as well, so these checks mean something
    // only after the window is shown.
    return control<QWidget>(w, name)->isVisible();
}

// Clicks the row of that text with the mouse.
void clickRow(QWidget *w, const char *list, const QString &text)
{
    auto *box = control<QListWidget>(w, list);
    // The first row with this text is taken. Where a catalogue holds the same name twice, a test
    // has to click by row number, as removes() does.
    const auto found = box->findItems(text, Qt::MatchExactly);
    // A failure here returns from this helper only. It is recorded against the test, but the
    // calling test function carries on with its next line.
    QVERIFY2(!found.isEmpty(), qPrintable(text));
    // A row scrolled out of view has its rectangle outside the viewport, and a click there would
    // miss it. This matters for "ord100" in a list of 100 rows.
    box->scrollToItem(found.first());
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->visualItemRect(found.first()).center());
}

// Reads the selection, not the current row. The two can differ in a list widget, and
// theChosenRow() depends on that difference.
QStringList chosen(QWidget *w, const char *list)
{
    QStringList texts;
    for (const QListWidgetItem *item : control<QListWidget>(w, list)->selectedItems())
        texts << item->text();
    return texts;
}

// Opens "frukt" with a click on its row and on "öppna".
void openFruit(QWidget *w)
{
    clickRow(w, "listfiler", u"frukt"_qs);
    click(w, "Command2");
    // txtglosa shows in the editing stage and not in the name stage, so its visibility tells
    // whether the list was opened.
    QVERIFY(visible(w, "txtglosa"));
}

// Appends only while no pair is chosen; with a chosen pair the same click replaces it. Callers
// that want a new row must have ended the choice first.
void addPair(QWidget *w, const QString &word, const QString &answer)
{
    enter(w, "txtglosa", word);
    enter(w, "txtsvar", answer);
    click(w, "add");
}

// These two tables hold the controls that belong to one stage alone. txtnamn, ny and testaglosa
// are used in both stages, and spara follows the unsaved pairs, so none of them is listed here.
const char *const kNameStage[] = {"listfiler", "Command2", "Command1"};
const char *const kEditingStage[] = {"listglosa", "listsvar", "txtglosa", "txtsvar", "add", "tillbaka"};

void verifyNameStage(QWidget *w)
{
    for (const char *name : kNameStage)
        QVERIFY2(visible(w, name), name);
    for (const char *name : kEditingStage)
        QVERIFY2(!visible(w, name), name);
    // There is nothing to save in the name stage, so spara is hidden whatever was done before.
    QVERIFY(!visible(w, "spara"));
}

// Leaves spara out on purpose: it is hidden just after opening and shown once a pair has changed,
// so the tests that care check it themselves.
void verifyEditingStage(QWidget *w)
{
    for (const char *name : kNameStage)
        QVERIFY2(!visible(w, name), name);
    for (const char *name : kEditingStage)
        QVERIFY2(visible(w, name), name);
    for (const char *name : {"txtnamn", "ny", "testaglosa", "avsluta"})
        QVERIFY2(visible(w, name), name);
}

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name and "_data". Except in
// messageBoxes, every run builds its own Fixture, so files, windows and scripted answers do not
// carry over from one run to the next.
class TestGlosbyggLists : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One continuous session in which each step starts from the rows the step before left. The
    // words go from äpple, päron to äpple, plommon, then äpple, plommon, banan, and end as
    // plommon, banan, which is what the saved file must hold.
    void opensChangesAndSaves()
    {
        Fixture f;
        QWidget *w = f.show();
        // Connected after the window is shown and before the list is opened, so the one
        // announcement counted is the one for opening. Argument 1 of the signal is the spoken
        // text.
        QSignalSpy spoken(&ui::Announcements::instance(), &ui::Announcements::announced);
        openFruit(w);
        QCOMPARE(spoken.size(), 1);
        QCOMPARE(spoken.first().at(1).toString(), u"öppnade: frukt"_qs);
        verifyEditingStage(w);
        QVERIFY(!visible(w, "spara")); // nothing changed yet
        QCOMPARE(caption(w, "info"), u"öppnade: frukt"_qs);
        QCOMPARE(rows(w, "listglosa"), QStringList({"äpple", "päron"}));
        QCOMPARE(rows(w, "listsvar"), QStringList({"apple", "pear"}));
        auto *glosa = control<QLineEdit>(w, "txtglosa");
        QCOMPARE(w->focusWidget(), glosa);
        // The text is selected, so the first typed character replaces it.
        QCOMPARE(glosa->selectedText(), u"Text1"_qs);

        // A click in either list chooses the pair in both and puts it in the boxes.
        clickRow(w, "listsvar", u"pear"_qs);
        QCOMPARE(chosen(w, "listglosa"), QStringList({"päron"}));
        QCOMPARE(chosen(w, "listsvar"), QStringList({"pear"}));
        QCOMPARE(caption(w, "txtglosa"), u"päron"_qs);
        QCOMPARE(caption(w, "txtsvar"), u"pear"_qs);
        // Typing keeps the choice; "bygg" replaces the pair in place.
        enter(w, "txtglosa", u"plommon"_qs);
        QCOMPARE(chosen(w, "listglosa"), QStringList({"päron"}));
        enter(w, "txtsvar", u"plum"_qs);
        click(w, "add");
        QCOMPARE(rows(w, "listglosa"), QStringList({"äpple", "plommon"}));
        QCOMPARE(rows(w, "listsvar"), QStringList({"apple", "plum"}));
        // A replacement ends the choice in both lists, empties the boxes and puts the focus back
        // on the word. Were the choice kept, the next "bygg" would overwrite "plommon" instead of
        // adding "banan".
        QCOMPARE(chosen(w, "listglosa"), QStringList());
        QCOMPARE(chosen(w, "listsvar"), QStringList());
        QCOMPARE(caption(w, "txtglosa"), QString());
        QCOMPARE(caption(w, "txtsvar"), QString());
        QCOMPARE(w->focusWidget(), glosa);
        QVERIFY(visible(w, "spara"));

        // With no row chosen, "bygg" appends.
        addPair(w, u"banan"_qs, u"banana"_qs);
        QCOMPARE(rows(w, "listglosa"), QStringList({"äpple", "plommon", "banan"}));

        // An arrow key chooses as a click does; Delete removes the pair, the focus stays.
        auto *list = control<QListWidget>(w, "listglosa");
        list->setFocus();
        // NoUpdate moves the current row without selecting it. The Up key then starts from row 1
        // and lands on row 0, "äpple", so the choice checked next comes from the key and not from
        // this call.
        list->setCurrentRow(1, QItemSelectionModel::NoUpdate);
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(chosen(w, "listsvar"), QStringList({"apple"}));
        QCOMPARE(caption(w, "txtsvar"), u"apple"_qs);
        // Enter in a list does nothing.
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(rows(w, "listglosa").size(), 3);
        QTest::keyClick(list, Qt::Key_Delete);
        // Words and answers are matched by position, so the row has to leave both lists together
        // although only listglosa received the key.
        QCOMPARE(rows(w, "listglosa"), QStringList({"plommon", "banan"}));
        QCOMPARE(rows(w, "listsvar"), QStringList({"plum", "banana"}));
        QCOMPARE(chosen(w, "listglosa"), QStringList());
        QCOMPARE(chosen(w, "listsvar"), QStringList());
        QCOMPARE(w->focusWidget(), list);
        // Delete with no row chosen does nothing.
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(rows(w, "listglosa").size(), 2);

        click(w, "spara");
        QCOMPARE(caption(w, "info"), u"sparade: frukt"_qs);
        QCOMPARE(f.t.read(u"glos/frukt.kovra"_qs), QByteArray(" 2 \r\nplommon\r\nbanan\r\n"));
        QCOMPARE(f.t.read(u"glos/frukt2.kovra"_qs), QByteArray(" 2 \r\nplum\r\nbanana\r\n"));
        // "frukt" was in the catalogue already, so saving it again must not add a second entry or
        // change the order.
        QCOMPARE(f.t.read(u"glos/filer.kvr"_qs), QByteArray(" 2 \r\nfrukt\r\ndjur\r\n"));
        QVERIFY(f.script.asked.isEmpty());
    }

    void aChoiceEnds_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addRow("a click below the rows") << u"click below"_qs;
        QTest::addRow("spara") << u"spara"_qs;
        QTest::addRow("ny") << u"ny"_qs;
    }
    void aChoiceEnds()
    {
        QFETCH(QString, how);
        Fixture f;
        QWidget *w = f.show();
        openFruit(w);
        clickRow(w, "listglosa", u"äpple"_qs);
        QCOMPARE(chosen(w, "listsvar"), QStringList({"apple"}));
        if (how == u"click below") {
            auto *list = control<QListWidget>(w, "listsvar");
            // Five pixels above the bottom edge, the point lies below the two rows and so on no
            // item. The click goes to listsvar while the choice was made in listglosa, which shows
            // that either list ends the choice in both.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(10, list->viewport()->height() - 5));
        } else if (how == u"spara") {
            click(w, "spara");
        } else {
            enter(w, "txtnamn", u"ny lista"_qs);
            click(w, "ny");
        }
        QCOMPARE(chosen(w, "listglosa"), QStringList());
        QCOMPARE(chosen(w, "listsvar"), QStringList());
        // "bygg" now appends instead of replacing.
        addPair(w, u"kiwi"_qs, u"kiwi"_qs);
        QCOMPARE(rows(w, "listglosa").last(), u"kiwi"_qs);
        // "ny" starts from an empty list, so "kiwi" is its only row. In the other two cases it
        // follows the two fruit pairs, which gives 3.
        QVERIFY(rows(w, "listglosa").size() == (how == u"ny" ? 1 : 3));
    }

    // A replacement is never "full"; a text no file can carry keeps the row and the boxes.
    void replacingInAFullList()
    {
        Fixture f;
        // 100 pairs is the most a list may hold: this one opens, while the 101 entries in
        // listsThatAreNotOpened() give "full".
        QByteArray words = " 100 \r\n", answers = " 100 \r\n";
        for (int i = 1; i <= 100; ++i) {
            words += "ord" + QByteArray::number(i) + "\r\n";
            answers += "svar" + QByteArray::number(i) + "\r\n";
        }
        f.t.write(u"glos/frukt.kovra"_qs, words);
        f.t.write(u"glos/frukt2.kovra"_qs, answers);
        QWidget *w = f.show();
        openFruit(w);
        clickRow(w, "listglosa", u"ord100"_qs);
        // The other list scrolls to the chosen pair too.
        auto *svar = control<QListWidget>(w, "listsvar");
        // Rows count from 0, so item 99 is the partner of "ord100". The whole rectangle has to lie
        // inside the viewport, not just a part of it.
        QVERIFY(svar->viewport()->rect().contains(svar->visualItemRect(svar->item(99))));
        // These characters have no form in Windows-1252, the encoding of the files. The text is
        // refused before the row is touched, and since the choice stays, the next try with "sista"
        // still replaces row 100.
        enter(w, "txtsvar", u"日本"_qs);
        click(w, "add");
        QCOMPARE(caption(w, "info"), u"kan inte sparas"_qs);
        QCOMPARE(chosen(w, "listglosa"), QStringList({"ord100"}));
        QCOMPARE(caption(w, "txtsvar"), u"日本"_qs);
        enter(w, "txtsvar", u"sista"_qs);
        click(w, "add");
        QCOMPARE(caption(w, "info"), QString());
        QCOMPARE(rows(w, "listsvar").size(), 100);
        QCOMPARE(rows(w, "listsvar").last(), u"sista"_qs);
        // The replacement ended the choice, so this is an append. It would make 101 pairs and is
        // turned down.
        addPair(w, u"ord101"_qs, u"svar101"_qs);
        QCOMPARE(caption(w, "info"), u"full"_qs);
    }

    void listsThatAreNotOpened_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        QTest::addRow("the words file missing") << u"no words"_qs << u"fel i filen"_qs;
        QTest::addRow("the answers file missing") << u"no answers"_qs << u"fel i filen"_qs;
        QTest::addRow("fewer entries than the count") << u"short"_qs << u"fel i filen"_qs;
        QTest::addRow("above the size bound") << u"large"_qs << u"fel i filen"_qs;
        QTest::addRow("a symbolic link") << u"link"_qs << u"fel i filen"_qs;
        QTest::addRow("more than 100 entries") << u"101"_qs << u"full"_qs;
    }
    void listsThatAreNotOpened()
    {
        QFETCH(QString, setup);
        QFETCH(QString, message);
        Fixture f;
        QTemporaryDir outside;
        if (setup == u"no words") {
            QVERIFY(QFile::remove(f.t.path(u"glos/frukt.kovra"_qs)));
        } else if (setup == u"no answers") {
            QVERIFY(QFile::remove(f.t.path(u"glos/frukt2.kovra"_qs)));
        } else if (setup == u"short") {
            f.t.write(u"glos/frukt.kovra"_qs, " 3 \r\n\xE4pple\r\np\xE4ron\r\n");
        } else if (setup == u"large") {
            QFile big(f.t.path(u"glos/frukt.kovra"_qs));
            // ReadWrite keeps the bytes already there and resize() lengthens the file to one byte
            // over the bound. The good list still stands at the front, so it is the size that gets
            // the file refused.
            QVERIFY(big.open(QIODevice::ReadWrite) && big.resize(core::maxRecordFileBytes + 1));
        } else if (setup == u"link") {
            // The link leads to an intact list outside the data folder. What is refused is thus
            // the link itself, not a missing or damaged target.
            QVERIFY(QFile::rename(f.t.path(u"glos/frukt.kovra"_qs), outside.filePath(u"frukt.kovra"_qs)));
            QVERIFY(QFile::link(outside.filePath(u"frukt.kovra"_qs), f.t.path(u"glos/frukt.kovra"_qs)));
        } else {
            // Count and entries agree and both files get the same bytes, so nothing is wrong but
            // the number. That is why the message is "full" here and not "fel i filen".
            QByteArray words = " 101 \r\n";
            for (int i = 1; i <= 101; ++i)
                words += "ord\r\n";
            f.t.write(u"glos/frukt.kovra"_qs, words);
            f.t.write(u"glos/frukt2.kovra"_qs, words);
        }
        QWidget *w = f.show();
        clickRow(w, "listfiler", u"frukt"_qs);
        click(w, "Command2");
        QCOMPARE(caption(w, "info"), message);
        verifyNameStage(w);
        QCOMPARE(w->focusWidget(), control<QWidget>(w, "Command2"));
    }

    // Only a selected row counts, the row of the empty name too.
    void theChosenRow()
    {
        Fixture f;
        f.t.write(u"glos/filer.kvr"_qs, " 2 \r\nfrukt\r\n\r\n");
        // For the empty name the usual endings are all that is left of the file names: ".kovra"
        // for the words and "2.kovra" for the answers.
        f.t.write(u"glos/.kovra"_qs, " 1 \r\nett\r\n");
        f.t.write(u"glos/2.kovra"_qs, " 1 \r\none\r\n");
        QWidget *w = f.show();
        auto *list = control<QListWidget>(w, "listfiler");
        // Row 0 becomes current but not selected. "frukt" is a good list, so "fel" can only mean
        // that "öppna" goes by the selection.
        list->setCurrentRow(0, QItemSelectionModel::NoUpdate);
        click(w, "Command2");
        QCOMPARE(caption(w, "info"), u"fel"_qs);
        verifyNameStage(w);

        // A double-click does nothing.
        const QRect row = list->visualItemRect(list->item(1));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
        verifyNameStage(w);
        // A list with one empty string is not an empty list: the double-click has selected the row
        // of the empty name without opening it. The Enter key below relies on that selection.
        QCOMPARE(chosen(w, "listfiler"), QStringList({""}));
        // Enter on the focused "öppna" presses it.
        control<QWidget>(w, "Command2")->setFocus();
        QTest::keyClick(control<QWidget>(w, "Command2"), Qt::Key_Return);
        verifyEditingStage(w);
        QCOMPARE(caption(w, "info"), u"öppnade: "_qs);
        QCOMPARE(rows(w, "listglosa"), QStringList({"ett"}));
    }

    void saveQuestion_data()
    {
        QTest::addColumn<QByteArray>("button"); // "close box": the window's close
        QTest::addColumn<Unsaved>("answer");
        // Five ways to leave the list times three answers make 15 rows, named in the pattern
        // "tillbaka, Ja".
        for (const char *button : {"tillbaka", "ny", "testaglosa", "avsluta", "close box"}) {
            QTest::addRow("%s, Ja", button) << QByteArray(button) << Unsaved::Save;
            QTest::addRow("%s, Nej", button) << QByteArray(button) << Unsaved::Discard;
            QTest::addRow("%s, Avbryt", button) << QByteArray(button) << Unsaved::Cancel;
        }
    }
    void saveQuestion()
    {
        QFETCH(QByteArray, button);
        QFETCH(Unsaved, answer);
        Fixture f;
        QWidget *w = f.show();
        openFruit(w);
        addPair(w, u"kiwi"_qs, u"kiwi"_qs);
        // The name box now differs from the open list. The question must still speak of "frukt",
        // and for "ny" the name has to be one the catalogue does not hold.
        enter(w, "txtnamn", u"grönsaker"_qs);
        f.script.saveAnswers = {answer};
        if (button == "close box") {
            // Closing the window involves no button that could take the focus, so it is put on a
            // known control. After "Avbryt" it must still be there.
            control<QWidget>(w, "listsvar")->setFocus();
            w->close();
        } else {
            click(w, button.constData());
        }
        QCOMPARE(f.script.asked, QStringList({u"Spara ändringarna i \"frukt\"?"_qs}));
        const QByteArray saved = " 3 \r\n\xE4pple\r\np\xE4ron\r\nkiwi\r\n";
        // Only "Ja" may write. After "Nej" and "Avbryt" the file must hold the same bytes as at
        // the start, without "kiwi".
        QCOMPARE(f.t.read(u"glos/frukt.kovra"_qs), answer == Unsaved::Save ? saved : Fixture::kFruitWords);

        if (answer == Unsaved::Cancel) {
            QVERIFY(f.t.windows.find(u"glosbygg"_qs));
            verifyEditingStage(w);
            QCOMPARE(rows(w, "listglosa").last(), u"kiwi"_qs);
            // "Avbryt" leaves the user where they were: on the button they pressed, or on the
            // control they were using when they closed the window.
            QCOMPARE(w->focusWidget(), control<QWidget>(w, button == "close box" ? "listsvar" : button.constData()));
            QVERIFY(!f.t.windows.find(u"glostest"_qs));
            return;
        }
        if (button == "tillbaka") {
            verifyNameStage(w);
        } else if (button == "ny") {
            verifyEditingStage(w);
            QCOMPARE(rows(w, "listglosa"), QStringList());
        } else if (button == "testaglosa") {
            // The list as last saved is tested; the pairs stay in the builder.
            QWidget *test = f.t.windows.find(u"glostest"_qs);
            QVERIFY(test);
            // glostest reads from disk, so its total shows what was saved: the two fruit pairs and
            // "kiwi" make 3 after "Ja", while "Nej" leaves 2.
            QCOMPARE(caption(test, "labantalglosor"), answer == Unsaved::Save ? u"/  3"_qs : u"/  2"_qs);
            verifyEditingStage(w);
            QCOMPARE(rows(w, "listglosa").last(), u"kiwi"_qs);
            // "Nej" skips the saving but does not drop the pairs when testing, so "kiwi" is still
            // unsaved and spara stays. After "Ja" nothing is left to save.
            QCOMPARE(visible(w, "spara"), answer == Unsaved::Discard);
        } else {
            // Covers both "avsluta" and the close box. The check is repeated while events run,
            // since the window need not be gone the moment the click returns.
            QTRY_VERIFY(!f.t.windows.find(u"glosbygg"_qs));
        }
    }

    // Nothing is asked while the list holds nothing unsaved.
    void noQuestionWithoutUnsavedPairs_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addRow("opened") << u"open"_qs;
        QTest::addRow("opened, a row chosen, text typed") << u"choose"_qs;
        QTest::addRow("begun empty") << u"new"_qs;
        QTest::addRow("changed, then saved") << u"saved"_qs;
    }
    void noQuestionWithoutUnsavedPairs()
    {
        QFETCH(QString, before);
        Fixture f;
        QWidget *w = f.show();
        if (before == u"new") {
            enter(w, "txtnamn", u"grönsaker"_qs);
            click(w, "ny");
        } else {
            openFruit(w);
        }
        if (before == u"choose") {
            // Choosing a row and typing in a box change no pair until "bygg" is pressed, so
            // leaving now must not raise the question.
            clickRow(w, "listglosa", u"äpple"_qs);
            enter(w, "txtglosa", u"päronsplitt"_qs);
        } else if (before == u"saved") {
            clickRow(w, "listglosa", u"äpple"_qs);
            QTest::keyClick(control<QWidget>(w, "listglosa"), Qt::Key_Delete);
            click(w, "spara");
        }
        click(w, "tillbaka");
        verifyNameStage(w);
        QVERIFY(f.script.asked.isEmpty());
    }

    // "Ja" to the question with a save that fails: the message, and the editing stage stays.
    void failedSaveAtTheQuestion()
    {
        Fixture f;
        QWidget *w = f.show();
        openFruit(w);
        addPair(w, u"kiwi"_qs, u"kiwi"_qs);
        f.script.saveAnswers = {Unsaved::Save};
        {
            // The fault hits the answers file alone and is lifted at the end of the block, before
            // the files are read back. The words file must be unchanged too: a save takes effect
            // in both files or in neither.
            WriteFault fault(f.t.path(u"glos/frukt2.kovra"_qs));
            click(w, "tillbaka");
        }
        QCOMPARE(caption(w, "info"), u"fel"_qs);
        verifyEditingStage(w);
        QCOMPARE(f.t.read(u"glos/frukt.kovra"_qs), Fixture::kFruitWords);
        QCOMPARE(f.t.read(u"glos/frukt2.kovra"_qs), Fixture::kFruitAnswers);
    }

    // "tillbaka" reads the catalogue again: this window's registration and another's change.
    void backReadsTheCatalogueAgain()
    {
        Fixture f;
        QWidget *w = f.show();
        clickRow(w, "listfiler", u"djur"_qs);
        enter(w, "txtnamn", u"grönsaker"_qs);
        click(w, "ny");
        addPair(w, u"morot"_qs, u"carrot"_qs);
        click(w, "spara");
        QCOMPARE(rows(w, "listfiler"), QStringList({"frukt", "djur"})); // as loaded while editing
        // Written behind the window's back: "djur" is gone and "nytt" is new. The rows loaded
        // earlier lack "nytt", so the refusal of that name further down proves that "tillbaka"
        // read the file again.
        f.t.write(u"glos/filer.kvr"_qs, " 3 \r\nfrukt\r\ngr\xF6nsaker\r\nnytt\r\n");
        click(w, "tillbaka");
        verifyNameStage(w);
        QCOMPARE(rows(w, "listfiler"), QStringList({"frukt", "grönsaker", "nytt"}));
        // "djur" was chosen before the list was begun. Reading the catalogue again drops the
        // choice, so no row is opened or removed by mistake.
        QCOMPARE(chosen(w, "listfiler"), QStringList());
        QCOMPARE(caption(w, "info"), QString());
        QCOMPARE(w->focusWidget(), control<QWidget>(w, "listfiler"));
        // "ny" judges against it.
        enter(w, "txtnamn", u"nytt"_qs);
        click(w, "ny");
        QCOMPARE(caption(w, "info"), u"välj annat namn"_qs);
        enter(w, "txtnamn", u"ost"_qs);
        click(w, "ny");
        QCOMPARE(caption(w, "info"), QString());
        verifyEditingStage(w);
    }

    void removeQuestion_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("question");
        // The number comes from the list's files, with "glosa" for 1 and "glosor" for 2. When the
        // files cannot be read, the question says so instead of giving a number.
        QTest::addRow("two words") << u"frukt"_qs << u"Ta bort glosorna \"frukt\" (2 glosor)?"_qs;
        QTest::addRow("one word") << u"djur"_qs << u"Ta bort glosorna \"djur\" (1 glosa)?"_qs;
        QTest::addRow("files missing") << u"saknas"_qs << u"Ta bort glosorna \"saknas\"? Filerna saknas eller har fel."_qs;
    }
    // "Nej" changes nothing and gives the focus back to "ta bort".
    void removeQuestion()
    {
        QFETCH(QString, name);
        QFETCH(QString, question);
        Fixture f;
        f.t.write(u"glos/filer.kvr"_qs, " 3 \r\nfrukt\r\ndjur\r\nsaknas\r\n");
        QWidget *w = f.show();
        clickRow(w, "listfiler", name);
        click(w, "Command1");
        // No answer was put in removeAnswers, so the script has said "Nej" by now.
        QCOMPARE(f.script.asked, QStringList({question}));
        QCOMPARE(f.t.read(u"glos/filer.kvr"_qs), QByteArray(" 3 \r\nfrukt\r\ndjur\r\nsaknas\r\n"));
        QCOMPARE(rows(w, "listfiler"), QStringList({"frukt", "djur", "saknas"}));
        QCOMPARE(w->focusWidget(), control<QWidget>(w, "Command1"));
    }

    void removes_data()
    {
        QTest::addColumn<QByteArray>("catalogue");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("row");
        // "gone" and "kept" name files that must be absent or present afterwards; "remaining" is
        // the exact content of the catalogue.
        QTest::addColumn<QStringList>("gone");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QByteArray>("remaining");
        QTest::addRow("a list") << QByteArray(" 2 \r\nfrukt\r\ndjur\r\n") << u"frukt"_qs << 0
                                << QStringList{"frukt.kovra", "frukt2.kovra"} << QStringList{"djur.kovra", "djur2.kovra"}
                                << QByteArray(" 1 \r\ndjur\r\n");
        QTest::addRow("files missing") << QByteArray(" 2 \r\nfrukt\r\nsaknas\r\n") << u"saknas"_qs << 1
                                       << QStringList() << QStringList{"frukt.kovra", "frukt2.kovra"}
                                       << QByteArray(" 1 \r\nfrukt\r\n");
        // Damage does not protect a list from removal: although "kort" cannot be opened, both its
        // files are deleted and its entry goes.
        QTest::addRow("a damaged file") << QByteArray(" 2 \r\nfrukt\r\nkort\r\n") << u"kort"_qs << 1
                                        << QStringList{"kort.kovra", "kort2.kovra"} << QStringList{"frukt.kovra"}
                                        << QByteArray(" 1 \r\nfrukt\r\n");
        // "N2" is also the answers file of "N": each keeps the other's file.
        QTest::addRow("N beside N2") << QByteArray(" 2 \r\nN\r\nN2\r\n") << u"N"_qs << 0
                                     << QStringList{"N.kovra"} << QStringList{"N2.kovra", "N22.kovra"}
                                     << QByteArray(" 1 \r\nN2\r\n");
        // N2 has its words in N2.kovra and its answers in N22.kovra. As N2.kovra also holds the
        // answers of N, which is still in the catalogue, only N22.kovra may be deleted.
        QTest::addRow("N2 beside N") << QByteArray(" 2 \r\nN\r\nN2\r\n") << u"N2"_qs << 1
                                     << QStringList{"N22.kovra"} << QStringList{"N.kovra", "N2.kovra"}
                                     << QByteArray(" 1 \r\nN\r\n");
        // A catalogue edited by hand: the chosen entry goes, the files its twin names stay.
        QTest::addRow("a name twice") << QByteArray(" 3 \r\nfrukt\r\ndjur\r\nfrukt\r\n") << u"frukt"_qs << 2
                                      << QStringList() << QStringList{"frukt.kovra", "frukt2.kovra"}
                                      << QByteArray(" 2 \r\nfrukt\r\ndjur\r\n");
    }
    void removes()
    {
        QFETCH(QByteArray, catalogue);
        QFETCH(QString, name);
        QFETCH(int, row);
        QFETCH(QStringList, gone);
        QFETCH(QStringList, kept);
        QFETCH(QByteArray, remaining);
        Fixture f;
        f.t.write(u"glos/filer.kvr"_qs, catalogue);
        // The count says 5 but one entry follows, which makes this the damaged file. The kort and
        // N files are written for every row; the catalogue decides which of them matter.
        f.t.write(u"glos/kort.kovra"_qs, " 5 \r\na\r\n");
        f.t.write(u"glos/kort2.kovra"_qs, " 1 \r\nb\r\n");
        for (const char *file : {"N.kovra", "N2.kovra", "N22.kovra"})
            f.t.write(u"glos/"_qs + QLatin1String(file), " 0 \r\n");
        QWidget *w = f.show();
        auto *list = control<QListWidget>(w, "listfiler");
        // Clicks by row number because of the row "a name twice", where the second "frukt" at row
        // 2 is meant and a search by text would find row 0.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
        f.script.removeAnswers = {true};
        QSignalSpy spoken(&ui::Announcements::instance(), &ui::Announcements::announced);
        click(w, "Command1");
        QCOMPARE(caption(w, "info"), u"\"%1\" togs bort"_qs.arg(name));
        QCOMPARE(spoken.size(), 1);
        QCOMPARE(spoken.first().at(1).toString(), caption(w, "info"));
        QCOMPARE(f.t.read(u"glos/filer.kvr"_qs), remaining);
        for (const QString &file : gone)
            QVERIFY2(!QFile::exists(f.t.path(u"glos/"_qs + file)), qPrintable(file));
        for (const QString &file : kept)
            QVERIFY2(QFile::exists(f.t.path(u"glos/"_qs + file)), qPrintable(file));
        QStringList shown;
        // Turns the expected catalogue into the expected rows. " 1 \r\ndjur\r\n" splits into " 1
        // ", "djur" and an empty end; mid(1) drops the count and the test for empty drops the end,
        // which leaves "djur".
        for (const QString &line : QString::fromLatin1(remaining).split(QStringLiteral("\r\n")).mid(1))
            if (!line.isEmpty())
                shown << line;
        QCOMPARE(rows(w, "listfiler"), shown);
        QCOMPARE(chosen(w, "listfiler"), QStringList());
        QCOMPARE(w->focusWidget(), list);
    }

    void removalRefused_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addRow("the name left the catalogue") << u"gone"_qs;
        QTest::addRow("a file is a link") << u"link"_qs;
        QTest::addRow("a file is a folder") << u"folder"_qs;
        QTest::addRow("a file above the size bound") << u"large"_qs;
        QTest::addRow("the catalogue cannot be written") << u"fault"_qs;
    }
    // "fel", nothing changed on disk, and listfiler read again.
    void removalRefused()
    {
        QFETCH(QString, setup);
        Fixture f;
        QTemporaryDir outside;
        // Shown before the files are disturbed, so listfiler still offers "frukt" when the
        // catalogue has lost it, and the refusal has to come from what is on disk at the click.
        QWidget *w = f.show();
        QByteArray catalogue = " 2 \r\nfrukt\r\ndjur\r\n";
        // Optional because only one setup needs the fault, and it must last through the click yet
        // end before the files are read back. reset() does nothing when no fault was set.
        std::optional<WriteFault> fault;
        if (setup == u"gone") {
            catalogue = " 1 \r\ndjur\r\n";
            f.t.write(u"glos/filer.kvr"_qs, catalogue);
        } else if (setup == u"link") {
            QVERIFY(QFile::rename(f.t.path(u"glos/frukt2.kovra"_qs), outside.filePath(u"frukt2.kovra"_qs)));
            QVERIFY(QFile::link(outside.filePath(u"frukt2.kovra"_qs), f.t.path(u"glos/frukt2.kovra"_qs)));
        } else if (setup == u"folder") {
            QVERIFY(QFile::remove(f.t.path(u"glos/frukt2.kovra"_qs)));
            QVERIFY(QDir().mkdir(f.t.path(u"glos/frukt2.kovra"_qs)));
        } else if (setup == u"large") {
            QFile big(f.t.path(u"glos/frukt2.kovra"_qs));
            QVERIFY(big.open(QIODevice::ReadWrite) && big.resize(core::maxRecordFileBytes + 1));
        } else {
            fault.emplace(f.t.data.catalogueFile());
        }
        clickRow(w, "listfiler", u"frukt"_qs);
        f.script.removeAnswers = {true};
        click(w, "Command1");
        fault.reset();
        QCOMPARE(caption(w, "info"), u"fel"_qs);
        QCOMPARE(f.t.read(u"glos/filer.kvr"_qs), catalogue);
        // In three of the setups only the answers file is at fault, yet the words file must
        // survive as well. A refused removal must not leave half a list.
        QCOMPARE(f.t.read(u"glos/frukt.kovra"_qs), Fixture::kFruitWords);
        QVERIFY(QFileInfo(f.t.path(u"glos/frukt2.kovra"_qs)).isSymLink() == (setup == u"link"));
        // exists() follows a link, so in the link case this also shows that the target outside the
        // data folder was left alone.
        QVERIFY(QFileInfo::exists(f.t.path(u"glos/frukt2.kovra"_qs)));
        QCOMPARE(rows(w, "listfiler"), setup == u"gone" ? QStringList({"djur"}) : QStringList({"frukt", "djur"}));
        QCOMPARE(chosen(w, "listfiler"), QStringList());
    }

    // "testa glosa" in the name stage: glostest reads the names again and tests the chosen list,
    // ending a test that runs there.
    void testsTheChosenList()
    {
        Fixture f;
        // glostest is opened while the catalogue names "djur" alone. It can show "frukt" later
        // only by reading the catalogue again.
        f.t.write(u"glos/filer.kvr"_qs, " 1 \r\ndjur\r\n");
        QWidget *test = f.t.show(u"glostest"_qs);
        clickRow(test, "listfiler", u"djur"_qs);
        click(test, "oppna");
        QCOMPARE(caption(test, "labglosa"), u"hund"_qs);

        f.t.write(u"glos/filer.kvr"_qs, " 2 \r\nfrukt\r\ndjur\r\n");
        QWidget *w = f.show();
        clickRow(w, "listfiler", u"frukt"_qs);
        // Settles the draw of the first word, so that "päron" can be expected below. It has to be
        // in place before the click that starts the test.
        f.t.random.push(0.6);
        click(w, "testaglosa");
        // The window already open is used again. Its running test on "hund" gives way to the new
        // list, with the count of errors back at 0.
        QCOMPARE(f.t.windows.find(u"glostest"_qs), test);
        QCOMPARE(rows(test, "listfiler"), QStringList({"frukt", "djur"}));
        QCOMPARE(chosen(test, "listfiler"), QStringList({"frukt"}));
        QCOMPARE(caption(test, "labglosa"), u"päron"_qs);
        QCOMPARE(caption(test, "labantalglosor"), u"/  2"_qs);
        QCOMPARE(caption(test, "labfel"), u"0"_qs);
        QCOMPARE(test->focusWidget(), control<QWidget>(test, "txtsvar"));
        verifyNameStage(w);
        QVERIFY(f.script.asked.isEmpty());
    }

    void testRefused_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addRow("no row chosen") << u"none"_qs;
        QTest::addRow("the name left the catalogue") << u"gone"_qs;
        QTest::addRow("a list never saved") << u"new"_qs;
    }
    void testRefused()
    {
        QFETCH(QString, setup);
        Fixture f;
        QWidget *w = f.show();
        if (setup == u"gone") {
            clickRow(w, "listfiler", u"frukt"_qs);
            // Changed after the row was chosen, so the builder still shows "frukt". The refusal
            // shows that the name is checked against the catalogue on disk.
            f.t.write(u"glos/filer.kvr"_qs, " 1 \r\ndjur\r\n");
        } else if (setup == u"new") {
            // A list just begun has neither files nor a catalogue entry, so there is nothing on
            // disk to test. It holds no unsaved pairs either, so no question comes before the
            // message.
            enter(w, "txtnamn", u"grönsaker"_qs);
            click(w, "ny");
        }
        click(w, "testaglosa");
        QCOMPARE(caption(w, "info"), u"fel"_qs);
        QVERIFY(!f.t.windows.find(u"glostest"_qs));
    }

    // A test that runs goes on with the words it read, though the list is then removed; choosing
    // the removed list there afterwards finds no files.
    void aRunningTestOutlivesARemoval()
    {
        Fixture f;
        QWidget *test = f.t.show(u"glostest"_qs);
        clickRow(test, "listfiler", u"djur"_qs);
        click(test, "oppna");
        QWidget *w = f.show();
        clickRow(w, "listfiler", u"djur"_qs);
        f.script.removeAnswers = {true};
        click(w, "Command1");
        QVERIFY(!QFile::exists(f.t.path(u"glos/djur.kovra"_qs)));
        // "djur" has one pair, so a single right answer finishes the test even though the file is
        // already deleted.
        enter(test, "txtsvar", u"dog"_qs);
        click(test, "ratta");
        QCOMPARE(caption(test, "info"), u"Alla glosor klara"_qs);
        click(test, "avbryt");
        // "avbryt" goes back to the names glostest loaded at the start, so the removed "djur" is
        // still offered. Opening it then fails on the missing files.
        QCOMPARE(rows(test, "listfiler"), QStringList({"frukt", "djur"}));
        clickRow(test, "listfiler", u"djur"_qs);
        click(test, "oppna");
        QCOMPARE(caption(test, "info"), u"fel i filen"_qs);
    }

    // The real questions: Swedish captions, and the keys that answer them without a choice.
    void messageBoxes_data()
    {
        QTest::addColumn<bool>("removing");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("answer"); // Unsaved, or 1 for removing
        QTest::addRow("save, Enter") << false << int(Qt::Key_Return) << int(Unsaved::Save);
        QTest::addRow("save, Escape") << false << int(Qt::Key_Escape) << int(Unsaved::Cancel);
        // Enter must not remove anything: the answer that changes nothing is the default here,
        // whereas Enter at the save question means "Ja".
        QTest::addRow("remove, Enter") << true << int(Qt::Key_Return) << 0;
        QTest::addRow("remove, Escape") << true << int(Qt::Key_Escape) << 0;
    }
    void messageBoxes()
    {
        // The function runs once for each data row, but a static is initialised only the first
        // time, so the Swedish texts are installed once. The comma expression merely gives the
        // variable a value.
        [[maybe_unused]] static const bool swedish = (app::installSwedish(*QCoreApplication::instance()), true);
        QFETCH(bool, removing);
        QFETCH(int, key);
        QFETCH(int, answer);
        QWidget window;
        window.show();
        QStringList captions;
        QString title;
        // The question blocks in its own event loop until it is answered, so the key press has to
        // be planned beforehand. The timer fires inside that loop, when the box is the active
        // modal widget.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            title = box->windowTitle();
            for (QAbstractButton *b : box->buttons())
                captions << b->text().remove(u'&'); // (a mnemonic)
            QTest::keyClick(box, Qt::Key(key));
        });
        vocab::MessageBoxBuilderQuestions questions;
        // Both kinds of answer are compared as int: askToRemove gives 0 for "Nej" and 1 for "Ja",
        // askToSave the value of the Unsaved answer.
        const int got = removing ? int(questions.askToRemove(&window, u"Ta bort?"_qs))
                                 : int(questions.askToSave(&window, u"Spara?"_qs));
        QCOMPARE(got, answer);
        QCOMPARE(title, u"kovra"_qs);
        // The order of buttons in a message box differs between platforms, so the captions are
        // compared in alphabetical order.
        captions.sort();
        QCOMPARE(captions, removing ? QStringList({"Ja", "Nej"}) : QStringList({"Avbryt", "Ja", "Nej"}));
    }
};

QTEST_MAIN(TestGlosbyggLists)
#include "tst_glosbygg_lists.moc"
