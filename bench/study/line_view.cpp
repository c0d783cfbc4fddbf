/*
 * Paints the lines of a store from the one the scroll bar's value names, down to the viewport's
 * bottom edge. The store's signals widen the scroll range and repaint, so text appears while it
 * loads. Wrapped heights are worked out afresh in each paint and in scrollToEnd(), which must use
 * the same width and wrap mode for its result to match.
 */
#include "line_view.h"

#include "line_store.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>

namespace study {

LineView::LineView(const LineStore *store, QWidget *parent) : QAbstractScrollArea(parent), m_store(store)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(store, &LineStore::grown, this, [this] {
        updateRange();
        viewport()->update();
    });
    connect(store, &LineStore::finished, this, [this] {
        updateRange();
        viewport()->update();
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
}

void LineView::updateRange()
{
    const int lines = int(std::min<qsizetype>(m_store->lineCount(), INT_MAX));
    // The range ends at the last line's index, so even that line can be scrolled to the top. The
    // page step counts unwrapped lines.
    verticalScrollBar()->setRange(0, std::max(0, lines - 1));
    verticalScrollBar()->setPageStep(std::max(1, viewport()->height() / fontMetrics().lineSpacing()));
}

void LineView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateRange();
}

void LineView::scrollToEnd()
{
    updateRange();
    // The last screen: step back from the end while the lines still fit.
    const qsizetype count = m_store->lineCount();
    const int height = viewport()->height();
    const qreal width = viewport()->width() - 8;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    qreal used = 0;
    qsizetype top = count;
    while (top > 0) {
        QTextLayout layout(m_store->line(top - 1), font());
        layout.setTextOption(option);
        layout.beginLayout();
        qreal h = 0;
        for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
            l.setLineWidth(width);
            h += l.height();
        }
        layout.endLayout();
        // A layout without height still takes up one row, as it does in paintEvent().
        if (h == 0)
            h = fontMetrics().height();
        // With a height of 100 and lines of 30, three fit (90) and the fourth would make 120, so
        // top ends at count - 3.
        if (used + h > height)
            break;
        used += h;
        --top;
    }
    // If even the last line is too tall, top is still count, and the scroll bar clamps it to count
    // - 1.
    verticalScrollBar()->setValue(int(std::min<qsizetype>(top, INT_MAX)));
    // An unchanged value sends no valueChanged, so the repaint is asked for here as well.
    viewport()->update();
}

void LineView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::MoveToEndOfDocument))
        scrollToEnd();
    else if (event->matches(QKeySequence::MoveToStartOfDocument))
        verticalScrollBar()->setValue(0);
    else if (event->matches(QKeySequence::MoveToNextPage))
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    else if (event->matches(QKeySequence::MoveToPreviousPage))
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
    else
        QAbstractScrollArea::keyPressEvent(event);
}

void LineView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    const QPalette &pal = palette();
    painter.fillRect(viewport()->rect(), pal.color(QPalette::Base));
    painter.setPen(pal.color(QPalette::Text));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const qreal width = viewport()->width() - 8;
    const int height = viewport()->height();
    const qsizetype count = m_store->lineCount();
    qsizetype index = verticalScrollBar()->value();
    const qsizetype first = index;
    qreal y = 4;
    // The last line drawn may run past the bottom edge; index ends one beyond it.
    for (; index < count && y < height; ++index) {
        QTextLayout layout(m_store->line(index), font());
        layout.setTextOption(option);
        layout.beginLayout();
        qreal h = 0;
        for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
            l.setLineWidth(width);
            l.setPosition(QPointF(0, h));
            h += l.height();
        }
        layout.endLayout();
        layout.draw(&painter, QPointF(4, y));
        y += h > 0 ? h : fontMetrics().height();
    }
    // While loading, count covers just the lines so far, so reaching it means the end of the file
    // only once the store has finished. With no lines there is no call.
    if (painted && count > 0)
        painted(first == 0, m_store->isFinished() && index >= count);
}

} // namespace study
