#pragma once

#include <QKeySequence>
#include <functional>

class QAbstractButton;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QWidget;

// The keyboard ways to do what a click does.
namespace ui {

// Enter on the focused button presses it, as Space does; the button keeps its look (it does not
// become a default button with its frame). ui::button sets it on every button.
void pressOnEnter(QAbstractButton *button);

// The key presses the button while it is shown and enabled, wherever the focus is in its window.
void pressOnKey(QWidget *window, const QKeySequence &key, QAbstractButton *button);
// The key runs the action wherever the focus is in the window.
void onKey(QWidget *window, const QKeySequence &key, std::function<void()> action);

// Where a click only chooses a row: the row the arrow keys (or Home, End, Page Up and Page Down)
// move to is chosen, as by a click, and so is the row they stop at (the first or the last). With
// no row current yet (ui::listBox makes none current on entering), they choose the first row, End
// the last.
void chooseWithArrows(QListWidget *list);

// Enter in the box presses the button, while it is shown and enabled.
void pressOnEnterIn(QLineEdit *box, QAbstractButton *button);

// Tab inserts a tab in a multi-line box; Shift+Tab and Ctrl+Tab (Ctrl+Shift+Tab backwards) move
// the focus on. ui::textBox sets it on every multi-line box.
void leaveWithCtrlTab(QPlainTextEdit *box);

} // namespace ui
