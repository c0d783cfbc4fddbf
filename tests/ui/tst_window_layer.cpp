/*
 * Checks the ui layer on live widgets: colour values, font mapping, window setup, showing and
 * closing through the window manager, and which control holds the focus. Small helpers build
 * windows with ui::setupWindow and the ui control functions, with window sizes given in units of
 * which 15 make a pixel. The tests read the outcome back through the ui getters and also through
 * Qt itself, as drawn pixels, window flags or the focus widget. Table tests take their rows from
 * the function of the same name ending in _data. The style is set once before the tests, as the
 * drawn colours depend on it.
 */
#include "ui/controls.h"
#include "ui/focus.h"
#include "ui/look.h"
#include "ui/window.h"
#include "ui/window_manager.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStyleFactory>
#include <QTest>

namespace {

// A window whose first control in tab order is created last, with focus handlers that log.
struct Logged
{
    // The boxes are children of the window, so all three pointers are good for as long as the
    // window lives.
    QWidget *window = nullptr;
    QLineEdit *first = nullptr;
    QLineEdit *second = nullptr;
};

// Builds the window and makes both boxes append lines such as "got first" to the log. The handlers
// keep a reference to log, so the caller's list must outlive the window.
Logged makeLogged(QStringList &log)
{
    Logged l;
    l.window = new QWidget;
    ui::setupWindow(l.window, {"logged", QStringLiteral("logged"), 3000, 2000, std::nullopt, std::nullopt});
    ui::label(l.window, "caption", QStringLiteral("x"), {0, 0, 1000, 300});
    // Created before "first" although it stands lower down. Qt's own tab order follows creation,
    // so without the setTabOrder call below this box would be the starting one.
    l.second = ui::lineEdit(l.window, "second", QStringLiteral("2"), {0, 900, 1500, 300});
    l.first = ui::lineEdit(l.window, "first", QStringLiteral("1"), {0, 450, 1500, 300});
    auto *focus = new ui::FocusEvents(l.window);
    for (QLineEdit *box : {l.first, l.second}) {
        // The name is copied into the handlers because this local is gone by the time they run;
        // log goes in by reference so that the lines reach the caller.
        const QString name = box->objectName();
        focus->onGotFocus(box, [&log, name] { log << QStringLiteral("got ") + name; });
        focus->onLostFocus(box, [&log, name] { log << QStringLiteral("lost ") + name; });
    }
    ui::setTabOrder({l.first, l.second});
    return l;
}

// Makes a window with one empty line edit named "box", which the tests look up by that name. The
// result is a bare pointer: some tests put it in a unique_ptr, others return it from a factory
// given to the WindowManager.
QWidget *plainWindow(const char *form, ui::Border border = ui::Border::FixedSingle)
{
    auto *w = new QWidget;
    ui::setupWindow(w, {form, QString::fromLatin1(form), 3000, 2000, std::nullopt, std::nullopt, border});
    ui::lineEdit(w, "box", QString(), {0, 0, 1500, 300});
    return w;
}

// The colour at the middle of a control as drawn.
QColor drawnMiddle(QWidget *control)
{
    // The centre is computed from the image and not from the widget, because on a scaled display
    // the grabbed image has more pixels than the widget's own size says.
    const QImage image = control->grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

// Each test builds its own windows, so the tests share nothing but the application's style and
// palette. A test that changes either must put it back.
class TestWindowLayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A fixed style keeps the drawn colours the same on all desktops; the bounds for the button
    // face in colouredControls() are made for Fusion's shading.
    void initTestCase() { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }

    // Rows for colours(), which runs once for each. A plain value holds red in the low byte, then
    // green, then blue: 0x0080FF gives red 0xFF, green 0x80 and blue 0. With the top bit set, the
    // low byte is the number of a system colour instead: 0x80000012 is number 18.
    void colours_data()
    {
        QTest::addColumn<quint32>("colour");
        QTest::addColumn<QColor>("expected");
        QTest::addRow("red is the low byte") << quint32(0x0000FF) << QColor(0xFF, 0, 0);
        QTest::addRow("blue is the high byte") << quint32(0xFF0000) << QColor(0, 0, 0xFF);
        QTest::addRow("orange") << quint32(0x0080FF) << QColor(0xFF, 0x80, 0);
        QTest::addRow("light blue") << quint32(0xFF8080) << QColor(0x80, 0x80, 0xFF);
        // System colours from the light palette.
        QTest::addRow("window background 5") << quint32(0x80000005) << QColor(Qt::white);
        QTest::addRow("window text 8") << quint32(0x80000008) << QColor(Qt::black);
        QTest::addRow("highlight text 14") << quint32(0x8000000E) << QColor(Qt::white);
        QTest::addRow("button text 18") << quint32(0x80000012) << QColor(Qt::black);
        QTest::addRow("inactive title text 19") << quint32(0x80000013) << QColor(Qt::black);
    }
    // The same whatever palette the desktop gives the application.
    void colours()
    {
        QFETCH(quint32, colour);
        QFETCH(QColor, expected);
        QCOMPARE(ui::toQColor(colour), expected);
        const QPalette desktop = QApplication::palette();
        // A dark palette stands for a dark desktop. If system colours were looked up in the
        // application palette, the white and black rows would change here.
        QApplication::setPalette(QPalette(QColor(0x30, 0x30, 0x30)));
        const QColor onDark = ui::toQColor(colour);
        // Restored before the comparison, because a failing QCOMPARE returns from the function at
        // once and would leave the dark palette to the tests that follow.
        QApplication::setPalette(desktop);
        QCOMPARE(onDark, expected);
    }

    // Each kind of control shows the colour it is given where the user sees it.
    void colouredControls()
    {
        std::unique_ptr<QWidget> window(plainWindow("colours"));
        // The controls have empty texts, so the middle pixel read by drawnMiddle() shows the
        // background and not part of a letter.
        auto *button = ui::button(window.get(), "b", QString(), {0, 600, 1500, 450}, 0x0000FF);
        auto *label = ui::label(window.get(), "l", QString(), {0, 1200, 1500, 450});
        ui::setBackground(label, 0x00C000);
        ui::setTextColour(label, 0xFFFFFF);
        auto *box = control(window.get());
        ui::setBackground(box, 0xFF0000);
        window->show();

        // The getters tell what colour was set, the pixels below what the style really paints. A
        // style may ignore a palette entry, so the one does not prove the other.
        QCOMPARE(ui::background(button), QColor(0xFF, 0, 0));
        QCOMPARE(ui::background(label), QColor(0, 0xC0, 0));
        QCOMPARE(ui::textColour(label), QColor(0xFF, 0xFF, 0xFF));
        QCOMPARE(ui::background(box), QColor(0, 0, 0xFF));
        const QColor drawnButton = drawnMiddle(button);
        // Fusion shades the face, lighter than the colour but plainly red, not the grey face.
        QVERIFY2(drawnButton.red() > 200 && drawnButton.green() < 160 && drawnButton.blue() < 160,
                 qPrintable(drawnButton.name()));
        QCOMPARE(drawnMiddle(label), QColor(0, 0xC0, 0));
        QCOMPARE(drawnMiddle(box), QColor(0, 0, 0xFF));
    }

    // Rows for fonts(): a font name asked for, and the family that must stand in for it. The
    // Fixedsys rows alone expect bold, at both sizes, and a name without a mapping, such as
    // Symbol, gets the sans serif family.
    void fonts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("points");
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("bold");
        QTest::addRow("Fixedsys") << "Fixedsys" << 9.0 << "DejaVu Sans Mono" << true;
        QTest::addRow("Fixedsys large") << "Fixedsys" << 18.0 << "DejaVu Sans Mono" << true;
        QTest::addRow("Tahoma") << "Tahoma" << 8.25 << "DejaVu Sans" << false;
        QTest::addRow("MS Sans Serif") << "MS Sans Serif" << 8.25 << "DejaVu Sans" << false;
        QTest::addRow("Verdana") << "Verdana" << 12.0 << "DejaVu Sans" << false;
        QTest::addRow("Times New Roman") << "Times New Roman" << 14.0 << "DejaVu Serif" << false;
        QTest::addRow("unknown falls back") << "Symbol" << 8.25 << "DejaVu Sans" << false;
    }
    void fonts()
    {
        QFETCH(QString, name);
        QFETCH(double, points);
        QFETCH(QString, family);
        QFETCH(bool, bold);
        const QFont f = ui::font(name, points);
        QCOMPARE(f.family(), family);
        // Sizes such as 8.25 are not whole, so they are read with pointSizeF(); pointSize() would
        // give an integer.
        QCOMPARE(f.pointSizeF(), points);
        QCOMPARE(f.bold(), bold);
        // The stand-in is installed, not replaced by some other face.
        QCOMPARE(QFontInfo(f).family(), family);
    }

