#pragma once

// A study prototype, never part of the program: shows a LineStore, laying out and painting only
// the lines on screen, word-wrapped like the editor's box. The scroll bar counts lines, as
// QPlainTextEdit's does, so nothing needs the height of lines off screen.

#include <QAbstractScrollArea>
#include <functional>

namespace study {

class LineStore;

class LineView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit LineView(const LineStore *store, QWidget *parent = nullptr);

    void scrollToEnd();
    // Called after each paint that showed text: whether the first line and the last line
    // were on screen.
    std::function<void(bool firstShown, bool lastShown)> painted;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateRange();
    const LineStore *m_store;
};

} // namespace study
