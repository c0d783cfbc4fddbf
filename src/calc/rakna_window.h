#pragma once

#include "ui/app_context.h"

#include <QWidget>

namespace calc {

// The calculator menu: opens the cigarette-cost or the ypk calculator in its place, or closes.
class RaknaWindow : public QWidget
{
    Q_OBJECT
public:
    explicit RaknaWindow(const ui::AppContext &context);

private:
    ui::AppContext m_context;
};

} // namespace calc
