/*
 * Walks the windows through Qt's accessibility interfaces and compares roles, names, descriptions
 * and label relations with fixed expectations, then listens for spoken messages. The static tables
 * drive one data row per window, and walk() turns an open window into a map that the checks look
 * up by objectName. The announcement tests share one source, the ui::Announcements singleton, so
 * where a test creates its QSignalSpy decides which messages it counts. Tests that need stored
 * lists or scores write those files through TestApp before they show the window that reads them.
 */
#include "app/app.h"
#include "test_app.h"
#include "ui/accessibility.h"
#include "ui/controls.h"

#include <QAccessible>
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <map>

namespace {
// Plain copies of what an interface reported, so the checks after walk() no longer touch the
// interfaces. The description is read only by the high score test.
struct Heard
{
    QAccessible::Role role;
    QString name;
    QString description;
};

// What a screen reader finds in the window: every control reached from the window's interface,
// by objectName.
std::map<QString, Heard> walk(QWidget *window)
{
    // Keyed by objectName, so of two objects with the same name the one visited last stays, and
    // all unnamed objects share the empty key. Look up only names that are unique in the window.
    std::map<QString, Heard> heard;
    // A queue: taking from the front and appending children at the back visits the tree level by
    // level, without recursion.
    QList<QAccessibleInterface *> todo{QAccessible::queryAccessibleInterface(window)};
    while (!todo.isEmpty()) {
        QAccessibleInterface *iface = todo.takeFirst();
        // An interface can stand for something with no QObject of its own, and then there is no
        // objectName to file it under. Skipping it also skips whatever lies below it.
        if (!iface || !iface->object())
            continue;
        heard[iface->object()->objectName()] = {iface->role(), iface->text(QAccessible::Name),
                                                 iface->text(QAccessible::Description)};
        for (int i = 0; i < iface->childCount(); ++i)
            todo << iface->child(i);
    }
    return heard;
}

// A window's names table as a screen reader should hear it: the window, every text box, list and
// button whose caption does not say what it is for, and some captioned buttons for their caption.
struct Expected
{
    const char *control; // the window's form name for the window itself
    QAccessible::Role role;
    const char *name;
};

using Table = QList<Expected>;
const QAccessible::Role kWindow = QAccessible::Window;
// Password boxes have this role too. What sets them apart is a state flag, which
// passwordBoxesKeepTheirText checks.
const QAccessible::Role kBox = QAccessible::EditableText;
const QAccessible::Role kList = QAccessible::List;
const QAccessible::Role kButton = QAccessible::PushButton;

// Built once, on the first call, and shared from then on. The keys are both the row names of
// everyWindow and the form names given to TestApp::show, so a new entry here is tested with no
// other change.
const std::map<QString, Table> &tables()
{
    static const std::map<QString, Table> t{
        {"start",
         {{"start", kWindow, "kovra >< harvlund"},
          {"txtpass", kBox, "ditt lösenord"},
          {"cmdpass", kButton, "ok"},
          {"cmdpass2", kButton, "lösenord"}}},
        {"losenord",
         {{"losenord", kWindow, "ändra lösenord"},
          {"prev", kBox, "gammalt lösenord"},
          {"new1", kBox, "nytt lösenord"},
          {"new2", kBox, "nytt lösenord igen"},
          {"byt", kButton, "byt"}}},
        {"glosor", {{"glosor", kWindow, "glosor"}, {"Command1", kButton, "bye"}}},
        {"glosbygg",
         {{"glosbygg", kWindow, "bygg glosor"},
          {"listfiler", kList, "sparade listor"},
          {"txtnamn", kBox, "namn på ny lista"},
          {"txtglosa", kBox, "ny glosa"},
          {"txtsvar", kBox, "nytt svar"},
          {"listglosa", kList, "glosor i listan"},
          {"listsvar", kList, "svar i listan"},
          {"avsluta", kButton, "stäng"},
          {"tillbaka", kButton, "tillbaka"},
          {"ny", kButton, "ny"}}},
        {"glostest",
         {{"glostest", kWindow, "glostest"},
          {"listfiler", kList, "listor att testa"},
          {"oppna", kButton, "ok, testa listan"},
          {"txtsvar", kBox, "svar"},
          {"ratta", kButton, "ok, rätta svaret"},
          {"avbryt", kButton, "Byt"}}},
        {"spela",
         {{"spela", kWindow, "spela kort"},
          {"namn", kBox, "ditt namn till highscore"},
          {"List1", kList, "dragna kort"},
          {"Text1", kBox, "kort kvar i leken"},
          {"more", QAccessible::RadioButton, "högre"},
          {"klover", QAccessible::Graphic, "klöver"}}},
        {"notepad",
         {{"notepad", kWindow, "notepad"}, {"text", kBox, "anteckningar"}, {"txtlangd", kBox, "meddelande"}}},
        {"skriva", {{"skriva", kWindow, "skriva"}, {"text", kBox, "texten"}, {"spara", kButton, "spara som"}}},
        {"byggare",
         {{"byggare", kWindow, "byggaren"},
          {"lstbygg", kList, "Skola"},
          {"cmddel", kButton, "delete, Skola"},
          {"cmdadd", kButton, "add, Skola"},
          {"cmdmove", kButton, "flytta till Annat"},
          {"txtsak", kBox, "ny sak i Skola"},
          {"lstbygg2", kList, "Annat"},
          {"cmdmove2", kButton, "flytta till Skola"},
          {"cmddel2", kButton, "delete, Annat"},
          {"cmdadd2", kButton, "add, Annat"},
          {"txtsak2", kBox, "ny sak i Annat"}}},
        {"rakna", {{"rakna", kWindow, "rakna"}, {"cmdexit", kButton, "bye"}}},
        {"cigg",
         {{"cigg", kWindow, "ciggaretter"},
          {"txtpris", kBox, "paketpris"},
          {"txtdag", kBox, "cigg per dag"},
          {"txtdagar", kBox, "dagar"},
          {"exit", kButton, "Bye"}}},
        {"ypk",
         {{"ypk", kWindow, "ypk-alc 1.0"},
          {"procent", kBox, "procent halt"},
          {"mangd", kBox, "mängd i cl"},
          {"pris", kBox, "pris i kr"},
          {"Command1", kButton, "beräkna"}}},
    };
    return t;
}

// Decides by widget type whether a name must be given by hand. Buttons are settled first, by
// caption: one reading "ok" returns false, one with an empty text returns true. Labels and other
// widgets fall through to false.
bool needsName(const QWidget *w)
{
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        return b->text().isEmpty();
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w) ||
           qobject_cast<const QListWidget *>(w);
}
} // namespace

