#pragma once

#include <QFont>
#include <QSize>
#include <QString>

class QLabel;

// The fitting rule: the stand-in fonts run wider than the design's, so a text that does not fit
// its box takes the condensed face of its font; the condensed face is the floor that stays
// readable, and a text that does not fit even so is elided. A result or message goes further
// before it is elided (fitMessage): onto a second line where its box is high enough, then
// smaller, down to 8 points.
namespace ui {

inline constexpr int kFloorStretch = QFont::Condensed;
// The smallest point size a result or message shrinks to.
inline constexpr qreal kFloorPoints = 8;

struct Fit
{
    int stretch = 100; // the font's stretch, in percent, that the text is drawn with
    QString shown;     // the text as drawn: the whole text, or elided (with line breaks where wrapped)
    bool elided = false;
    qreal points = 0;     // the point size it is drawn in when smaller than its font's, else 0
    bool wrapped = false; // broken at word ends although its box does not wrap by itself
    bool operator==(const Fit &) const = default;

    // The font the text is drawn in.
    QFont face(QFont font) const;
};

// How a text fits a box of room (pixels) in the given font, wrapped at word ends or on one line.
// A box lower than one line holds one line. An elided text ends in "…"; a path holds it in the
// middle instead, between the start of its folders and its file name, which stays whole where
// the box has room for it. This is the rule for fixed captions and paths.
Fit fitText(const QString &text, const QFont &font, QSize room, bool wrap, bool path = false);
// The rule for a result or message: as fitText, and before it is elided, wrapped at word ends
// where the box holds two lines or more, then in smaller point sizes (condensed) down to 8
// points, wrapped or not; elided, it is drawn at the smallest size.
Fit fitMessage(const QString &text, const QFont &font, QSize room, bool wrap);

// Keeps a label's text (a result or message that changes) within its box: when it does not fit,
// the label is painted as fitMessage says, its text, font, place and size unchanged. The box is
// where the label shows its text, less the part a control over it covers and what lies past
// the window's edge; a descender is never cut, the text moving up within the box instead. While
// the text is elided, the whole text is the tooltip (and, being the label's text, its accessible
// name).
void fitLabel(QLabel *label);
// A path on one line, elided in the middle so the file name shows; the whole path is always
// the tooltip.
void fitPath(QLabel *label);

// What a fitted label shows now (for tests and tools).
Fit labelFit(const QLabel *label);

} // namespace ui
