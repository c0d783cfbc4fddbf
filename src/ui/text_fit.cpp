#include "text_fit.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QList>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextLayout>
#include <QVariant>
#include <cmath>

namespace ui {
namespace {

int stretchOf(const QFont &font)
{
    // AnyStretch is 0, which would otherwise compare as narrower than the condensed floor.
    return font.stretch() == QFont::AnyStretch ? 100 : font.stretch();
}

// The font itself where the stretch is its own: a font told its own stretch of 100 is another
// font to Qt, looked up and shaped with apart from the one that paints the text (a third of a
// millisecond more to fit the start window's captions).
QFont withStretch(QFont font, int stretch)
{
    if (stretch != stretchOf(font))
        font.setStretch(stretch);
    return font;
}

// The size the text takes laid out as a label lays it out: the widest line's advance, and a
// full line height (ascent and descent, unrounded) for each line. With ink, a line is as wide as
// its last glyph reaches where that is past its advance (a smaller size has no pixel to spare).
QSizeF laidOut(const QString &text, const QFont &font, qreal width, bool wrap, bool ink = false)
{
    QString lines = text;
    lines.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(lines, font);
    QTextOption option;
    option.setWrapMode(wrap ? QTextOption::WordWrap : QTextOption::ManualWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    const QFontMetricsF fm(font);
    QSizeF size(0, 0);
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        QString part = lines.mid(line.textStart(), line.textLength());
        while (!part.isEmpty() && (part.back() == u' ' || part.back() == QChar::LineSeparator))
            part.chop(1);
        // The advance, as a caption is measured; the layout's own width adds a bearing.
        size.setWidth(std::max(size.width(), fm.horizontalAdvance(part)));
        if (ink && !part.isEmpty())
            size.setWidth(std::max(size.width(), fm.boundingRect(part).right()));
        size.setHeight(size.height() + fm.height());
    }
    layout.endLayout();
    return size;
}

QString oneLine(QString text)
{
    text.replace(u'\n', u' ').replace(QChar::LineSeparator, u' ').replace(QChar::ParagraphSeparator, u' ');
    return text;
}

QString elidedPath(const QString &path, const QFontMetricsF &fm, qreal width)
{
    // The later of the two separators starts the file name. For "/srv/data/notes.txt" cut is 9,
    // the name is "/notes.txt", and "/srv/data" is elided to the width that remains.
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    const QString name = path.mid(cut); // with its separator
    const qreal rest = width - fm.horizontalAdvance(name);
    // Without folders to shorten (no separator, or just a leading one), or without room for even
    // the ellipsis beside the name, the whole path is elided in the middle.
    if (cut <= 0 || rest < fm.horizontalAdvance(QChar(0x2026)))
        return fm.elidedText(path, Qt::ElideMiddle, width);
    return fm.elidedText(path.left(cut), Qt::ElideRight, rest) + name;
}

QString elidedLines(const QString &text, const QFont &font, qreal width, int lineCount,
                    Qt::TextElideMode mode)
{
    const QFontMetricsF fm(font);
    if (mode == Qt::ElideMiddle)
        return elidedPath(oneLine(text), fm, width);
    // Line breaks become blanks first, since the result must stay on one line.
    if (lineCount <= 1)
        return fm.elidedText(oneLine(text), mode, width);
    QString laidText = text;
    laidText.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(laidText, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    while (lines.size() < lineCount) {
        QTextLine line = layout.createLine();
        // The text ran out before the box was full.
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // The last line that the box holds carries the rest of the text.
        const bool last = lines.size() == lineCount - 1;
        // With room for two lines and a text that wraps to four, line one is taken as laid out and
        // line two receives everything after it, which elidedText then cuts. Positions from the
        // layout are valid in text because the separator swap kept its length.
        QString part =
            oneLine(last ? text.mid(line.textStart()) : text.mid(line.textStart(), line.textLength()));
        while (part.endsWith(u' '))
            part.chop(1);
        lines << fm.elidedText(part, mode, width);
    }
    layout.endLayout();
    // The breaks are now part of the string, so the caller must draw it without wrapping again.
    return lines.join(u'\n');
}

enum class Mode { Text, Path };
const char *const kModeProperty = "kovraFitMode";
const char *const kTipProperty = "kovraFitTip";

Mode modeOf(const QLabel *label)
{
    // A label without the property reads as 0, which is Text.
    return label->property(kModeProperty).toInt() == int(Mode::Path) ? Mode::Path : Mode::Text;
}

// Where a label shows its text, as QLabel works it out, and how far to the right it may reach.
struct Boxes
{
    QRect contents; // inside the frame and margin
    QRect text;     // less the indent
    int right;      // the rightmost column seen
};

Boxes boxesOf(const QLabel *label)
{
    QRect contents = label->contentsRect();
    const int margin = label->margin();
    contents.adjust(margin, margin, -margin, -margin);
    QRect text = contents;
    int indent = label->indent();
    // A negative indent asks QLabel for its automatic one, half the width of an x, which applies
    // only to a framed label.
    if (indent < 0 && label->frameWidth())
        indent = label->fontMetrics().horizontalAdvance(u'x') / 2 - margin;
    // Resolves left and right for right-to-left layouts, so the indent goes on the side where the
    // text starts.
    const Qt::Alignment align = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
    if (indent > 0) {
        if (align & Qt::AlignLeft)
            text.setLeft(text.left() + indent);
        if (align & Qt::AlignRight)
            text.setRight(text.right() - indent);
        if (align & Qt::AlignTop)
            text.setTop(text.top() + indent);
        if (align & Qt::AlignBottom)
            text.setBottom(text.bottom() - indent);
    }
    int right = text.right();
    if (const QWidget *parent = label->parentWidget()) {
        const QRect mine = label->geometry();
        // Past the window's edge nothing shows.
        right = std::min(right, parent->width() - 1 - mine.left());
        // A control made later lies over the label where it meets the first line; keep a
        // blank's width clear of it.
        const int gap = label->fontMetrics().horizontalAdvance(u' ');
        const int firstLineTop = mine.top() + text.top();
        const int firstLineBottom = firstLineTop + label->fontMetrics().height() - 1;
        const QObjectList &siblings = parent->children();
        for (qsizetype i = siblings.indexOf(const_cast<QLabel *>(label)) + 1; i < siblings.size(); ++i) {
            const auto *w = qobject_cast<const QWidget *>(siblings[i]);
            if (!w || w->isWindow() || w->isHidden())
                continue;
            const QRect g = w->geometry();
            // Only a sibling that starts to the right of the label's left edge and within its
            // width limits the text. With the label at 10, a sibling at 80 and a gap of 4, right
            // is at most 65.
            if (g.left() > mine.left() && g.left() <= mine.right() && g.top() <= firstLineBottom &&
                g.bottom() >= firstLineTop)
                right = std::min(right, g.left() - mine.left() - 1 - gap);
        }
    }
    // Never left of the text's start, so the room is at least one column wide.
    return {contents, text, std::max(right, text.left())};
}

QSize roomOf(const Boxes &b)
{
    // Both end columns count, hence the 1. The height is that of the contents, not of the indented
    // text, because paint may move the text up into the indent.
    return {b.right - b.text.left() + 1, b.contents.height()};
}

bool wraps(const QLabel *label)
{
    return modeOf(label) == Mode::Text && label->wordWrap();
}

void drawFrame(const QLabel *label, QPainter *painter)
{
    // When paint handles the event QLabel draws nothing, so its frame has to be drawn here.
    if (label->frameShape() == QFrame::NoFrame)
        return;
    QStyleOptionFrame option;
    option.initFrom(label);
    option.rect = label->frameRect();
    option.frameShape = QFrame::Shape(label->frameShape());
    switch (option.frameShape) {
    case QFrame::Box:
    case QFrame::HLine:
    case QFrame::VLine:
    case QFrame::StyledPanel:
    case QFrame::Panel:
        option.lineWidth = label->lineWidth();
        option.midLineWidth = label->midLineWidth();
        break;
    default:
        option.lineWidth = label->frameWidth();
        break;
    }
    if (label->frameShadow() == QFrame::Sunken)
        option.state |= QStyle::State_Sunken;
    else if (label->frameShadow() == QFrame::Raised)
        option.state |= QStyle::State_Raised;
    label->style()->drawControl(QStyle::CE_ShapedFrame, &option, painter, label);
}

// The tooltip follows the fit; one the window gave the label itself is left alone.
void updateTip(QLabel *label, const Fit &fit)
{
    // The property holds the tooltip last set here, so a different, non-empty one came from
    // elsewhere.
    const QString ours = label->property(kTipProperty).toString();
    if (!label->toolTip().isEmpty() && label->toolTip() != ours)
        return;
    const QString tip = fit.elided || modeOf(label) == Mode::Path ? label->text() : QString();
    // This runs on every paint; an unchanged tooltip is not set again.
    if (label->toolTip() != tip)
        label->setToolTip(tip);
    label->setProperty(kTipProperty, tip);
}

// Paints the label itself where the rule departs from how QLabel would paint it.
bool paint(QLabel *label)
{
    if (!label->pixmap().isNull() || label->text().isEmpty()) {
        updateTip(label, {});
        return false;
    }
    const Boxes b = boxesOf(label);
    const QSize room = roomOf(b);
    const Fit fit = labelFit(label);
    const bool wrap = wraps(label) || fit.wrapped;
    updateTip(label, fit);

    const QFont font = fit.face(label->font());
    const int height = int(std::ceil(laidOut(fit.shown, font, room.width(), wrap && !fit.elided).height()));
    const bool asQLabel = !fit.elided && !fit.wrapped && fit.points == 0 && fit.stretch == stretchOf(label->font()) &&
                          b.right == b.text.right() && height <= b.text.height();
    if (asQLabel)
        return false;

    const Qt::Alignment align = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
    int top = b.text.top();
    if (align & Qt::AlignBottom)
        top = b.text.bottom() + 1 - height;
    else if (align & Qt::AlignVCenter)
        top = b.text.top() + (b.text.height() - height) / 2;
    // Up within the box rather than losing the bottom of a line.
    top = std::min(top, b.contents.bottom() + 1 - height);

    QPainter painter(label);
    drawFrame(label, &painter);
    painter.setFont(font);
    const int flags =
        int(align & Qt::AlignHorizontal_Mask) | Qt::AlignTop | (wrap && !fit.elided ? Qt::TextWordWrap : 0);
    label->style()->drawItemText(&painter, QRect(b.text.left(), top, room.width(), height), flags,
                                 label->palette(), label->isEnabled(), fit.shown, label->foregroundRole());
    return true;
}

class LabelFitter : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A painter may be opened on the label here because its paint event is being delivered.
        if (event->type() == QEvent::Paint)
            return paint(static_cast<QLabel *>(watched));
        return false;
    }
};

void install(QLabel *label, Mode mode)
{
    label->setProperty(kModeProperty, int(mode));
    // A second call only switches the mode; a second filter would do the work twice.
    if (!label->findChild<LabelFitter *>(QString(), Qt::FindDirectChildrenOnly))
        label->installEventFilter(new LabelFitter(label));
    label->update();
}

} // namespace