    void windowSettings()
    {
        std::unique_ptr<QWidget> fixed(new QWidget);
        // At 15 units to a pixel, 1710 by 1935 becomes 114 by 129 pixels and the position 45, 330
        // becomes 3, 22. The border is left out here, and the checks below expect a window of
        // fixed size from that.
        ui::setupWindow(fixed.get(),
                        {"fixed", QStringLiteral("titel"), 1710, 1935, QPoint(45, 330), 0x000000});
        QCOMPARE(fixed->objectName(), QStringLiteral("fixed"));
        QCOMPARE(fixed->windowTitle(), QStringLiteral("titel"));
        QCOMPARE(fixed->size(), QSize(114, 129));
        // An equal minimum and maximum is what keeps the user from resizing the window.
        QCOMPARE(fixed->minimumSize(), fixed->maximumSize());
        QCOMPARE(fixed->pos(), QPoint(3, 22));
        QCOMPARE(ui::background(fixed.get()), QColor(Qt::black));
        const Qt::WindowFlags flags = fixed->windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));

        // These borders change the window type, which must not cost the window its deletion on
        // close or its part in ending the application when the last window closes.
        for (ui::Border border : {ui::Border::FixedTool, ui::Border::SizableTool, ui::Border::None}) {
            std::unique_ptr<QWidget> w(plainWindow("other", border));
            QVERIFY(w->testAttribute(Qt::WA_DeleteOnClose));
            QVERIFY(w->testAttribute(Qt::WA_QuitOnClose)); // Qt clears it for tool windows
        }
        std::unique_ptr<QWidget> hidden(new QWidget);
        // The closing false makes a tool window even of a sizable border, and the quit attribute
        // has to survive that too.
        ui::setupWindow(hidden.get(), {"hidden", QString(), 1500, 1500, std::nullopt, std::nullopt,
                                       ui::Border::Sizable, false});
        QCOMPARE(hidden->windowType(), Qt::Tool);
        QVERIFY(hidden->testAttribute(Qt::WA_QuitOnClose));
    }

    // The manager keeps a factory under each name and runs it when show() finds no open window.
    // The counter made tells a window brought back from a window built anew.
    void showCreatesOnceAndRaises()
    {
        ui::WindowManager windows;
        int made = 0;
        windows.add(QStringLiteral("w"), [&made] {
            ++made;
            return plainWindow("w", ui::Border::Sizable);
        });
        // An unknown name gives null, and add() alone builds nothing, so find() is null until the
        // first show().
        QCOMPARE(windows.show(QStringLiteral("missing")), nullptr);
        QCOMPARE(windows.find(QStringLiteral("w")), nullptr);

        QWidget *w = windows.show(QStringLiteral("w"));
        QVERIFY(w && w->isVisible());
        QCOMPARE(windows.find(QStringLiteral("w")), w);
        // The text marks this one instance: a rebuilt window would have an empty box.
        auto *box = w->findChild<QLineEdit *>(QStringLiteral("box"));
        box->setText(QStringLiteral("kept"));

        // Open: the same window comes back as it was, also from the task bar.
        w->setWindowState(Qt::WindowMinimized);
        QCOMPARE(windows.show(QStringLiteral("w")), w);
        QCOMPARE(made, 1);
        QCOMPARE(box->text(), QStringLiteral("kept"));
        QVERIFY(!(w->windowState() & Qt::WindowMinimized));

        // Closed: gone at once for the manager, though Qt deletes it later; a new one is made.
        QPointer<QWidget> old = w;
        windows.close(QStringLiteral("w"));
        QCOMPARE(windows.find(QStringLiteral("w")), nullptr);
        QWidget *again = windows.show(QStringLiteral("w"));
        // While the old window waits for its deletion its address cannot be used again, so
        // different pointers do mean different windows.
        QVERIFY(again != old.data());
        QCOMPARE(made, 2);
        QCOMPARE(again->findChild<QLineEdit *>(QStringLiteral("box"))->text(), QString());
        // Runs the event loop until Qt has deleted the old window and the QPointer has turned
        // null. That late deletion must not remove the entry, which by now belongs to the new
        // window.
        QTRY_VERIFY(!old);
        QCOMPARE(windows.find(QStringLiteral("w")), again);
    }

    // Showing focuses the first control in tab order and runs its GotFocus once; getting the
    // focus back from another window or a context menu is not entering the control again.
    void focusOnShow()
    {
        // Declared ahead of the manager and so destroyed after it, since the focus handlers write
        // here by reference.
        QStringList log;
        ui::WindowManager windows;
        Logged logged;
        // The factory fills logged when show() runs it; until then its pointers are null.
        windows.add(QStringLiteral("logged"), [&] {
            logged = makeLogged(log);
            return logged.window;
        });
        windows.add(QStringLiteral("other"), [] { return plainWindow("other"); });

        QWidget *w = windows.show(QStringLiteral("logged"));
        // The handler has already run inside show(), before the window is known to be active. The
        // activation waited for below must not add a second line.
        QCOMPARE(log, QStringList{"got first"});
        QCOMPARE(w->focusWidget(), logged.first);
        QVERIFY(QTest::qWaitForWindowActive(w));
        // A window remembers its own focus widget even when inactive, but the application has one
        // only in the active window, hence the wait before this check.
        QCOMPARE(QApplication::focusWidget(), logged.first);
        QCOMPARE(log, QStringList{"got first"});
        QCOMPARE(ui::tabOrder(w), QStringList({"first", "second"}));

        QWidget *other = windows.show(QStringLiteral("other"));
        QVERIFY(QTest::qWaitForWindowActive(other));
        windows.show(QStringLiteral("logged"));
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(QApplication::focusWidget(), logged.first);

        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                  logged.first->mapToGlobal(QPoint(5, 5)));
        // The menu is a popup that takes the focus for a while. Closing it gives the focus back to
        // the box, and the log compared afterwards must still hold its single line.
        QApplication::sendEvent(logged.first, &menuKey);
        QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
        QApplication::activePopupWidget()->close();
        QTRY_COMPARE(QApplication::focusWidget(), logged.first);
        QCOMPARE(log, QStringList{"got first"});

        // Tab and a click do enter the other control.
        QTest::keyClick(logged.first, Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), logged.second);
        QTest::mouseClick(logged.first, Qt::LeftButton);
        QTRY_COMPARE(QApplication::focusWidget(), logged.first);
        // The control being left logs before the one being entered. This is the whole log since
        // the first show, so the trips to the other window and the menu have left no trace.
        QCOMPARE(log, QStringList({"got first", "lost first", "got second", "lost second", "got first"}));
    }

    // A window without focus handlers also starts at its first control in tab order.
    void plainWindowFocus()
    {
        std::unique_ptr<QWidget> w(new QWidget);
        ui::setupWindow(w.get(), {"plain", QString(), 3000, 2000, std::nullopt, std::nullopt});
        auto *later = ui::button(w.get(), "later", QStringLiteral("b"), {0, 0, 900, 300});
        // This button leads the tab order but is hidden, and a hidden widget cannot take the
        // focus, so the start has to pass to the next control.
        auto *hidden = ui::button(w.get(), "hidden", QStringLiteral("h"), {0, 300, 900, 300});
        auto *start = ui::lineEdit(w.get(), "start", QString(), {0, 600, 900, 300});
        ui::label(w.get(), "label", QStringLiteral("l"), {0, 900, 900, 300});
        hidden->hide();
        ui::setTabOrder({hidden, start, later});
        // A hidden control keeps its place in the order, and the label is not listed at all.
        QCOMPARE(ui::tabOrder(w.get()), QStringList({"hidden", "start", "later"}));
        QVERIFY(!later->autoDefault());
        // Called directly, without a manager, to show that the choice of the first control does
        // not depend on one.
        ui::showNew(w.get());
        QCOMPARE(w->focusWidget(), start);
    }

private:
    // Finds the line edit that plainWindow() names "box"; null if the window has none.
    static QLineEdit *control(QWidget *window)
    {
        return window->findChild<QLineEdit *>(QStringLiteral("box"));
    }
};

// Widgets need a QApplication, which this main function creates before it runs the tests.
QTEST_MAIN(TestWindowLayer)
#include "tst_window_layer.moc"
