/*
 * Checks the menu window and the two calculators it opens: the sums they show, the place, text,
 * font and colour of their controls, and the order in which windows replace each other. Most tests
 * are table-driven: a `_data` slot fills rows, and the slot of the same name runs once for each
 * row with a `TestApp` of its own, so nothing typed in one row reaches the next. The sums are
 * checked twice, through the window's boxes and button and by calling the `calc` function
 * directly. Only the navigation test follows several windows through one session, with an event
 * filter noting which appear and go.
 */
#include "calc/calculations.h"
#include "control_table.h"
#include "test_app.h"
#include "ui/look.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Adds one row for `cigaretteCost`. The values go in by position, so their order must be that of
// the `addColumn` calls; all four columns are `QString`, so Qt Test would not notice two of them
// swapped. The row name is passed as an argument to "%s", so a percent sign in it would be taken
// as plain text.
void ciggRow(const char *what, const char *pris, const char *dag, const char *dagar, const char *pengar)
{
    QTest::addRow("%s", what) << QString::fromUtf8(pris) << QString::fromUtf8(dag) << QString::fromUtf8(dagar)
                              << QString::fromUtf8(pengar);
}

// Adds one row for `ypk`, with the same positional rule as `ciggRow`. Note that `utr2`, the
// centilitres, comes before `utr1`, the factor worked out from it and the price.
void ypkRow(const char *what, const char *procent, const char *mangd, const char *pris, const char *utr2,
            const char *utr1)
{
    QTest::addRow("%s", what) << QString::fromUtf8(procent) << QString::fromUtf8(mangd)
                              << QString::fromUtf8(pris) << QString::fromUtf8(utr2)
                              << QString::fromUtf8(utr1);
}

// Records when the program's windows appear and go, in order ("+cigg", "-rakna").
class WindowLog : public QObject
{
public:
    // Installed on the application object, the filter sees events on their way to any widget, so
    // windows created later are logged without being registered one by one.
    WindowLog() { qApp->installEventFilter(this); }
    ~WindowLog() override { qApp->removeEventFilter(this); }
    QStringList events;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *w = qobject_cast<QWidget *>(watched);
        // Child controls get Show and Hide events too; `isWindow()` keeps them out of the log.
        // Windows without an object name are skipped, since an entry could not say which one it
        // was.
        if (w && w->isWindow() && !w->objectName().isEmpty()) {
            if (event->type() == QEvent::Show)
                events << u'+' + w->objectName();
            else if (event->type() == QEvent::Hide)
                events << u'-' + w->objectName();
        }
        // False passes the event on to its receiver; true would swallow the Show and Hide events
        // this class is only meant to observe.
        return false;
    }
};

} // namespace

class TestCalcWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the other tests, so the style is in place before the first
    // window is built and its fonts and colours are read.
    void initTestCase() { ui::applyStyle(*qApp); }

    void cigaretteCost_data()
    {
        QTest::addColumn<QString>("pris");
        QTest::addColumn<QString>("dag");
        QTest::addColumn<QString>("dagar");
        QTest::addColumn<QString>("pengar");
        // The expected sums follow price * cigarettes a day * days / 20: here 38.50 * 10 * 30 / 20
        // = 577.5.
        ciggRow("the initial texts", "38.50", "10", "30", "577.5");
        // Reading stops at the comma, so the price is 38 and the sum 38 * 10 * 30 / 20 = 570.
        ciggRow("a comma ends the number", "38,50", "10", "30", "570");
        // "1 5" reads as 15, not 1: 38.50 * 10 * 15 / 20 = 288.75.
        ciggRow("blanks inside are ignored", "38.50", "10", "1 5", "288.75");
        ciggRow("a price after a word reads 0", "kr 12", "10", "30", "0");
        ciggRow("an empty box reads 0", "38.50", "", "30", "0");
        ciggRow("trailing text is ignored", "40kr", "20st", "1 dag", "40");
        ciggRow("a fraction to 15 digits", "1", "1", "1", "0.05");
        // 2e300 * 10 = 2e301 still fits in a double, and divided by 20 it gives 1E+300. The next
        // row's product, 1e400, does not fit, so it shows "fel".
        ciggRow("a huge but finite result", "2e300", "10", "1", "1E+300");
        ciggRow("an overflow", "1e200", "1e200", "1", "fel");
        // The 0 cigarettes a day do not rescue the sum: a number too large to read gives "fel"
        // rather than 0.
        ciggRow("an input beyond a double", "1e400", "0", "1", "fel");
        // Negative input is neither refused nor cut to 0: 20 * 1 * -3 / 20 = -3.
        ciggRow("negative days", "20", "1", "-3", "-3");
    }
    void cigaretteCost()
    {
        QFETCH(QString, pris);
        QFETCH(QString, dag);
        QFETCH(QString, dagar);
        QFETCH(QString, pengar);
        TestApp t;
        QWidget *w = t.show(QStringLiteral("cigg"));
        enter(w, "txtpris", pris);
        enter(w, "txtdag", dag);
        enter(w, "txtdagar", dagar);
        click(w, "go");
        QCOMPARE(caption(w, "pengar"), pengar);
        // The same expected text is asked of the function itself, which tells a fault in the
        // arithmetic from one in the window's wiring: if only the caption check above fails, the
        // sum is right but does not reach the label.
        QCOMPARE(calc::cigaretteCostText(pris, dag, dagar), pengar);
    }

    void ypk_data()
    {
        QTest::addColumn<QString>("procent");
        QTest::addColumn<QString>("mangd");
        QTest::addColumn<QString>("pris");
        QTest::addColumn<QString>("utr2");
        QTest::addColumn<QString>("utr1");
        // `utr2` is percent * amount / 40, and `utr1` is `utr2` * 10 / price. Here 5.3 * 50 / 40 =
        // 6.625, and a price of 10 leaves the factor the same; the next row's price of 20 halves
        // it to 3.3125.
        ypkRow("the initial texts", "5.3", "50", "10", "6.625", "6.625");
        ypkRow("price 20", "5.3", "50", "20", "6.625", "3.3125");
        ypkRow("spirit itself", "40", "10", "10", "10", "10");
        ypkRow("a percent sign", "5.3%", "50", "10", "6.625", "6.625");
        ypkRow("a decimal comma", "5,3", "50", "10", "6.25", "6.25");
        ypkRow("blanks between digits", "4 0", "1 0", "1 0", "10", "10");
        // The two results fail separately: the centilitres do not depend on the price, so `utr2`
        // still shows 6.625 while the division by 0 makes `utr1` "fel". An empty price, or one
        // that starts with a word, reads as 0 and ends the same way.
        ypkRow("price 0", "5.3", "50", "0", "6.625", "fel");
        ypkRow("empty price", "5.3", "50", "", "6.625", "fel");
        ypkRow("a price after a word", "5.3", "50", "kr 12", "6.625", "fel");
        ypkRow("nothing at all, 0 / 0", "", "", "", "0", "fel");
        ypkRow("huge values overflow", "1e200", "1e200", "10", "fel", "fel");
        // 40 * 1e300 / 40 = 1e300 fits in a double, but 1e300 * 10 / 1e-300 would be about 1e601,
        // so only the factor becomes "fel".
        ypkRow("a tiny price overflows only the factor", "40", "1e300", "1e-300", "1E+300", "fel");
        // 0.004 * 0.1 / 40 = 0.00001, which is expected in E form with a two-digit exponent.
        ypkRow("small results in E form", "0.004", "0.1", "10", "1E-05", "1E-05");
    }
    void ypk()
    {
        QFETCH(QString, procent);
        QFETCH(QString, mangd);
        QFETCH(QString, pris);
        QFETCH(QString, utr2);
        QFETCH(QString, utr1);
        TestApp t;
        QWidget *w = t.show(QStringLiteral("ypk"));
        enter(w, "procent", procent);
        enter(w, "mangd", mangd);
        enter(w, "pris", pris);
        click(w, "Command1");
        QCOMPARE(caption(w, "utr2"), utr2);
        QCOMPARE(caption(w, "utr1"), utr1);
        QCOMPARE(calc::spiritCentilitresText(procent, mangd), utr2);
        QCOMPARE(calc::ypkFactorText(procent, mangd, pris), utr1);
    }

    void raknaControls_data()
    {
        addControlColumns();
        // The four numbers are left, top, width and height. The buttons form a two by two grid in
        // which neighbours overlap by 15: the first column ends at 2175 and the second starts at
        // 2160. The bottom row ends at 1440 + 1455 = 2895, the window height expected below.
        controlRow("cmdypk", "QPushButton", {0, 0, 2175, 1455}, QStringLiteral("YPK"));
        controlRow("cmdcigg", "QPushButton", {2160, 0, 2175, 1455}, QStringLiteral("cigaretter"));
        controlRow("cmdexit", "QPushButton", {0, 1440, 2175, 1455}, QStringLiteral("bye"));
        controlRow("cmdovanlig", "QPushButton", {2160, 1440, 2175, 1455}, QStringLiteral("ovanliga knappen"));
    }
    void raknaControls()
    {
        TestApp t;
        QWidget *w = t.show(QStringLiteral("rakna"));
        // This runs again for each control row, so a wrong window size or title fails all the
        // rows, while a wrong control fails just its own.
        verifyWindow(w, "rakna", QStringLiteral("rakna"), 4350, 2895);
        verifyControlRow(w);
    }

    void ciggControls_data()
    {
        addControlColumns();
        controlRow("lab1", "QLabel", {0, 0, 2775, 495}, QStringLiteral("Ciggkostnader"));
        controlRow("lab2", "QLabel", {0, 600, 975, 255}, QStringLiteral(" Paketpris:"));
        controlRow("txtpris", "QLineEdit", {960, 600, 735, 285}, QStringLiteral("38.50"));
        controlRow("lab3", "QLabel", {0, 840, 975, 255}, QStringLiteral(" Cigg/dag"));
        controlRow("txtdag", "QLineEdit", {960, 840, 735, 285}, QStringLiteral("10"));
        controlRow("lab4", "QLabel", {0, 1080, 975, 255}, QStringLiteral(" Dagar"));
        controlRow("txtdagar", "QLineEdit", {960, 1080, 735, 285}, QStringLiteral("30"));
        controlRow("go", "QPushButton", {1800, 600, 495, 735}, QStringLiteral("Go"));
        controlRow("lab5", "QLabel", {0, 1680, 975, 255}, QStringLiteral(" Pengar"));
        controlRow("pengar", "QLabel", {960, 1680, 735, 255}, QString());
        controlRow("exit", "QPushButton", {2040, 3120, 615, 495}, QStringLiteral("Bye"));
    }
    void ciggControls()
    {
        TestApp t;
        QWidget *w = t.show(QStringLiteral("cigg"));
        verifyWindow(w, "cigg", QStringLiteral("ciggaretter"), 2595, 3585);
        verifyControlRow(w);
    }

    void ypkControls_data()
    {
        addControlColumns();
        controlRow("lab1", "QLabel", {360, 120, 855, 375}, QStringLiteral("Procent halt %"));
        controlRow("lab2", "QLabel", {1200, 120, 615, 495}, QStringLiteral("Mängd (cl)"));
        controlRow("lab3", "QLabel", {1920, 120, 615, 495}, QStringLiteral("Pris (kr)"));
        controlRow("procent", "QLineEdit", {360, 600, 735, 285}, QStringLiteral("5.3"));
        controlRow("mangd", "QLineEdit", {1080, 600, 735, 285}, QStringLiteral("50"));
        controlRow("pris", "QLineEdit", {1800, 600, 735, 285}, QStringLiteral("10"));
        controlRow("Command1", "QPushButton", {1080, 960, 735, 255}, QStringLiteral("beräkna"));
        controlRow("Label3", "QLabel", {360, 1320, 1335, 255}, QStringLiteral("ypk-faktor:"));
        controlRow("utr1", "QLabel", {1680, 1320, 855, 375}, QString());
        controlRow("Label4", "QLabel", {360, 1560, 1335, 495}, QStringLiteral("antal cl 40%ig sprit:"));
        controlRow("utr2", "QLabel", {1680, 1680, 855, 375}, QString());
        controlRow(
            "Label5", "QLabel", {360, 2160, 2175, 855},
            QStringLiteral(
                "ypk = yrsel per krona. ypkfaktor = antal cl av 40%ig sprit (omräknat) man får för 10 kr."));
        controlRow("cmdexit", "QPushButton", {2280, 3360, 735, 615}, QStringLiteral("bye"));
    }
    void ypkControls()
    {
        TestApp t;
        QWidget *w = t.show(QStringLiteral("ypk"));
        verifyWindow(w, "ypk", QStringLiteral("ypk-alc 1.0"), 3030, 3990);
        verifyControlRow(w);
    }

    void windowSettings_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<QPoint>("position"); // twips; (-1, -1) where the desktop chooses
        // The first name in each tab list is also the control expected to have the focus when the
        // window opens, so the order matters twice. For `cigg` that is the closing button, not the
        // first text box.
        QTest::addRow("rakna") << "rakna" << QStringList{"cmdypk", "cmdcigg", "cmdexit", "cmdovanlig"}
                               << QPoint(645, 1395);
        QTest::addRow("cigg") << "cigg" << QStringList{"exit", "txtpris", "txtdag", "txtdagar", "go"}
                              << QPoint(-1, -1);
        QTest::addRow("ypk") << "ypk" << QStringList{"procent", "mangd", "pris", "Command1", "cmdexit"}
                             << QPoint(2595, 1935);
    }
    void windowSettings()
    {
        QFETCH(QString, form);
        QFETCH(QStringList, tabs);
        QFETCH(QPoint, position);
        TestApp t;
        QWidget *w = t.show(form);
        QCOMPARE(ui::tabOrder(w), tabs);
        // Focus arrives only once the window has been activated, which may take some turns of the
        // event loop, so this check retries instead of comparing at once.
        QTRY_COMPARE(QApplication::focusWidget(), w->findChild<QWidget *>(tabs.first()));
        // No border, no title bar, not in the task bar.
        QVERIFY(w->windowFlags() & Qt::FramelessWindowHint);
        // The window type is a value, not a single flag: `Qt::Tool` shares bits with `Qt::Dialog`
        // and `Qt::Popup`. Testing with `&` alone would accept those as well, so the masked type
        // is compared whole.
        QVERIFY((w->windowFlags() & Qt::WindowType_Mask) == Qt::Tool);
        // An x of -1 marks a window whose place is left to the desktop, so there is no fixed
        // position to compare.
        if (position.x() >= 0)
            QCOMPARE(w->pos(), QPoint(ui::px(position.x()), ui::px(position.y())));
    }

    void look()
    {
        TestApp t;
        QWidget *rakna = t.show(QStringLiteral("rakna"));
        QCOMPARE(ui::background(control<QPushButton>(rakna, "cmdypk")), QColor(0, 0, 0xFF));
        QCOMPARE(ui::background(control<QPushButton>(rakna, "cmdovanlig")), QColor(0xFF, 0xFF, 0));
        QVERIFY(control<QPushButton>(rakna, "cmdcigg")->font().bold());

        QWidget *cigg = t.show(QStringLiteral("cigg"));
        QCOMPARE(ui::background(cigg), QColor(0xE0, 0xE0, 0xE0));
        // The expected colour goes through `ui::toQColor` instead of being written as red, green
        // and blue, so the test checks which colour code the label uses and not what it is turned
        // into.
        QCOMPARE(ui::background(control<QLabel>(cigg, "pengar")), ui::toQColor(0x80000005));
        QVERIFY(control<QLabel>(cigg, "pengar")->frameShape() == QFrame::Box);

        QWidget *ypk = t.show(QStringLiteral("ypk"));
        QCOMPARE(ui::background(ypk), QColor(0xFF, 0xC0, 0xFF));
        QCOMPARE(ui::background(control<QLabel>(ypk, "utr1")), QColor(0xFF, 0x80, 0xFF));
        QCOMPARE(ui::textColour(control<QLabel>(ypk, "utr2")), QColor(0xFF, 0xFF, 0xFF));
        QCOMPARE(ui::background(control<QLineEdit>(ypk, "procent")), ui::toQColor(0x8000000E));
        // cmdexit shows the window's own font.
        QCOMPARE(control<QPushButton>(ypk, "cmdexit")->font(), ypk->font());
        QCOMPARE(ypk->font().family(), QStringLiteral("DejaVu Sans Mono"));
    }

    // Every control with a font of its own; the rest show the window's.
    void fonts_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QFont>("font");
        // The expected font is built with `ui::font` from the face name, so if that function
        // substitutes another family, the expected value follows. The rows therefore pin face,
        // size and weight without naming the family finally shown.
        const auto row = [](const char *form, const char *name, const char16_t *face, double points,
                            bool bold) {
            QTest::addRow("%s %s", form, name)
                << QString::fromLatin1(form) << QString::fromLatin1(name) << ui::font(face, points, bold);
        };
        for (const char *name : {"cmdypk", "cmdcigg", "cmdexit", "cmdovanlig"})
            row("rakna", name, u"Century Gothic", 12, true);
        row("cigg", "lab1", u"Tahoma", 20.25, false);
        for (const char *name : {"lab2", "lab3", "lab4", "lab5"})
            row("cigg", name, u"Tahoma", 9, false);
        row("cigg", "go", u"Tahoma", 12, true);
        row("cigg", "exit", u"MS Sans Serif", 8.25, true);
        row("cigg", "txtpris", u"MS Sans Serif", 8.25, false);
        for (const char *name : {"lab1", "lab2", "lab3"})
            row("ypk", name, u"Verdana", 8.25, true);
        for (const char *name : {"Label3", "Label4"})
            row("ypk", name, u"Verdana", 9, true);
        for (const char *name : {"procent", "mangd", "pris", "Command1"})
            row("ypk", name, u"MS Sans Serif", 8.25, false);
        for (const char *name : {"utr1", "utr2"})
            row("ypk", name, u"Verdana", 9, false);
        row("ypk", "Label5", u"Verdana", 8.25, false);
        // `look()` expects this button to have the window's own font, whose family is "DejaVu Sans
        // Mono". Both tests can pass only if `ui::font` turns "Fixedsys" into that family.
        row("ypk", "cmdexit", u"Fixedsys", 9, true);
    }
    void fonts()
    {
        QFETCH(QString, form);
        QFETCH(QString, name);
        QFETCH(QFont, font);
        TestApp t;
        QWidget *w = t.show(form);
        const QFont shown = w->findChild<QWidget *>(name)->font();
        // Family, size and weight are compared one by one, because `==` on two `QFont` objects
        // would also compare attributes this table says nothing about.
        QCOMPARE(shown.family(), font.family());
        QCOMPARE(shown.pointSizeF(), font.pointSizeF());
        QCOMPARE(shown.bold(), font.bold());
    }

    void navigation()
    {
        TestApp t;
        // Declared after `t`, the log is destroyed before it, so windows that go when `t` is torn
        // down are not logged. It already exists when the menu is first shown, which is why the
        // events are cleared before each click whose order is checked.
        WindowLog log;
        QWidget *rakna = t.show(QStringLiteral("rakna"));

        // The cigarette calculator comes up before the menu goes.
        log.events.clear();
        click(rakna, "cmdcigg");
        QCOMPARE(log.events, (QStringList{"+cigg", "-rakna"}));
        // The hiding is checked at once, but the window may leave `t.windows` only after the event
        // loop has run. From here on the old `rakna` pointer must not be used; the menu is looked
        // up again when it returns.
        QTRY_VERIFY(!t.windows.find(QStringLiteral("rakna")));
        QWidget *cigg = t.windows.find(QStringLiteral("cigg"));
        QVERIFY(cigg && cigg->isVisible());

        // Changed texts do not survive closing.
        enter(cigg, "txtpris", QStringLiteral("99"));
        log.events.clear();
        click(cigg, "exit");
        QCOMPARE(log.events, (QStringList{"-cigg", "+rakna"}));
        QTRY_VERIFY(!t.windows.find(QStringLiteral("cigg")));

        // "ovanliga knappen" keeps its new caption until the menu is made again.
        rakna = t.windows.find(QStringLiteral("rakna"));
        click(rakna, "cmdovanlig");
        click(rakna, "cmdovanlig");
        // The caption is read after two clicks; what a single click shows is not checked here.
        QCOMPARE(caption(rakna, "cmdovanlig"), QStringLiteral("tromb ban vilp"));

        // The menu goes before the ypk window comes up.
        log.events.clear();
        click(rakna, "cmdypk");
        QCOMPARE(log.events, (QStringList{"-rakna", "+ypk"}));
        QTRY_VERIFY(!t.windows.find(QStringLiteral("rakna")));
        QWidget *ypk = t.windows.find(QStringLiteral("ypk"));
        click(ypk, "cmdexit");
        QTRY_VERIFY(!t.windows.find(QStringLiteral("ypk")));
        rakna = t.windows.find(QStringLiteral("rakna"));
        QVERIFY(rakna && rakna->isVisible());
        // The first caption is back although the old menu's had been changed, which shows that
        // returning from `ypk` built a new menu instead of showing the old one again.
        QCOMPARE(caption(rakna, "cmdovanlig"), QStringLiteral("ovanliga knappen"));

        click(rakna, "cmdcigg");
        QTRY_VERIFY(!t.windows.find(QStringLiteral("rakna")));
        // The 99 typed earlier is gone and the box holds its first text again, so this is a new
        // `cigg` window.
        QCOMPARE(caption(t.windows.find(QStringLiteral("cigg")), "txtpris"), QStringLiteral("38.50"));
        click(t.windows.find(QStringLiteral("cigg")), "exit");
        QTRY_VERIFY(!t.windows.find(QStringLiteral("cigg")));

        // "bye" only closes the menu.
        log.events.clear();
        click(t.windows.find(QStringLiteral("rakna")), "cmdexit");
        // Comparing the whole list also proves that no other named window was shown or hidden by
        // the click.
        QCOMPARE(log.events, QStringList{"-rakna"});
        QTRY_VERIFY(!t.windows.find(QStringLiteral("rakna")));
    }
};

// Supplies `main()`, which creates the `QApplication` that `qApp` refers to and runs the slots.
// The moc file is included below because the `Q_OBJECT` class is defined in this source file and
// not in a header.
QTEST_MAIN(TestCalcWindows)
#include "tst_calc_windows.moc"
