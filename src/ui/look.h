#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

#include <initializer_list>

class QApplication;
class QWidget;
class QLineEdit;

// How the windows' settings (twips, 0xBBGGRR colours, system colours, legacy font names) map
// onto Qt.
namespace ui {

// 15 twips are one pixel.
constexpr int px(int twips)
{
    return (twips + 7) / 15;
}

// The one light palette every window and system colour resolves against (Fusion's standard
// palette), whatever the desktop's theme, so the windows look the same on a dark desktop.
const QPalette &fixedPalette();

// A colour as 0xBBGGRR, or 0x800000nn for system colour nn, taken from the fixed palette.
using Colour = quint32;
QColor toQColor(Colour colour);

// Fixedsys -> DejaVu Sans Mono Bold, Tahoma / MS Sans Serif / Verdana -> DejaVu Sans,
// Times New Roman -> DejaVu Serif; other names fall back to DejaVu Sans.
QFont font(QStringView name, double points, bool bold = false);
void setFont(QWidget *widget, QStringView name, double points, bool bold = false);

// The Fusion style (so button colours show), the fixed palette and the design's default font,
// whatever the desktop's theme says.
void applyStyle(QApplication &application);
// The design's default font, a small sans-serif.
QFont defaultFont();

// The palette role that shows a control's background: the button face for buttons, the edit
// area for boxes and lists, the window colour (filled) for labels and windows.
void setBackground(QWidget *widget, Colour colour);
void setTextColour(QWidget *widget, Colour colour);
QColor background(const QWidget *widget);
QColor textColour(const QWidget *widget);

// The stand-in fonts run wider than the design's: a control whose fixed caption (captionOf)
// would be cut off takes the condensed face of its font (the fitting rule of text_fit.h).
// padding is the room the control keeps for itself.
void condenseIfCut(QWidget *control, int padding);
// Captions side by side: all take the condensed face when one of them needs it.
void condenseAlike(std::initializer_list<QWidget *> controls, int padding);
// The same for every button of a window that has a caption.
void fitButtonCaptions(QWidget *window);

// Masks a box's text with circled plus signs; while it has the focus, a tooltip beside it says
// when Caps Lock is on (caps_lock.h).
void setPasswordMask(QLineEdit *box);
inline constexpr char16_t kMaskCharacter = 0x2295;

} // namespace ui
