#include "window.h"

#include "accessibility.h"

#include <QWidget>

namespace ui {

void setupWindow(QWidget *window, const WindowSpec &spec)
{
    // Before anything a screen reader could be told about the window.
    markAsWindow(window);
    window->setObjectName(QString::fromLatin1(spec.form));
    window->setWindowTitle(spec.title);

    Qt::WindowFlags flags;
    bool fixed = true;
    switch (spec.border) {
    case Border::FixedSingle:
        flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
        break;
    case Border::Sizable:
        flags = Qt::Window;
        fixed = false;
        break;
    case Border::FixedTool:
    case Border::SizableTool:
        flags = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
        fixed = spec.border == Border::FixedTool;
        break;
    case Border::None:
        flags = Qt::Window | Qt::FramelessWindowHint;
        break;
    }
    // Tool windows stay out of the task bar.
    if (!spec.inTaskbar)
        flags = (flags & ~Qt::WindowType_Mask) | Qt::Tool;
    window->setWindowFlags(flags);

    const QSize size(px(spec.clientWidth), px(spec.clientHeight));
    if (fixed)
        window->setFixedSize(size);
    else
        window->resize(size);
    if (spec.position)
        window->move(px(spec.position->x()), px(spec.position->y()));
    // The controls made after this inherit the fixed palette and the default font: no colour
    // and no font comes from the desktop, also when its theme changes while the window is open.
    window->setPalette(fixedPalette());
    window->setFont(defaultFont());
    if (spec.backgroundColour)
        setBackground(window, *spec.backgroundColour);

    window->setAttribute(Qt::WA_DeleteOnClose);
    // Qt clears this for tool windows; every window keeps the program running.
    window->setAttribute(Qt::WA_QuitOnClose);
}

namespace {
const char *const kFirstInTabOrder = "kovraFirstInTabOrder";

bool takesTab(const QWidget *w, const QWidget *window)
{
    return w->window() == window && (w->focusPolicy() & Qt::TabFocus) && !w->objectName().isEmpty() &&
           !w->objectName().startsWith(u"qt_");
}
} // namespace

void setTabOrder(std::initializer_list<QWidget *> controls)
{
    QWidget *previous = nullptr;
    QStringList names;
    for (QWidget *w : controls) {
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
        names << w->objectName();
    }
    // Qt's focus chain starts at the first control created; remember where the order starts.
    if (previous)
        previous->window()->setProperty(kFirstInTabOrder, names);
}

QList<QWidget *> tabOrderWidgets(const QWidget *window)
{
    const QStringList first = window->property(kFirstInTabOrder).toStringList();
    QWidget *start = first.isEmpty() ? nullptr : window->findChild<QWidget *>(first.first());
    QList<QWidget *> chain;
    QWidget *const end = start ? start : const_cast<QWidget *>(window);
    QWidget *w = start ? start : window->nextInFocusChain();
    do {
        if (w != window && takesTab(w, window))
            chain << w;
        w = w->nextInFocusChain();
    } while (w && w != end);
    return chain;
}

QStringList tabOrder(const QWidget *window)
{
    QStringList names;
    for (const QWidget *w : tabOrderWidgets(window))
        names << w->objectName();
    return names;
}

} // namespace ui
