#include "app/app.h"
#include "test_app.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QRadioButton>
#include <QTest>

// Results and messages that would not fit their label, in the windows that show them: the label
// keeps its text, shows it condensed, smaller or elided, and never cuts a line's bottom.
namespace {

const QString kEllipsis(QChar(0x2026));

// Pixels that differ from the background.
int ink(const QImage &image, const QRect &area, const QColor &background)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixelColor(x, y) != background)
                ++n;
        }
    }
    return n;
}

// The face a label draws `shown` in: its font at that stretch and, when given, that size.
QFont faceOf(const QLabel *label, int stretch, qreal points)
{
    QFont font = label->font();
    font.setStretch(stretch);
    if (points > 0)
        font.setPointSizeF(points);
    return font;
}

// The label shows `shown`, whole, in that face (stretch, points: 0 for the font's size): as
// much ink inside its frame as the same text drawn in it with room all round. What it shows is
// written out in each test, so the check does not take the fitting rule's word for it.
void verifyShows(QLabel *label, const QString &shown, int stretch = 100, qreal points = 0)
{
    const QImage drawn = label->grab().toImage();
    const QColor background = label->palette().color(label->backgroundRole());
    QImage free(drawn.width() + 40, drawn.height() + 200, drawn.format());
    free.fill(background);
    QPainter p(&free);
    p.setFont(faceOf(label, stretch, points));
    p.setPen(label->palette().color(label->foregroundRole()));
    p.drawText(QRect(20, 20, label->contentsRect().width(), drawn.height() + 160),
               Qt::AlignLeft | Qt::AlignTop | (label->wordWrap() ? Qt::TextWordWrap : 0), shown);
    p.end();
    QCOMPARE(ink(drawn, label->contentsRect(), background), ink(free, free.rect(), background));
}

QString accessibleName(QWidget *w)
{
    return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
}

// An elided text: painted whole as elided, the whole text as tooltip and accessible name.
// The label keeps its text, shows `shown` (ending in "…") in that face, and offers the whole
// text as its tooltip and accessible name.
void verifyElided(QLabel *label, const QString &text, const QString &shown, int stretch, qreal points)
{
    QCOMPARE(label->text(), text);
    QVERIFY(shown.endsWith(kEllipsis));
    verifyShows(label, shown, stretch, points);
    QCOMPARE(label->toolTip(), text);
    QCOMPARE(accessibleName(label), text);
}

} // namespace

class TestFittedWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { app::applyLook(*qApp); }

    // 55.55 kr a pack, 23 a day for 3653 days: too long a cost for "pengar" even condensed at
    // 8 points (57 pixels for a box of 44), so it is elided there.
    void ciggCost()
    {
        TestApp t;
        QWidget *cigg = t.show(QStringLiteral("cigg"));
        control<QLineEdit>(cigg, "txtpris")->setText(QStringLiteral("55.55"));
        control<QLineEdit>(cigg, "txtdag")->setText(QStringLiteral("23"));
        control<QLineEdit>(cigg, "txtdagar")->setText(QStringLiteral("3653"));
        click(cigg, "go");
        auto *pengar = control<QLabel>(cigg, "pengar");
        verifyElided(pengar, QStringLiteral("233362.7725"), QStringLiteral("233362.\u2026"), QFont::Condensed, 8);
        QCOMPARE(pengar->font().stretch(), int(QFont::AnyStretch));

        // A cost that fits is shown as it is, and the tooltip goes.
        control<QLineEdit>(cigg, "txtpris")->setText(QStringLiteral("38.50"));
        control<QLineEdit>(cigg, "txtdag")->setText(QStringLiteral("10"));
        control<QLineEdit>(cigg, "txtdagar")->setText(QStringLiteral("1"));
        click(cigg, "go");
        QCOMPARE(pengar->text(), QStringLiteral("19.25"));
        verifyShows(pengar, QStringLiteral("19.25"));
        QCOMPARE(pengar->toolTip(), QString());
    }

    // "no cards" in the big card label, where only "no" or "n…" showed: whole, in a smaller size.
    void noCards()
    {
        TestApp t;
        QWidget *spela = t.show(QStringLiteral("spela"));
        control<QLineEdit>(spela, "Text1")->setText(QStringLiteral("0"));
        click(spela, "dra");
        auto *card = control<QLabel>(spela, "labkort");
        QCOMPARE(card->text(), QStringLiteral("no cards"));
        verifyShows(card, QStringLiteral("no cards"), 100, 10.5);
        QCOMPARE(card->toolTip(), QString());
        QCOMPARE(accessibleName(card), QStringLiteral("no cards"));
        QCOMPARE(card->font().pointSizeF(), 18.0);

        click(spela, "blanda");
        verifyShows(card, card->text());
        QCOMPARE(card->toolTip(), QString());
    }

    // A long name in the high-score table stays on its line, clear of the points.
    void longHighScoreName()
    {
        TestApp t;
        QWidget *spela = t.show(QStringLiteral("spela"));
        click(spela, "kvitt");
        auto *name = control<QLineEdit>(spela, "namn");
        QVERIFY(name->isVisible());
        name->setText(QStringLiteral("Bengt-Göran Karlsson"));
        click(spela, "putput");
        auto *first = control<QLabel>(spela, "Label1(0)");
        const QString shown = QStringLiteral("Bengt-Göra\u2026");
        verifyElided(first, QStringLiteral("Bengt-Göran Karlsson"), shown, QFont::Condensed, 8);
        const QRect points = control<QLabel>(spela, "Label1(1)")->geometry();
        const int drawnRight =
            first->x() + int(QFontMetricsF(faceOf(first, QFont::Condensed, 8)).horizontalAdvance(shown));
        QVERIFY2(drawnRight < points.left(), qPrintable(QString::number(drawnRight)));
    }

    // "Alla glosor klara" kept a blank's width clear of "föregående", which lies over its label.
    void allWordsDone()
    {
        TestApp t;
        t.write(QStringLiteral("glos/filer.kvr"), " 1 \r\nett\r\n");
        t.write(QStringLiteral("glos/ett.kovra"), " 1 \r\nhund\r\n");
        t.write(QStringLiteral("glos/ett2.kovra"), " 1 \r\ndog\r\n");
        QWidget *test = t.show(QStringLiteral("glostest"));
        control<QListWidget>(test, "listfiler")->setCurrentRow(0);
        click(test, "oppna");
        control<QLineEdit>(test, "txtsvar")->setText(QStringLiteral("dog"));
        click(test, "ratta");
        auto *info = control<QLabel>(test, "info");
        QCOMPARE(info->text(), QStringLiteral("Alla glosor klara"));
        QCOMPARE(info->toolTip(), QString()); // whole: an elided text would be its tooltip

        // No white of the message in the blank before "föregående", on the lines beside it.
        const QRect previous = control<QLabel>(test, "Label3")->geometry();
        const int blank = QFontMetrics(info->font()).horizontalAdvance(u' ');
        const QImage window = test->grab().toImage();
        const QRect gap(previous.left() - blank, previous.top(), blank, previous.height());
        QCOMPARE(ink(window, gap, Qt::black), 0);
    }

    // The verdict label is 17 pixels with a frame; "Börja" keeps the bottom of its "j".
    void descenders()
    {
        TestApp t;
        QWidget *spela = t.show(QStringLiteral("spela"));
        auto *verdict = control<QLabel>(spela, "Label2");
        QCOMPARE(verdict->text(), QStringLiteral("Börja"));
        QCOMPARE(verdict->height(), 17);
        verifyShows(verdict, QStringLiteral("Börja"));
    }

    // Every fixed caption of a button fits its button, condensed at most: none is elided.
    void fixedCaptionsFit_data()
    {
        QTest::addColumn<QString>("form");
        for (const char *form : {"start", "losenord", "glosor", "glosbygg", "glostest", "spela", "notepad",
                                 "skriva", "byggare", "rakna", "cigg", "ypk"})
            QTest::addRow("%s", form) << QString::fromLatin1(form);
    }
    void fixedCaptionsFit()
    {
        QFETCH(QString, form);
        TestApp t;
        QWidget *w = t.show(form);
        for (QAbstractButton *b : w->findChildren<QAbstractButton *>()) {
            if (b->text().isEmpty())
                continue;
            const int room = b->width() - (qobject_cast<QRadioButton *>(b) ? 20 : 6);
            QVERIFY2(QFontMetrics(b->font()).horizontalAdvance(b->text()) <= room, qPrintable(b->objectName()));
            QVERIFY2(b->font().stretch() == QFont::AnyStretch || b->font().stretch() == QFont::Condensed,
                     qPrintable(b->objectName()));
        }
    }

    // "högre" and "lägre" side by side take the same face.
    void optionsAlike()
    {
        TestApp t;
        QWidget *spela = t.show(QStringLiteral("spela"));
        auto *more = control<QRadioButton>(spela, "more");
        auto *less = control<QRadioButton>(spela, "less");
        QCOMPARE(more->font().stretch(), int(QFont::Condensed));
        QCOMPARE(less->font().stretch(), more->font().stretch());
        QCOMPARE(less->font().pointSizeF(), more->font().pointSizeF());
    }
};

QTEST_MAIN(TestFittedWindows)
#include "tst_fitted_windows.moc"
