#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <map>

class QWidget;

namespace ui {

// Gives the focus to the window's first control in tab order that can take it; that control,
// or nullptr when none can.
QWidget *focusFirstControl(QWidget *window);

// GotFocus and LostFocus handlers of one window's controls, from FocusIn and FocusOut.
// showNew() runs the first control's GotFocus itself, so a window behaves the same where
// the desktop does not activate it; the handler does not run twice for one focus,
// nor again when the control gets the focus back from a context menu or another window.
class FocusEvents : public QObject
{
    Q_OBJECT
public:
    explicit FocusEvents(QWidget *window);

    void onGotFocus(QWidget *control, std::function<void()> handler);
    void onLostFocus(QWidget *control, std::function<void()> handler);

    // focusFirstControl, running the control's GotFocus handler.
    void focusFirst();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void entered(QWidget *control);
    void left(QWidget *control);

    QWidget *m_window;
    std::map<QObject *, std::function<void()>> m_got;
    std::map<QObject *, std::function<void()>> m_lost;
    QPointer<QWidget> m_current;
};

} // namespace ui
