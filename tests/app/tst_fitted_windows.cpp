#include "app/app.h"
#include "test_app.h"
#include "ui/text_fit.h"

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

// The label shows the text its fit gives, whole: as much ink inside its frame as the same text
// drawn in the same face and lines with room all round.
void verifyDrawnWhole(QLabel *label)
{
    const ui::Fit fit = ui::labelFit(label);
    const QImage shown = label->grab().toImage();
    const QColor background = label->palette().color(label->backgroundRole());
    const QFont font = fit.face(label->font());
    const bool wrap = (label->wordWrap() || fit.wrapped) && !fit.elided;
    QImage free(shown.width() + 40, shown.height() + 200, shown.format());
    free.fill(background);
    QPainter p(&free);
    p.setFont(font);
    p.setPen(label->palette().color(label->foregroundRole()));
    p.drawText(QRect(20, 20, label->contentsRect().width(), shown.height() + 160),
               Qt::AlignLeft | Qt::AlignTop | (wrap ? Qt::TextWordWrap : 0), fit.shown);
    p.end();
    QCOMPARE(ink(shown, label->contentsRect(), background), ink(free, free.rect(), background));
}

QString accessibleName(QWidget *w)
{
    return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
}

// An elided text: painted whole as elided, the whole text as tooltip and accessible name.
void verifyElided(QLabel *label, const QString &text)
{
    QCOMPARE(label->text(), text);
    const ui::Fit fit = ui::labelFit(label);
    QVERIFY2(fit.elided && fit.shown.contains(kEllipsis), qPrintable(fit.shown));
    verifyDrawnWhole(label);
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
        verifyElided(pengar, QStringLiteral("233362.7725"));
        QVERIFY(ui::labelFit(pengar).shown.startsWith(QStringLiteral("23336")));
        QCOMPARE(pengar->font().stretch(), int(QFont::AnyStretch));

        // A cost that fits is shown as it is, and the tooltip goes.
        control<QLineEdit>(cigg, "txtpris")->setText(QStringLiteral("38.50"));
        control<QLineEdit>(cigg, "txtdag")->setText(QStringLiteral("10"));
        control<QLineEdit>(cigg, "txtdagar")->setText(QStringLiteral("1"));
        click(cigg, "go");
        const ui::Fit fits = ui::labelFit(pengar);
        QCOMPARE(pengar->text(), QStringLiteral("19.25"));
        QCOMPARE(fits.shown, pengar->text());
        QCOMPARE(fits.stretch, 100);
        QVERIFY(!fits.elided);
        verifyDrawnWhole(pengar);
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
        const ui::Fit fit = ui::labelFit(card);
        QVERIFY(!fit.elided);
        QCOMPARE(fit.shown, QStringLiteral("no cards"));
        QVERIFY2(fit.points >= ui::kFloorPoints && fit.points < 18, qPrintable(QString::number(fit.points)));
        verifyDrawnWhole(card);
        QCOMPARE(card->toolTip(), QString());
        QCOMPARE(accessibleName(card), QStringLiteral("no cards"));
        QCOMPARE(card->font().pointSizeF(), 18.0);

        click(spela, "blanda");
        QCOMPARE(ui::labelFit(card).elided, false);
        card->grab();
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
        verifyElided(first, QStringLiteral("Bengt-Göran Karlsson"));
        const QRect points = control<QLabel>(spela, "Label1(1)")->geometry();
        const int drawnRight = first->x() + int(QFontMetricsF([&] {
                                                    return ui::labelFit(first).face(first->font());
                                                }())
                                                    .horizontalAdvance(ui::labelFit(first).shown));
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
        QVERIFY(!ui::labelFit(info).elided);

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
        QVERIFY(!ui::labelFit(verdict).elided);
        verifyDrawnWhole(verdict);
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
            const int padding = qobject_cast<QRadioButton *>(b) ? 20 : 6;
            const ui::Fit fit = ui::fitText(b->text(), b->font(), {b->width() - padding, b->height()}, false);
            QVERIFY2(!fit.elided, qPrintable(b->objectName()));
            QCOMPARE(b->font().stretch() == QFont::AnyStretch ? 100 : b->font().stretch(), fit.stretch);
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
