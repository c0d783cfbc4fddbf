#pragma once

#include "ui/app_context.h"

#include <QWidget>

class QLabel;
class QLineEdit;

namespace shell {

// Changes the password: the old one once, the new one twice.
class LosenordWindow : public QWidget
{
    Q_OBJECT
public:
    explicit LosenordWindow(const ui::AppContext &context);

private:
    void change();

    ui::AppContext m_context;
    QLabel *m_info;
    QLineEdit *m_prev;
    QLineEdit *m_new1;
    QLineEdit *m_new2;
    // Whether new1 and new2 have had the focus since the window opened: until then they hold
    // their initial text, which is no password the user typed.
    bool m_new1Entered = false;
    bool m_new2Entered = false;
};

} // namespace shell
