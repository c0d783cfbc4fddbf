#pragma once

#include "ui/app_context.h"

#include <QWidget>

class QLabel;
class QLineEdit;

namespace calc {

// The cigarette-cost calculator: pack price, cigarettes a day and days give the money spent.
class CiggWindow : public QWidget
{
    Q_OBJECT
public:
    explicit CiggWindow(const ui::AppContext &context);

private:
    void calculate();

    ui::AppContext m_context;
    QLineEdit *m_pris;
    QLineEdit *m_dag;
    QLineEdit *m_dagar;
    QLabel *m_pengar;
};

} // namespace calc
