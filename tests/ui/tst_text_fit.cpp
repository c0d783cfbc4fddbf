/*
 * Tests how text is fitted into a box: ui::fitText for captions, ui::fitMessage for messages, and
 * ui::condenseAlike for captions that must look alike. The data functions measure their texts in
 * the fonts in use and set many boxes exactly at, or a pixel below, the width where the outcome
 * changes, so those rows hold whatever the font's real metrics are. rule() checks a fit against
 * metrics of its own, while message() hands the chosen face back to fitText and so relies on the
 * rule tested first. captions() works on real buttons and reads the stretch from their fonts.
 */
#include "ui/look.h"
#include "ui/text_fit.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPushButton>
#include <QTest>
#include <cmath>

// The fitting rule on its own: which face a text takes in a box, and how it is elided below the
// floor.
namespace {

// AnyStretch as the default means that the stretch ui::font gives is left alone; any other value
// replaces it.
QFont font(const char *name, double points, int stretch = QFont::AnyStretch)
{
    QFont f = ui::font(QString::fromLatin1(name), points);
    if (stretch != QFont::AnyStretch)
        f.setStretch(stretch);
    return f;
}

// Takes the font by value, so setting the stretch leaves the caller's font as it was. The width is
// not rounded: callers round to the nearest pixel for a single line and up for wrapped text.
qreal advance(const QString &text, QFont f, int stretch)
{
    f.setStretch(stretch);
    return QFontMetricsF(f).horizontalAdvance(text);
}

// Rounded up, so that a box of this height holds the whole line.
int lineHeight(const QFont &f)
{
    return int(std::ceil(QFontMetricsF(f).height()));
}

// A single character, not three dots, so the tests can both look for it and split the shown text
// at it.
const QString kEllipsis(QChar(0x2026));

} // namespace

class TestTextFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A stretch of 100 is the normal width. Each row that expects elision also expects the
    // condensed face, since text is elided only after condensing has failed.
    void rule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QFont>("font");
        QTest::addColumn<QSize>("room");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<bool>("middle");
        QTest::addColumn<int>("stretch");
        QTest::addColumn<bool>("elided");
        QTest::addColumn<QString>("keptEnd"); // for paths: the end that shows whole

        const QFont sans = font("MS Sans Serif", 8.25);
        const QFont mono = font("Fixedsys", 9);
        const QFont big = font("MS Sans Serif", 18);
        const QString cost = QStringLiteral("233362.7725");
        // Measured in whole pixels.
        const int full = qRound(advance(cost, sans, 100));
        const int condensed = qRound(advance(cost, sans, QFont::Condensed));
        const int line = lineHeight(sans);
        // The boundary rows need room between the two widths. With a face that doesn't narrow, the
        // box a pixel short of full width couldn't hold the condensed text, and the rows would
        // contradict each other.
        QVERIFY(condensed < full - 1);

        // The widths step down over both limits. If full were 60 and condensed 45, a box of 60
        // takes the text as it is, 59 and 45 take it condensed and whole, and 44 elides it.
        QTest::addRow("fits as it is")
            << cost << sans << QSize(full, line) << false << false << 100 << false << QString();
        QTest::addRow("fits with room to spare")
            << cost << sans << QSize(full + 40, line) << false << false << 100 << false << QString();
        QTest::addRow("a pixel short: condensed") << cost << sans << QSize(full - 1, line) << false << false
                                                  << int(QFont::Condensed) << false << QString();
        QTest::addRow("condensed exactly") << cost << sans << QSize(condensed, line) << false << false
                                           << int(QFont::Condensed) << false << QString();
        QTest::addRow("below the floor: elided") << cost << sans << QSize(condensed - 1, line) << false
                                                 << false << int(QFont::Condensed) << true << QString();
        QTest::addRow("far below the floor: elided") << cost << sans << QSize(20, line) << false << false
                                                     << int(QFont::Condensed) << true << QString();
        QTest::addRow("empty text fits")
            << QString() << sans << QSize(10, line) << false << false << 100 << false << QString();
        // Only 3 pixels high, yet not elided: the height counts as at least one line, and the
        // width alone decides.
        QTest::addRow("a box lower than a line holds one line")
            << cost << sans << QSize(full, 3) << false << false << 100 << false << QString();
        // This font starts out condensed, so there is no narrower face to try: the same stretch is
        // expected on both sides of the limit, and only the elision changes.
        const QFont narrow = font("MS Sans Serif", 8.25, QFont::Condensed);
        QTest::addRow("a condensed font is its own floor")
            << cost << narrow << QSize(condensed, line) << false << false << int(QFont::Condensed) << false
            << QString();
        QTest::addRow("a condensed font elided below it")
            << cost << narrow << QSize(condensed - 1, line) << false << false << int(QFont::Condensed) << true
            << QString();

        // The card's big label: "no cards" fits no face of 18 points.
        QTest::addRow("no cards in the card label")
            << QStringLiteral("no cards") << big << QSize(41, 33) << true << false << int(QFont::Condensed)
            << true << QString();

        // Wrapped at blanks: a box of several lines takes the text as it is where the lines fit.
        const QString done = QStringLiteral("Alla glosor klara");
        const int monoLine = lineHeight(mono);
        // Laid out at the real width: a line wraps where it would be a fraction wider.
        const int twoWords = int(std::ceil(advance(QStringLiteral("Alla glosor"), mono, 100)));
        // Exactly two lines, "Alla glosor" and "klara". If the width were rounded down, "glosor"
        // could wrap as well and make a third line, which this box doesn't hold.
        QTest::addRow("wrapped into lines that fit")
            << done << mono << QSize(twoWords, 2 * monoLine) << true << false << 100 << false << QString();
        // Two off the rounded-up width is more than a whole pixel short of the two words. At
        // normal width the text now needs three lines, and condensing brings it back to two.
        QTest::addRow("one line more than the box holds: condensed")
            << done << mono << QSize(twoWords - 2, 2 * monoLine) << true << false << int(QFont::Condensed)
            << false << QString();
        // Wrapping is allowed, but the box is one line high, so the whole text has to fit on that
        // line.
        QTest::addRow("one line: condensed on it")
            << done << mono << QSize(qRound(advance(done, mono, QFont::Condensed)), monoLine) << true << false
            << int(QFont::Condensed) << false << QString();
        QTest::addRow("one line: elided on it") << done << mono << QSize(60, monoLine) << true << false
                                                << int(QFont::Condensed) << true << QString();
        // Four lines of room don't help a word with no blank to break at.
        QTest::addRow("a word wider than the box")
            << QStringLiteral("Donaudampfschiffahrtsgesellschaft") << sans << QSize(60, 4 * line) << true
            << false << int(QFont::Condensed) << true << QString();
        QTest::addRow("many words over the lines the box holds")
            << QStringLiteral("ett två tre fyra fem sex sju åtta nio tio elva tolv") << sans
            << QSize(60, 2 * line) << true << false << int(QFont::Condensed) << true << QString();

        // Paths are elided in the middle, so that the file name at the end stays readable. keptEnd
        // is the least that must remain: more of the path may show before it.
        const QString path = QStringLiteral("/home/anna/dokument/brev/till/mormor/tromb.txt");
        QTest::addRow("a path that fits")
            << path << sans << QSize(400, line) << false << true << 100 << false << QString();
        QTest::addRow("a path elided in the middle")
            << path << sans << QSize(100, line) << false << true << int(QFont::Condensed) << true
            << QStringLiteral("/tromb.txt");
        QTest::addRow("a path with a Windows separator")
            << QStringLiteral("c:\\program\\kovra\\text\\brev till mormor\\tromb.txt") << sans
            << QSize(90, line) << false << true << int(QFont::Condensed) << true
            << QStringLiteral("\\tromb.txt");
        // Here the name alone is wider than 60 pixels, so no more than the suffix is required to
        // survive.
        QTest::addRow("a file name wider than the box")
            << QStringLiteral("/home/anna/ett mycket långt namn på en fil med text.txt") << sans
            << QSize(60, line) << false << true << int(QFont::Condensed) << true << QStringLiteral(".txt");
    }
    // Text that isn't elided must come back unchanged, and the row ends there. The checks further
    // down are for elided text only.
    void rule()
    {
        QFETCH(QString, text);
        QFETCH(QFont, font);
        QFETCH(QSize, room);
        QFETCH(bool, wrap);
        QFETCH(bool, middle);
        QFETCH(int, stretch);
        QFETCH(bool, elided);
        QFETCH(QString, keptEnd);

        const ui::Fit fit = ui::fitText(text, font, room, wrap, middle);
        QCOMPARE(fit.stretch, stretch);
        QCOMPARE(fit.elided, elided);
        if (!elided) {
            QCOMPARE(fit.shown, text);
            return;
        }
        // Elided: each line within the box at the floor's face, as many lines as the box holds,
        // and the text's own beginning (and, in the middle, its end) kept.
        QFont face = font;
        face.setStretch(stretch);
        const QFontMetricsF fm(face);
        const QStringList lines = fit.shown.split(u'\n');
        // The number of lines the box holds, never under one. With a height of 14 and a line
        // spacing of 15, a box 3 high counts as 14, and 14 / 15 gives 0, which is raised to 1; a
        // box 30 high gives 2.
        QVERIFY(lines.size() <=
                std::max(1, int(std::max<qreal>(room.height(), fm.height()) / fm.lineSpacing())));
        // Rounded to whole pixels, as the widths in rule_data are; comparing fractions could fail
        // a line that fits exactly.
        for (const QString &l : lines)
            QVERIFY2(qRound(fm.horizontalAdvance(l)) <= room.width(), qPrintable(l));
        QVERIFY2(lines.last().contains(kEllipsis), qPrintable(fit.shown));
        QVERIFY(fit.shown != text);
        // What stands before the first ellipsis: "/home/" if the path shows as
        // "/home/…/tromb.txt". It must be a real beginning of the text and not empty.
        const QString start = lines.first().section(kEllipsis, 0, 0);
        QVERIFY2(!start.isEmpty() && text.startsWith(start), qPrintable(fit.shown));
        if (middle) {
            // Everything after the first ellipsis. A second ellipsis would stay in this part, and
            // the text would then not end with it, so the check also allows just one.
            const QString end = fit.shown.section(kEllipsis, 1);
            QVERIFY2(text.endsWith(end) && end.endsWith(keptEnd), qPrintable(fit.shown));
        }
    }

    // A result or message goes further before it is elided: onto a second line where the box is
    // two lines high, then smaller, down to 8 points. What it takes is the first step that fits,
    // so one half point larger (at the floor's face) would not.
    void message_data()
    {
        // wrap is what the caller asks for, wrapped is the second line that fitMessage takes of
        // its own accord; no row has both.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QFont>("font");
        QTest::addColumn<QSize>("room");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<bool>("wrapped");
        QTest::addColumn<bool>("smaller");
        QTest::addColumn<bool>("elided");

        const QFont sans = font("MS Sans Serif", 8.25);
        const QFont big = font("MS Sans Serif", 18);
        const QString cost = QStringLiteral("233362.7725");
        const QString empty = QStringLiteral("du borde skriva något");
        const int line = lineHeight(sans);
        const int condensed = qRound(advance(empty, sans, QFont::Condensed));
        // Rounded up because this width is for wrapped text: "du borde skriva" has to stay on the
        // first line and leave "något" for the second.
        const int firstWords = int(std::ceil(advance(QStringLiteral("du borde skriva"), sans, 100)));

        QTest::addRow("fits: as a caption would")
            << cost << sans << QSize(200, line) << false << false << false << false;
        // The height would allow two lines, but the condensed text already fits on one, and that
        // step comes first.
        QTest::addRow("condensed before a second line")
            << empty << sans << QSize(condensed, 2 * line) << false << false << false << false;
        QTest::addRow("two lines high: onto the second")
            << empty << sans << QSize(firstWords, 2 * line) << false << true << false << false;
        // With a line of 14 the box is 21 high, short of the 28 that two lines take. The text
        // stays on one line and goes down to the floor size before it is elided.
        QTest::addRow("a line and a half: no second line, elided at 8 points")
            << empty << sans << QSize(firstWords, line + line / 2) << false << false << true << true;
        QTest::addRow("a small font: elided at 8 points")
            << cost << sans << QSize(40, line) << false << false << true << true;
        // The same text, font and box as the card label in rule_data, where a caption is elided; a
        // message may shrink instead and stays whole.
        QTest::addRow("no cards in the card label: smaller, whole")
            << QStringLiteral("no cards") << big << QSize(41, 33) << true << false << true << false;
        QTest::addRow("a big font on two lines where they fit")
            << QStringLiteral("no cards") << big << QSize(60, 80) << false << true << false << false;
        QTest::addRow("below 8 points: elided at 8")
            << cost << big << QSize(30, 33) << false << false << true << true;
        // There is no blank to wrap at, so the second line is of no use and the size has to give
        // way.
        QTest::addRow("a word too long for any line: smaller on one")
            << cost << big << QSize(60, 80) << false << false << true << false;
    }
    void message()
    {
        QFETCH(QString, text);
        QFETCH(QFont, font);
        QFETCH(QSize, room);
        QFETCH(bool, wrap);
        QFETCH(bool, wrapped);
        QFETCH(bool, smaller);
        QFETCH(bool, elided);

        const ui::Fit fit = ui::fitMessage(text, font, room, wrap);
        QCOMPARE(fit.wrapped, wrapped);
        // points above 0 means that a smaller size was chosen; 0 means that the font keeps its
        // own.
        QCOMPARE(fit.points > 0, smaller);
        QCOMPARE(fit.elided, elided);
        const QFont face = fit.face(font);
        if (smaller) {
            QVERIFY(fit.points >= ui::kFloorPoints && fit.points < font.pointSizeF());
            QCOMPARE(face.pointSizeF(), fit.points);
        }
        if (elided) {
            QVERIFY2(fit.shown.contains(kEllipsis), qPrintable(fit.shown));
            // Elision is the last step, so a fit that got smaller and is still elided must stand
            // at the floor size and nowhere above it.
            QCOMPARE(fit.points, smaller ? ui::kFloorPoints : 0.0);
            return;
        }
        QCOMPARE(fit.shown, text);
        // In that face the text fits the box as laid out, whole; half a point larger it did not.
        const bool lines = wrap || wrapped;
        // Lines count as allowed if the caller asked for them or fitMessage chose them; without
        // the second case a wrapped message would be measured on one line.
        const ui::Fit inFace = ui::fitText(text, face, room, lines);
        QVERIFY(!inFace.elided);
        QCOMPARE(inFace.stretch, fit.stretch);
        // Sizes are compared half a point apart. For an 18-point font fitted at 12, the text at
        // 12.5 condensed must be elided. A fit at 17.5 is not checked, since the next size up is
        // the font's own and no longer a smaller one.
        if (smaller && fit.points + 0.5 < font.pointSizeF()) {
            QFont larger = face;
            larger.setPointSizeF(fit.points + 0.5);
            larger.setStretch(QFont::Condensed);
            QVERIFY(ui::fitText(text, larger, room, lines).elided);
        }
    }

    // Fixed captions: the condensed face where the caption would be cut off, and captions side by
    // side alike.
    void captions_data()
    {
        // One width per caption, in pixels. An expected stretch of 0 is QFont::AnyStretch: the
        // font was left alone.
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<int>("stretch");
        QTest::addRow("both fit") << QStringList{"högre", "lägre"} << QList<int>{80, 80} << 0;
        QTest::addRow("one is cut off: both condensed")
            << QStringList{"högre", "lägre"} << QList<int>{49, 65} << int(QFont::Condensed);
        // The first button is 80 wide, as in the row where both fit, so the second alone is too
        // narrow, and still both must change.
        QTest::addRow("the other is cut off")
            << QStringList{"högre", "lägre"} << QList<int>{80, 40} << int(QFont::Condensed);
    }
    // The buttons are children of the window on the stack and go with it. They are never shown:
    // the geometry set here is enough to fit against.
    void captions()
    {
        QFETCH(QStringList, captions);
        QFETCH(QList<int>, widths);
        QFETCH(int, stretch);
        QWidget window;
        QList<QWidget *> options;
        for (qsizetype i = 0; i < captions.size(); ++i) {
            auto *o = new QPushButton(captions[i], &window);
            o->setFont(ui::font(u"MS Sans Serif", 8.25));
            o->setGeometry(0, int(i) * 20, widths[i], 17);
            options << o;
        }
        // Takes the first two buttons by index, so every row needs at least two captions.
        ui::condenseAlike({options[0], options[1]}, 20);
        for (QWidget *o : options)
            QCOMPARE(o->font().stretch(), stretch);
    }
};

// Fonts and buttons need the QApplication that this starts.
QTEST_MAIN(TestTextFit)
#include "tst_text_fit.moc"
