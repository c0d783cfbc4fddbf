#pragma once

#include "ui/app_context.h"

#include <QWidget>

class QLabel;
class QLineEdit;

namespace calc {

// The ypk calculator: a drink's strength, amount and price give the centilitres of 40 % spirit
// it equals and how many of those 10 kronor buy.
class YpkWindow : public QWidget
{
    Q_OBJECT
public:
    explicit YpkWindow(const ui::AppContext &context);

private:
    void calculate();

    ui::AppContext m_context;
    QLineEdit *m_procent;
    QLineEdit *m_mangd;
    QLineEdit *m_pris;
    QLabel *m_utr1;
    QLabel *m_utr2;
};

} // namespace calc
