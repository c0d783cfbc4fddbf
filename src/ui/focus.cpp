#include "focus.h"

#include "controls.h"
#include "window.h"

#include <QEvent>
#include <QFocusEvent>
#include <QWidget>

namespace ui {
namespace {
// A context menu, or the user turning to another window, takes the keyboard from the window
// but leaves its control focused: getting it back is not entering the control (which would
// empty a password box half typed).
bool windowFocusOnly(const QFocusEvent *event)
{
    return event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason;
}
} // namespace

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
    // The focus may have moved on while the window was inactive, unseen by the old control.
    if (m_current && m_current != control)
        left(m_current);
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
    const bool in = event->type() == QEvent::FocusIn;
    if (control && (in || event->type() == QEvent::FocusOut)) {
        const bool windowOnly = windowFocusOnly(static_cast<QFocusEvent *>(event));
        if (in && !(windowOnly && m_current == control))
            entered(control);
        else if (!in && !windowOnly)
            left(control);
    }
    return QObject::eventFilter(watched, event);
}

QWidget *focusFirstControl(QWidget *window)
{
    for (QWidget *w : tabOrderWidgets(window)) {
        if (w->isVisible() && w->isEnabled()) {
            w->setFocus(Qt::TabFocusReason);
            selectInitialText(w);
            return w;
        }
    }
    return nullptr;
}

void FocusEvents::focusFirst()
{
    QWidget *w = focusFirstControl(m_window);
    // An active window has sent FocusIn already; an inactive one sends it on activation.
    if (w && m_current != w)
        entered(w);
}

} // namespace ui