Fit fitText(const QString &text, const QFont &font, QSize room, bool wrap, bool path)
{
    // A box lower than one line is treated as exactly one line high.
    const qreal height = std::max<qreal>(room.height(), QFontMetricsF(font).height());
    const int own = stretchOf(font);
    const int floor = std::min(own, kFloorStretch);
    // Runs at most twice, first with the font's own stretch and then with the floor. A font
    // already at or below the floor keeps its stretch and is tried once.
    for (int stretch = own;; stretch = floor) {
        const QSizeF size = laidOut(text, withStretch(font, stretch), room.width(), wrap);
        // Whole pixels, as a control's text is measured for its caption.
        if (std::round(size.width()) <= room.width() && size.height() <= height)
            return {stretch, text, false};
        if (stretch == floor)
            break;
    }
    const QFont f = withStretch(font, floor);
    // A height of 40 with a line spacing of 15 holds two lines. The minimum of one keeps some text
    // in any box.
    const int lineCount = wrap ? std::max(1, int(height / QFontMetricsF(f).lineSpacing())) : 1;
    return {floor, elidedLines(text, f, room.width(), lineCount, path ? Qt::ElideMiddle : Qt::ElideRight),
            true};
}

QFont Fit::face(QFont font) const
{
    font = withStretch(font, stretch);
    if (points > 0)
        font.setPointSizeF(points);
    return font;
}

