#include "app/app.h"
#include "test_app.h"
#include "ui/look.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>

// Every window looks the same on a dark desktop as on a light one: a dark application palette
// (what a dark desktop theme gives Qt) set before the windows are built, or while they are open,
// changes no control's colours and no pixel of any window.
namespace {

enum class Dark { BeforeBuilt, WhileOpen };

const char *const kForms[] = {"start",   "losenord", "glosor",  "glosbygg", "glostest", "spela",
                              "notepad", "skriva",   "byggare", "rakna",    "cigg",     "ypk"};

QPalette darkPalette()
{
    const QColor window(0x35, 0x35, 0x35), text(0xEE, 0xEE, 0xEE);
    QPalette p(text, window, window.lighter(150), window.darker(150), window.darker(120), text, Qt::white,
               QColor(0x2A, 0x2A, 0x2A), window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::Highlight, QColor(0x80, 0xB0, 0xFF));
    p.setColor(QPalette::PlaceholderText, Qt::gray);
    return p;
}

// A window with what it shows in use: the start window unlocked, the calculators with results.
QWidget *open(TestApp &t, const QString &form)
{
    QWidget *w = t.show(form);
    const auto click = [w](const char *name) { control<QAbstractButton>(w, name)->click(); };
    if (form == u"start")
        click("cmdpass");
    else if (form == u"cigg")
        click("go");
    else if (form == u"ypk")
        click("Command1");
    return w;
}

struct Look
{
    // Per control (the window first), its colours in every group and the roles the style uses.
    QList<QPair<QString, QList<QColor>>> colours;
    QImage picture;
};

// What a dark desktop theme gives Qt: a dark application palette, and dark palettes for some
// kinds of widget (platform themes hand out those too).
void goDark()
{
    QApplication::setPalette(darkPalette());
    for (const char *kind : {"QLineEdit", "QPushButton", "QLabel", "QAbstractItemView", "QPlainTextEdit"})
        QApplication::setPalette(darkPalette(), kind);
}

Look lookOf(QWidget *window)
{
    static const QPalette::ColorRole roles[] = {
        QPalette::Window, QPalette::WindowText, QPalette::Base,      QPalette::Text,
        QPalette::Button, QPalette::ButtonText, QPalette::Highlight, QPalette::HighlightedText,
        QPalette::Light,  QPalette::Dark,       QPalette::Mid,       QPalette::PlaceholderText};
    Look look;
    QList<QWidget *> widgets{window};
    widgets += window->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        QList<QColor> colours{ui::background(w), ui::textColour(w)};
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            for (auto role : roles)
                colours << w->palette().color(group, role);
        }
        const QString name =
            w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
        look.colours.append({name, colours});
    }
    look.picture = window->grab().toImage();
    return look;
}

} // namespace

class TestFixedLook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        app::applyLook(*qApp);
        // A steady caret, so two pictures of one window can be compared.
        QApplication::setCursorFlashTime(0);
        m_desktop = QApplication::palette();
    }
    void cleanup()
    {
        QApplication::setPalette(m_desktop);
        for (const char *kind : {"QLineEdit", "QPushButton", "QLabel", "QAbstractItemView", "QPlainTextEdit"})
            QApplication::setPalette(m_desktop, kind);
    }

    void sameOnDarkDesktop_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<Dark>("when");
        for (const char *form : kForms) {
            QTest::addRow("%s, dark before it is built", form)
                << QString::fromLatin1(form) << Dark::BeforeBuilt;
            QTest::addRow("%s, dark while it is open", form) << QString::fromLatin1(form) << Dark::WhileOpen;
        }
    }
    void sameOnDarkDesktop()
    {
        QFETCH(QString, form);
        QFETCH(Dark, when);
        Look expected;
        {
            TestApp light;
            expected = lookOf(open(light, form));
        }

        TestApp t;
        if (when == Dark::BeforeBuilt)
            goDark();
        QWidget *w = open(t, form);
        if (when == Dark::WhileOpen)
            goDark();
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(0x35, 0x35, 0x35));
        const Look seen = lookOf(w);

        QCOMPARE(seen.colours.size(), expected.colours.size());
        for (qsizetype i = 0; i < seen.colours.size(); ++i) {
            QCOMPARE(seen.colours[i].first, expected.colours[i].first);
            QVERIFY2(seen.colours[i].second == expected.colours[i].second, qPrintable(seen.colours[i].first));
        }
        QCOMPARE(seen.picture, expected.picture);
    }

    // The colours the design gives, as literal values, under a dark desktop: system colours and
    // the text colours the windows leave open come from the light palette.
    void literalColoursOnDarkDesktop_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("text");
        const QColor black(Qt::black), white(Qt::white), face(0xEF, 0xEF, 0xEF);
        QTest::addRow("start's background, button text") << "start"
                                                         << "start" << black << black;
        QTest::addRow("start's menu button") << "start"
                                             << "cmdspela" << QColor(0xFF, 0, 0) << black;
        QTest::addRow("start's password box") << "start"
                                              << "txtpass" << white << black;
        QTest::addRow("editor's button") << "skriva"
                                         << "oppna" << white << black;
        QTest::addRow("editor's file label") << "skriva"
                                             << "Label1" << white << black;
        QTest::addRow("card game's title") << "spela"
                                           << "Label5" << QColor(0xFF, 0xFF, 0xC0) << black;
        QTest::addRow("card game's high score") << "spela"
                                                << "Label1(0)" << QColor(0xC0, 0xC0, 0xFF) << black;
        QTest::addRow("card game's points") << "spela"
                                            << "pengar" << QColor(0xFF, 0xC0, 0xFF) << black;
        QTest::addRow("ypk's input value") << "ypk"
                                           << "procent" << white << black;
        QTest::addRow("ypk's button without a colour") << "ypk"
                                                       << "Command1" << face << black;
        QTest::addRow("cigg's input value") << "cigg"
                                            << "txtpris" << white << black;
        QTest::addRow("cigg's result, window colours") << "cigg"
                                                       << "pengar" << white << black;
        QTest::addRow("notes' text") << "notepad"
                                     << "text" << white << black;
    }
    void literalColoursOnDarkDesktop()
    {
        QFETCH(QString, form);
        QFETCH(QString, name);
        QFETCH(QColor, background);
        QFETCH(QColor, text);
        goDark();
        TestApp t;
        QWidget *w = open(t, form);
        QWidget *c = name == form ? w : w->findChild<QWidget *>(name);
        QVERIFY2(c, qPrintable(name));
        QCOMPARE(ui::background(c), background);
        QCOMPARE(ui::textColour(c), text);
    }

private:
    QPalette m_desktop;
};

QTEST_MAIN(TestFixedLook)
#include "tst_fixed_look.moc"
