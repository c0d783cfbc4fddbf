#include "focus.h"

#include "window.h"

#include <QEvent>
#include <QWidget>

namespace ui {

FocusEvents::FocusEvents(QWidget *window) : QObject(window), m_window(window)
{
    setObjectName(QStringLiteral("qt_focus_events"));
}

void FocusEvents::onGotFocus(QWidget *control, std::function<void()> handler)
{
    m_got[control] = std::move(handler);
    control->installEventFilter(this);
}

void FocusEvents::onLostFocus(QWidget *control, std::function<void()> handler)
{
    m_lost[control] = std::move(handler);
    control->installEventFilter(this);
}

void FocusEvents::entered(QWidget *control)
{
    if (m_current == control)
        return;
    m_current = control;
    if (auto it = m_got.find(control); it != m_got.end())
        it->second();
}

void FocusEvents::left(QWidget *control)
{
    if (m_current != control)
        return;
    m_current = nullptr;
    if (auto it = m_lost.find(control); it != m_lost.end())
        it->second();
}

bool FocusEvents::eventFilter(QObject *watched, QEvent *event)
{
    auto *control = qobject_cast<QWidget *>(watched);
    if (control && event->type() == QEvent::FocusIn)
        entered(control);
    else if (control && event->type() == QEvent::FocusOut)
        left(control);
    return QObject::eventFilter(watched, event);
}

void FocusEvents::focusFirst()
{
    for (QWidget *w : tabOrderWidgets(m_window)) {
        if (w->isVisible() && w->isEnabled()) {
            w->setFocus(Qt::TabFocusReason);
            entered(w);
            return;
        }
    }
}

} // namespace ui
