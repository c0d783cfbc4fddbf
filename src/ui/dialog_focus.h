#pragma once

#include <QWidget>

namespace ui {

// A dialog that, closing, first hands the keyboard back to the window it belongs to. A window
// manager that moves the keyboard on when the focused dialog goes (openbox) picks a normal window,
// never a tool window such as the editor while the start window is open, so the keyboard would
// pass through the start window before it came back. Asked while the dialog still has the
// keyboard, Qt gives it to the dialog's own window directly (the dialog is transient for it), and
// the window manager then has nothing to move. (A dialog asked before its window is shown
// cannot do this.)
template <class Dialog> class ReturningDialog : public Dialog
{
public:
    using Dialog::Dialog;

protected:
    void done(int result) override
    {
        if (QWidget *owner = this->parentWidget())
            owner->window()->activateWindow();
        Dialog::done(result);
    }
};

} // namespace ui
