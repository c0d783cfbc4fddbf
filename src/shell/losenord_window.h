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
};

} // namespace shell