Fit fitMessage(const QString &text, const QFont &font, QSize room, bool wrap)
{
    const Fit asCaption = fitText(text, font, room, wrap);
    if (!asCaption.elided)
        return asCaption;
    const int own = stretchOf(font);
    const int floor = std::min(own, kFloorStretch);
    const qreal ownPoints = font.pointSizeF();
    // A second line only where the box holds one whole.
    const bool mayWrap = !wrap && room.height() >= 2 * QFontMetricsF(font).height();

    // The font's own size (which fitText tried on the box's own lines), then half points down
    // to the floor; a font given in pixels keeps its size.
    QList<qreal> sizes{ownPoints};
    if (ownPoints > kFloorPoints) {
        for (qreal p = std::ceil(ownPoints * 2 - 1) / 2; p > kFloorPoints; p -= 0.5)
            sizes << p;
        sizes << kFloorPoints;
    }
    const auto faceOf = [&](qreal points, int stretch) {
        QFont f = withStretch(font, stretch);
        if (points != ownPoints)
            f.setPointSizeF(points);
        return f;
    };
    for (const qreal points : sizes) {
        for (const int stretch : {own, floor}) {
            const QFont f = faceOf(points, stretch);
            for (const bool wrapped : {false, true}) {
                if (wrapped ? !mayWrap : points == ownPoints)
                    continue;
                const QSizeF size = laidOut(text, f, room.width(), wrap || wrapped, true);
                if (std::round(size.width()) <= room.width() &&
                    size.height() <= std::max<qreal>(room.height(), QFontMetricsF(f).height()))
                    return {stretch, text, false, points == ownPoints ? 0 : points, wrapped};
            }
        }
    }
    // Elided at the smallest size, on as many lines as the box holds.
    const qreal points = sizes.last();
    const QFont f = faceOf(points, floor);
    const qreal height = std::max<qreal>(room.height(), QFontMetricsF(f).height());
    const int lineCount = wrap || mayWrap ? std::max(1, int(height / QFontMetricsF(f).lineSpacing())) : 1;
    return {floor, elidedLines(text, f, room.width(), lineCount, Qt::ElideRight), true,
            points == ownPoints ? 0 : points, !wrap && lineCount > 1};
}

void fitLabel(QLabel *label)
{
    install(label, Mode::Text);
}

void fitPath(QLabel *label)
{
    install(label, Mode::Path);
}

Fit labelFit(const QLabel *label)
{
    if (modeOf(label) == Mode::Path)
        return fitText(label->text(), label->font(), roomOf(boxesOf(label)), false, true);
    return fitMessage(label->text(), label->font(), roomOf(boxesOf(label)), wraps(label));
}

} // namespace ui