// What a screen reader finds in every window, walked in process through Qt's accessibility
// interfaces (they work offscreen, where no event reaches a screen reader).
class TestScreenReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this slot once before the others, so the look is in place before a test creates
    // a window.
    void initTestCase() { app::applyLook(*qApp); }

    void everyWindow_data()
    {
        QTest::addColumn<QString>("form");
        // The form name goes in as an argument to "%s", since addRow takes a printf format.
        for (const auto &[form, table] : tables())
            QTest::addRow("%s", qPrintable(form)) << form;
    }
    void everyWindow()
    {
        QFETCH(QString, form);
        TestApp t;
        QWidget *w = t.show(form);
        QVERIFY(w);
        const auto heard = walk(w);
        // The table may list just some of the window's controls; the second loop covers the rest.
        // Here at() finds its key because the rows were made from the same map.
        for (const Expected &e : tables().at(form)) {
            const QString name = QString::fromLatin1(e.control);
            const auto it = heard.find(name);
            // On failure this macro returns from the test, so the lines below can dereference the
            // iterator.
            QVERIFY2(it != heard.end(), e.control);
            QCOMPARE(it->second.role, e.role);
            // The expected names hold letters such as ö, so they are decoded as UTF-8; the control
            // names are plain ASCII.
            QCOMPARE(it->second.name, QString::fromUtf8(e.name));
        }
        // No text box, list or captionless button goes unnamed, and no two controls the
        // keyboard reaches sound alike.
        QMap<QString, QString> byName;
        for (QWidget *c : w->findChildren<QWidget *>()) {
            // Widgets without a name cannot be looked up in the map, and the qt_ prefix marks Qt's
            // own inner parts, such as a scroll area's viewport.
            if (c->objectName().isEmpty() || c->objectName().startsWith(u"qt_"))
                continue;
            const auto it = heard.find(c->objectName());
            QVERIFY2(it != heard.end(), qPrintable(c->objectName()));
            // Asks for the name set on the widget itself, not the one heard, because Qt can also
            // derive a heard name from a tied label.
            if (needsName(c))
                QVERIFY2(!c->accessibleName().isEmpty(), qPrintable(c->objectName()));
            // StrongFocus and WheelFocus contain the TabFocus bit, so they count as well, while a
            // control focused only by clicking does not. The names compared are those heard,
            // captions included: "nytt lösenord" and "nytt lösenord igen" pass, but two boxes both
            // heard as "nytt lösenord" would fail with both object names in the message.
            if (c->focusPolicy() & Qt::TabFocus) {
                QVERIFY2(!byName.contains(it->second.name),
                         qPrintable(c->objectName() + QStringLiteral(" and ") + byName.value(it->second.name)));
                byName[it->second.name] = c->objectName();
            }
        }
    }

    // A box beside its label is tied to it, so the screen reader names the label as its label.
    void labelsAreTiedToTheirBoxes_data()
    {
        // Label and box are object names within the row's form, so lab2 can belong to the price in
        // one window and to the amount in another.
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("box");
        QTest::addRow("cigg price") << "cigg" << "lab2" << "txtpris";
        QTest::addRow("cigg a day") << "cigg" << "lab3" << "txtdag";
        QTest::addRow("cigg days") << "cigg" << "lab4" << "txtdagar";
        QTest::addRow("ypk percent") << "ypk" << "lab1" << "procent";
        QTest::addRow("ypk amount") << "ypk" << "lab2" << "mangd";
        QTest::addRow("ypk price") << "ypk" << "lab3" << "pris";
        QTest::addRow("losenord old") << "losenord" << "labold" << "prev";
        QTest::addRow("losenord new") << "losenord" << "labnew1" << "new1";
        QTest::addRow("losenord again") << "losenord" << "labnew2" << "new2";
        QTest::addRow("glostest word") << "glostest" << "labglosa" << "txtsvar";
        // These rows tie fields that show results. Two of them, pengar and utr1, are also where
        // failuresAreAnnounced expects its message.
        QTest::addRow("cigg money") << "cigg" << "lab5" << "pengar";
        QTest::addRow("ypk factor") << "ypk" << "Label3" << "utr1";
        QTest::addRow("ypk spirit") << "ypk" << "Label4" << "utr2";
    }
    void labelsAreTiedToTheirBoxes()
    {
        QFETCH(QString, form);
        QFETCH(QString, label);
        QFETCH(QString, box);
        TestApp t;
        QWidget *w = t.show(form);
        QWidget *field = w->findChild<QWidget *>(box);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(field);
        // Also catches a box name that matches nothing, as a null object gives a null interface.
        QVERIFY(iface);
        QStringList labels;
        for (const auto &[other, relation] : iface->relations(QAccessible::Label))
            labels << other->object()->objectName();
        // Comparing whole lists rejects a missing label, a wrong one and a second one alike.
        QCOMPARE(labels, QStringList{label});
    }

    // A password box reads as a password field with its name, but nothing typed in it, nor its
    // scrambled form, can be read through its interface: it has no text interface, and Qt's
    // bridge sends text events only for an object with one. (Offscreen Qt sends no events at
    // all; the desktop tier listens on the real bus.)
    void passwordBoxesKeepTheirText_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("button");
        QTest::addRow("start") << "start" << "txtpass" << "cmdpass";
        QTest::addRow("old") << "losenord" << "prev" << "byt";
        QTest::addRow("new") << "losenord" << "new1" << "byt";
        QTest::addRow("again") << "losenord" << "new2" << "byt";
    }
    void passwordBoxesKeepTheirText()
    {
        QFETCH(QString, form);
        QFETCH(QString, box);
        QFETCH(QString, button);
        TestApp t;
        QWidget *w = t.show(form);
        // A widget gets keyboard focus only in an active window, so this wait must come before
        // setFocus.
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto *edit = w->findChild<QLineEdit *>(box);
        edit->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(edit->hasFocus());
        QTest::keyClicks(edit, QStringLiteral("Ab9"));
        QCOMPARE(edit->text(), QStringLiteral("Ab9"));
        // The same checks run twice: on the text just typed, then after the button's click. The
        // interface is fetched again each round.
        for (bool scrambled : {false, true}) {
            if (scrambled)
                w->findChild<QPushButton *>(button)->click();
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(edit);
            QCOMPARE(iface->role(), QAccessible::EditableText);
            QVERIFY(iface->state().passwordEdit);
            QVERIFY(iface->state().editable);
            QVERIFY(!iface->textInterface());
            QVERIFY(!iface->editableTextInterface());
            // The value is another way to read a field besides the text interfaces, so it must be
            // empty too, while the name stays readable.
            QVERIFY(iface->text(QAccessible::Value).isEmpty());
            QVERIFY(!iface->text(QAccessible::Name).isEmpty());
        }
    }

    // The ten labels of the table read as five rows of place, name and points.
    void highScoresReadAsFiveRows()
    {
        TestApp t;
        // Ten lines make five pairs of name and points. The second pair, bo and 1600, becomes "2:
        // bo, 1600 poäng"; the six empty lines are three empty pairs, each heard as "tom".
        t.write(QStringLiteral("hiscore.kovra"), "anna\r\n 3200 \r\nbo\r\n 1600 \r\n\r\n\r\n\r\n\r\n\r\n\r\n");
        QWidget *w = t.show(QStringLiteral("spela"));
        const auto heard = walk(w);
        QCOMPARE(heard.at(QStringLiteral("Label4")).description,
                 QStringLiteral("fem bästa. 1: anna, 3200 poäng. 2: bo, 1600 poäng. 3: tom. 4: tom. 5: tom"));
        QCOMPARE(heard.at(QStringLiteral("Label1(0)")).name, QStringLiteral("anna"));
        QCOMPARE(heard.at(QStringLiteral("Label1(0)")).description, QStringLiteral("plats 1"));
        // Names and points alternate in the label indexes: 0 is the first name, so 3 is the points
        // of the second place.
        QCOMPARE(heard.at(QStringLiteral("Label1(3)")).name, QStringLiteral("1600"));
        QCOMPARE(heard.at(QStringLiteral("Label1(3)")).description, QStringLiteral("poäng, plats 2"));
    }

    // A new failure, or the test window's verdict, is announced through the one function.
    void messagesAreAnnounced_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("verdict");
        QTest::addRow("right") << "hund" << "rätt";
        QTest::addRow("wrong") << "katt" << "fel";
    }
    void messagesAreAnnounced()
    {
        QFETCH(QString, answer);
        QFETCH(QString, verdict);
        TestApp t;
        t.write(QStringLiteral("glos/filer.kvr"), " 1 \r\nengelska\r\n");
        // The word and its answer are stored twice, so the verdict is the same whichever is asked,
        // and one answer does not finish the list. A finished list would announce a second message
        // and break the count of one.
        t.write(QStringLiteral("glos/engelska.kovra"), " 2 \r\ndog\r\ndog\r\n");
        t.write(QStringLiteral("glos/engelska2.kovra"), " 2 \r\nhund\r\nhund\r\n");
        QWidget *w = t.show(QStringLiteral("glostest"));
        control<QListWidget>(w, "listfiler")->setCurrentRow(0);
        control<QPushButton>(w, "oppna")->click();
        // Created after the list is opened, so only what the answer causes is counted.
        QSignalSpy announced(&ui::Announcements::instance(), &ui::Announcements::announced);
        auto *svar = control<QLineEdit>(w, "txtsvar");
        svar->setText(answer);
        QTest::keyClick(svar, Qt::Key_Return);
        QCOMPARE(announced.count(), 1);
        // The signal carries the object showing the message first and its text second.
        QCOMPARE(announced.first().at(0).value<QObject *>(), control<QObject>(w, "info"));
        QCOMPARE(announced.first().at(1).toString(), verdict);
    }

    // A failure in a window's message label: typed into a box, then a button pressed.
    void failuresAreAnnounced_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("message");
        QTest::addRow("wrong password") << "start" << "txtpass" << "nope" << "cmdpass" << "info" << "fel";
        QTest::addRow("list name refused")
            << "glosbygg" << "txtnamn" << "a/b" << "ny" << "info" << "välj annat namn";
        QTest::addRow("empty add") << "byggare" << "txtsak" << "" << "cmdadd" << "info" << "du borde skriva något";
        QTest::addRow("not storable")
            << "byggare" << "txtsak2" << "a,\"b" << "cmdadd2" << "info" << "kan inte sparas";
        QTest::addRow("no cards") << "spela" << "Text1" << "x" << "dra" << "labkort" << "no cards";
        // 1e400 is beyond the range of a double, which ends near 1.8e308.
        QTest::addRow("cigg overflow") << "cigg" << "txtpris" << "1e400" << "go" << "pengar" << "fel";
        QTest::addRow("ypk price 0") << "ypk" << "pris" << "0" << "Command1" << "utr1" << "fel";
    }
    void failuresAreAnnounced()
    {
        QFETCH(QString, form);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, button);
        QFETCH(QString, label);
        QFETCH(QString, message);
        TestApp t;
        QWidget *w = t.show(form);
        auto *edit = w->findChild<QLineEdit *>(box);
        edit->setText(typed);
        QSignalSpy announced(&ui::Announcements::instance(), &ui::Announcements::announced);
        w->findChild<QPushButton *>(button)->click();
        // Kept as a QObject pointer to compare with the signal's first argument. The cast below is
        // unchecked, so the label column must name a widget.
        QObject *shows = w->findChild<QObject *>(label);
        QCOMPARE(ui::captionOf(static_cast<QWidget *>(shows)), message);
        QCOMPARE(announced.count(), 1);
        QCOMPARE(announced.first().at(0).value<QObject *>(), shows);
        QCOMPARE(announced.first().at(1).toString(), message);
    }

    // The reports the user waits for are announced too: the test's end and a removal.
    void reportsAreAnnounced()
    {
        TestApp t;
        t.write(QStringLiteral("glos/filer.kvr"), " 1 \r\nengelska\r\n");
        // A single word this time, so one right answer also ends the test and gives two messages
        // in a row.
        t.write(QStringLiteral("glos/engelska.kovra"), " 1 \r\ndog\r\n");
        t.write(QStringLiteral("glos/engelska2.kovra"), " 1 \r\nhund\r\n");
        t.write(QStringLiteral("bygg1.kovra"), " 1 \r\nmatte\r\n");
        // Created before either window is shown, so the exact list below also proves that opening
        // them and selecting rows announces nothing.
        QSignalSpy announced(&ui::Announcements::instance(), &ui::Announcements::announced);
        QWidget *test = t.show(QStringLiteral("glostest"));
        control<QListWidget>(test, "listfiler")->setCurrentRow(0);
        control<QPushButton>(test, "oppna")->click();
        control<QLineEdit>(test, "txtsvar")->setText(QStringLiteral("hund"));
        control<QPushButton>(test, "ratta")->click();
        QWidget *byggare = t.show(QStringLiteral("byggare"));
        control<QListWidget>(byggare, "lstbygg")->setCurrentRow(0);
        control<QPushButton>(byggare, "cmddel")->click();
        QStringList texts;
        // as_const keeps the loop from detaching the spy's list.
        for (const QList<QVariant> &a : std::as_const(announced))
            texts << a.at(1).toString();
        QCOMPARE(texts, QStringList({"rätt", "Alla glosor klara", "matte togs bort"}));
    }

    // A message that is no failure goes unannounced.
    void resultsAreNotAnnounced()
    {
        TestApp t;
        QWidget *w = t.show(QStringLiteral("cigg"));
        QSignalSpy announced(&ui::Announcements::instance(), &ui::Announcements::announced);
        control<QPushButton>(w, "go")->click();
        // Nothing is typed, so the sum comes from the values the window opens with. Checking it
        // first shows that the click did calculate; otherwise a count of zero would prove little.
        // The same label does announce "fel" on overflow.
        QCOMPARE(ui::captionOf(control<QWidget>(w, "pengar")), QStringLiteral("577.5"));
        QCOMPARE(announced.count(), 0);
    }
};

// Creates the application object that initTestCase reaches as qApp, then runs the slots. The moc
// file is included below because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestScreenReader)
#include "tst_screen_reader.moc"
