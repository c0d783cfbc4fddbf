#include "look.h"

#include "accessibility.h"
#include "caps_lock.h"
#include "controls.h"
#include "text_fit.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QPalette>
#include <QPixmapCache>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QThreadPool>

#include <iterator>
#include <memory>

namespace ui {
namespace {
constexpr int kPixmapCacheKiB = 0;

// Radio buttons are QAbstractButtons but show the window behind them, so they are told apart
// before the button face is chosen. textRole must make the same distinctions, or text and
// background would come from different pairs.
QPalette::ColorRole backgroundRole(const QWidget *w)
{
    if (qobject_cast<const QAbstractButton *>(w))
        return w->inherits("QRadioButton") ? QPalette::Window : QPalette::Button;
    if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractScrollArea *>(w))
        return QPalette::Base;
    return QPalette::Window;
}

QPalette::ColorRole textRole(const QWidget *w)
{
    if (qobject_cast<const QAbstractButton *>(w))
        return w->inherits("QRadioButton") ? QPalette::WindowText : QPalette::ButtonText;
    if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractScrollArea *>(w))
        return QPalette::Text;
    return QPalette::WindowText;
}

// Changes only the password character; other hints go on to the base style.
class MaskStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *ret) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return kMaskCharacter;
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

} // namespace

const QPalette &fixedPalette()
{
    // Fusion's light standard palette, written out: Fusion itself hands out a dark one when the
    // desktop's theme is dark (the GTK theme with Adwaita-dark), so it cannot be asked.
    struct Row
    {
        QPalette::ColorRole role;
        QRgb active, disabled, inactive;
    };
    static constexpr Row kRows[] = {
        {QPalette::WindowText, 0xff000000, 0xffbebebe, 0xff000000},
        {QPalette::Button, 0xffefefef, 0xffefefef, 0xffefefef},
        {QPalette::Light, 0xffffffff, 0xffffffff, 0xffffffff},
        {QPalette::Midlight, 0xffcacaca, 0xffcacaca, 0xffcacaca},
        {QPalette::Dark, 0xff9f9f9f, 0xffbebebe, 0xff9f9f9f},
        {QPalette::Mid, 0xffb8b8b8, 0xffb8b8b8, 0xffb8b8b8},
        {QPalette::Text, 0xff000000, 0xffbebebe, 0xff000000},
        {QPalette::BrightText, 0xffffffff, 0xffffffff, 0xffffffff},
        {QPalette::ButtonText, 0xff000000, 0xffbebebe, 0xff000000},
        {QPalette::Base, 0xffffffff, 0xffefefef, 0xffffffff},
        {QPalette::Window, 0xffefefef, 0xffefefef, 0xffefefef},
        {QPalette::Shadow, 0xff767676, 0xffb1b1b1, 0xff767676},
        {QPalette::Highlight, 0xff308cc6, 0xff919191, 0xff308cc6},
        {QPalette::HighlightedText, 0xffffffff, 0xffffffff, 0xffffffff},
        {QPalette::Link, 0xff0000ff, 0xff0000ff, 0xff0000ff},
        {QPalette::LinkVisited, 0xffff00ff, 0xffff00ff, 0xffff00ff},
        {QPalette::AlternateBase, 0xfff7f7f7, 0xfff7f7f7, 0xfff7f7f7},
        {QPalette::NoRole, 0xff000000, 0xff000000, 0xff000000},
        {QPalette::ToolTipBase, 0xffffffdc, 0xffffffdc, 0xffffffdc},
        {QPalette::ToolTipText, 0xff000000, 0xff000000, 0xff000000},
        {QPalette::PlaceholderText, 0x80000000, 0x80000000, 0x80000000},
    };
    static_assert(std::size(kRows) == QPalette::NColorRoles);
    static const QPalette palette = [] {
        // Every role of every group is set, so a widget holding this palette takes nothing from
        // the application's palette, also when the desktop's theme changes later.
        QPalette p;
        for (const Row &row : kRows) {
            p.setColor(QPalette::Active, row.role, QColor::fromRgba(row.active));
            p.setColor(QPalette::Disabled, row.role, QColor::fromRgba(row.disabled));
            p.setColor(QPalette::Inactive, row.role, QColor::fromRgba(row.inactive));
        }
        return p;
    }();
    return palette;
}

