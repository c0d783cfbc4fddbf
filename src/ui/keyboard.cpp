/*
 * Adds keys to controls from outside, without subclassing them. Enter on a button, row moves in a
 * list and Ctrl+Tab in a text box are caught by event filters, which see a key before the control
 * does and return true to keep it from going further. Window-wide keys and Enter in a line edit go
 * through signals instead, and press a button only while it is visible and enabled.
 */
#include "keyboard.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QShortcut>

namespace ui {
namespace {

bool isEnter(const QKeyEvent *k)
{
    // The numeric pad's Enter carries KeypadModifier, so that one is masked out; Ctrl+Enter or
    // Shift+Enter does not count.
    return (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
           (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

class EnterPresses : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !isEnter(static_cast<QKeyEvent *>(event)))
            return false;
        // A held key presses once.
        if (!static_cast<QKeyEvent *>(event)->isAutoRepeat())
            static_cast<QAbstractButton *>(watched)->click();
        // Repeats are swallowed too, or they would go on to the button's own key handling.
        return true;
    }
};

bool isRowMove(int key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

class ArrowsChoose : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !isRowMove(static_cast<QKeyEvent *>(event)->key()))
            return false;
        auto *list = static_cast<QListWidget *>(watched);
        // With no current row the list starts every move at the top; End goes to the end.
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_End && !list->currentIndex().isValid() &&
            list->count() > 0) {
            list->setCurrentRow(list->count() - 1, QItemSelectionModel::ClearAndSelect);
            return true;
        }
        // The list moves first; at its first or last row it does not move, and the row it shows
        // as current would stay unchosen.
        list->removeEventFilter(this);
        // With the filter still installed, this event would come straight back here and recurse
        // without end.
        QCoreApplication::sendEvent(list, event);
        list->installEventFilter(this);
        // With row 0 current but unselected, Up leaves row 0 current, and this selects it.
        if (QListWidgetItem *current = list->currentItem(); current && !current->isSelected())
            list->setCurrentItem(current, QItemSelectionModel::ClearAndSelect);
        return true;
    }
};

class CtrlTabLeaves : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *k = static_cast<QKeyEvent *>(event);
        if (!(k->modifiers() & Qt::ControlModifier) || (k->key() != Qt::Key_Tab && k->key() != Qt::Key_Backtab))
            return false;
        // Shift+Tab usually arrives as Backtab, but Tab with Shift held means the same, so both go
        // backwards.
        const bool back = k->key() == Qt::Key_Backtab || (k->modifiers() & Qt::ShiftModifier);
        // The window moves the focus as for a plain Tab or Shift+Tab.
        QKeyEvent tab(QEvent::KeyPress, back ? Qt::Key_Backtab : Qt::Key_Tab,
                      back ? Qt::ShiftModifier : Qt::NoModifier);
        // Sent to the window, not the box, which would take a plain Tab as text.
        QCoreApplication::sendEvent(static_cast<QWidget *>(watched)->window(), &tab);
        return true;
    }
};

} // namespace

void pressOnEnter(QAbstractButton *button)
{
    // The button is the filter's parent, so the filter is deleted with it.
    button->installEventFilter(new EnterPresses(button));
}

void onKey(QWidget *window, const QKeySequence &key, std::function<void()> action)
{
    auto *shortcut = new QShortcut(key, window);
    QObject::connect(shortcut, &QShortcut::activated, window, std::move(action));
}

void pressOnKey(QWidget *window, const QKeySequence &key, QAbstractButton *button)
{
    // The lambda keeps a bare pointer and the connection ends with the window, so the button must
    // live as long as the window does.
    onKey(window, key, [button] {
        if (button->isVisible() && button->isEnabled())
            button->click();
    });
}

void chooseWithArrows(QListWidget *list)
{
    list->installEventFilter(new ArrowsChoose(list));
}

void pressOnEnterIn(QLineEdit *box, QAbstractButton *button)
{
    // click() works on a hidden button too, hence the visibility test. With the button as context,
    // the connection ends when either it or the box goes.
    QObject::connect(box, &QLineEdit::returnPressed, button, [button] {
        if (button->isVisible() && button->isEnabled())
            button->click();
    });
}

void leaveWithCtrlTab(QPlainTextEdit *box)
{
    box->installEventFilter(new CtrlTabLeaves(box));
}

} // namespace ui
