#pragma once

#include <QFont>
#include <QSize>
#include <QString>

class QLabel;

// The fitting rule: the stand-in fonts run wider than the design's, so a text that does not fit
// its box takes the condensed face of its font; the condensed face is the floor that stays
// readable, and a text that does not fit even so is elided.
namespace ui {

inline constexpr int kFloorStretch = QFont::Condensed;

struct Fit
{
    int stretch = 100; // the font's stretch, in percent, that the text is drawn with
    QString shown;     // the text as drawn: the whole text, or elided (with line breaks where wrapped)
    bool elided = false;
    bool operator==(const Fit &) const = default;
};

// How a text fits a box of room (pixels) in the given font, wrapped at word ends or on one line.
// A box lower than one line holds one line. An elided text ends in "…"; a path holds it in the
// middle instead, between the start of its folders and its file name, which stays whole where
// the box has room for it.
Fit fitText(const QString &text, const QFont &font, QSize room, bool wrap, bool path = false);

// Keeps a label's text (a result or message that changes) within its box: when it does not fit,
// the label is painted as the rule says, its text, font, place and size unchanged. The box is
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