QColor toQColor(Colour colour)
{
    // A top byte of 0x80 marks a system colour whose number is the low byte: 0x80000005 gives
    // Base. Numbers without a case give the window colour.
    if ((colour & 0xFF000000u) == 0x80000000u) {
        const QPalette &pal = fixedPalette();
        switch (colour & 0xFF) {
        case 5:
            return pal.color(QPalette::Base);
        case 8:
            return pal.color(QPalette::Text);
        case 14:
            return pal.color(QPalette::HighlightedText);
        case 18:
            return pal.color(QPalette::ButtonText);
        case 19:
            return pal.color(QPalette::Inactive, QPalette::WindowText);
        default:
            return pal.color(QPalette::Window);
        }
    }
    // Red is the low byte, so 0x0080FF becomes red 255, green 128, blue 0.
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

QFont font(QStringView name, double points, bool bold)
{
    QString family = QStringLiteral("DejaVu Sans");
    if (name == u"Fixedsys") {
        family = QStringLiteral("DejaVu Sans Mono");
        // Overrides the caller's bold argument for this name.
        bold = true;
    } else if (name == u"Times New Roman") {
        family = QStringLiteral("DejaVu Serif");
    }
    QFont f(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

void setFont(QWidget *widget, QStringView name, double points, bool bold)
{
    widget->setFont(font(name, points, bold));
}

void applyStyle(QApplication &application)
{
    application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // The style keeps a drawn copy of each button face, one per size, colour and state, in the
    // pixmap cache (10 MB by default): for windows painted mostly once that is memory held for
    // nothing. Without the cache a face is drawn again when its button repaints; even a cache of
    // 128 KB, full after the windows' first paint, held about 250 KB of resident memory.
    QPixmapCache::setCacheLimit(kPixmapCacheKiB);
    // Qt's raster painter splits a blended fill taller than about 96 lines (a scroll bar's
    // groove) over the global thread pool: up to a thread per core, each with its stack and heap
    // arena, kept for 30 s after the paint. Our fills are small, so one thread paints them as
    // fast; nothing of ours uses the pool.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    // Set on the application before the event loop, the whole palette and the font stand in for
    // the desktop's: Qt then neither gives widget classes the theme's palettes and fonts nor
    // takes them back when the theme changes (each window sets them again, setupWindow).
    QApplication::setPalette(fixedPalette());
    QApplication::setFont(defaultFont());
}

QFont defaultFont()
{
    return font(u"MS Sans Serif", 8.25);
}

void setBackground(QWidget *widget, Colour colour)
{
    QPalette pal = widget->palette();
    const QColor c = toQColor(colour);
    const auto role = backgroundRole(widget);
    // The Disabled group is left alone, so a disabled control keeps its own disabled colours.
    pal.setColor(QPalette::Active, role, c);
    pal.setColor(QPalette::Inactive, role, c);
    widget->setPalette(pal);
    if (role == QPalette::Window) {
        // Option buttons fill with the button face unless told otherwise.
        widget->setBackgroundRole(QPalette::Window);
        // A plain child widget paints no background of its own unless this is on.
        widget->setAutoFillBackground(true);
    }
}

void setTextColour(QWidget *widget, Colour colour)
{
    QPalette pal = widget->palette();
    const QColor c = toQColor(colour);
    pal.setColor(QPalette::Active, textRole(widget), c);
    pal.setColor(QPalette::Inactive, textRole(widget), c);
    widget->setPalette(pal);
}

QColor background(const QWidget *widget)
{
    // The palette answers for the widget's present state, so a disabled control reports its
    // Disabled colour, not the one setBackground stored.
    return widget->palette().color(backgroundRole(widget));
}
QColor textColour(const QWidget *widget)
{
    return widget->palette().color(textRole(widget));
}

namespace {
int fittingStretch(const QWidget *control, int padding)
{
    // Only the width gives up the padding; the caption is measured on one line against the full
    // height.
    return fitText(captionOf(control), control->font(), {control->width() - padding, control->height()},
                   false)
        .stretch;
}

void setStretch(QWidget *control, int stretch)
{
    QFont f = control->font();
    // Setting a font triggers a font change and new layout, so an equal stretch is skipped.
    if (f.stretch() == stretch)
        return;
    f.setStretch(stretch);
    control->setFont(f);
}
} // namespace

void condenseIfCut(QWidget *control, int padding)
{
    const int stretch = fittingStretch(control, padding);
    // 100 means the caption fits at normal width. A font condensed earlier yields its own stretch
    // again, so a repeated call does not widen it.
    if (stretch != 100)
        setStretch(control, stretch);
}

void condenseAlike(std::initializer_list<QWidget *> controls, int padding)
{
    // The narrowest result wins: 100, 75 and 100 set all three controls to 75.
    int stretch = 100;
    for (const QWidget *c : controls)
        stretch = std::min(stretch, fittingStretch(c, padding));
    if (stretch == 100)
        return;
    for (QWidget *c : controls)
        setStretch(c, stretch);
}

void fitButtonCaptions(QWidget *window)
{
    // Pixels a button keeps for its frame.
    constexpr int kButtonFrame = 6;
    // The search is recursive, so buttons inside nested containers are fitted too.
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        if (!b->text().isEmpty())
            condenseIfCut(b, kButtonFrame);
    }
}

void setPasswordMask(QLineEdit *box)
{
    // One style for every password box, freed with the application.
    static QPointer<QStyle> style;
    if (!style) {
        style = new MaskStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        style->setParent(QCoreApplication::instance());
    }
    box->setStyle(style);
    box->setEchoMode(QLineEdit::Password);
    hideFromScreenReaders(box);
    watchCapsLock(box);
}

} // namespace ui
