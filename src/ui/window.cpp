#include "window.h"

#include <QWidget>

namespace ui {

void setupWindow(QWidget *window, const WindowSpec &spec)
{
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
    if (spec.backgroundColour)
        setBackground(window, *spec.backgroundColour);

    window->setAttribute(Qt::WA_DeleteOnClose);
    // Qt clears this for tool windows; every window keeps the program running.
    window->setAttribute(Qt::WA_QuitOnClose);
}

void setTabOrder(std::initializer_list<QWidget *> controls)
{
    QWidget *previous = nullptr;
    for (QWidget *w : controls) {
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

QStringList tabOrder(const QWidget *window)
{
    QStringList names;
    const QWidget *w = window->nextInFocusChain();
    while (w && w != window) {
        if (w->window() == window && (w->focusPolicy() & Qt::TabFocus) && !w->objectName().isEmpty() &&
            !w->objectName().startsWith(u"qt_"))
            names << w->objectName();
        w = w->nextInFocusChain();
    }
    return names;
}

} // namespace ui
